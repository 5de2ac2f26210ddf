// Numbers and flags of JSON values that come from outside (a file, another program's answer),
// read without a jsoncpp accessor that throws: each looks at the value's type before it converts.
// Header only and free of Qt, so that the simulator and the benchmarks read their messages the way
// the program reads its files (json_values.h adds the trace lines and the program's fallbacks).
#pragma once

#include <json/value.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace orvid {

// A whole number within [low, high]: an integer, or a floating-point number without a fraction.
// Nothing for any other type, a fraction, or a value outside the range or outside 64 bits.
inline std::optional<std::int64_t> JsonWholeNumber(const Json::Value& value, std::int64_t low, std::int64_t high)
{
    std::optional<std::int64_t> number;
    switch (value.type()) {
    case Json::intValue:
        number = value.asInt64();
        break;
    case Json::uintValue:
        // Above 2^63 - 1 no range reaches.
        if (value.asUInt64() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            number = static_cast<std::int64_t>(value.asUInt64());
        break;
    case Json::realValue: {
        const double d = value.asDouble();
        if (std::isfinite(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0 && std::trunc(d) == d)
            number = static_cast<std::int64_t>(d);
        break;
    }
    default:
        break;
    }
    if (number && *number >= low && *number <= high)
        return number;
    return std::nullopt;
}

// Any number within [low, high] (fractions too); nothing for another type, NaN or a value outside.
inline std::optional<double> JsonNumberIn(const Json::Value& value, double low, double high)
{
    double d = 0;
    switch (value.type()) {
    case Json::intValue:
        d = static_cast<double>(value.asInt64());
        break;
    case Json::uintValue:
        d = static_cast<double>(value.asUInt64());
        break;
    case Json::realValue:
        d = value.asDouble();
        break;
    default:
        return std::nullopt;
    }
    if (!(d >= low && d <= high))
        return std::nullopt;
    return d;
}

// true, or a non-zero number; everything else (null, text, containers, false, 0) is false.
inline bool JsonFlag(const Json::Value& value)
{
    switch (value.type()) {
    case Json::intValue:
        return value.asInt64() != 0;
    case Json::uintValue:
        return value.asUInt64() != 0;
    case Json::realValue:
        return value.asDouble() != 0.0;
    case Json::booleanValue:
        return value.asBool();
    default:
        return false;
    }
}

} // namespace orvid
