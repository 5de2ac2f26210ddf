/*
 * Implements the tolerant readers and writers. Readers switch on the value's type and turn
 * anything that does not convert into 0, false, "" or jsoncpp's shared null. Writers replace a
 * container of the wrong type by an empty one of the right type before returning a reference into
 * it. CheckedInt uses JsonWholeNumber for its type and range test and JsonToText for its trace
 * line.
 */
#include "profiles/json_values.h"

#include "platform/trace.h"
#include "profiles/json_numbers.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace orvid {

std::int64_t JsonToInt(const Json::Value& value)
{
    switch (value.type()) {
    case Json::intValue:
        return value.asInt64();
    case Json::uintValue:
        return static_cast<std::int64_t>(value.asUInt64());
    case Json::realValue: {
        const double d = value.asDouble();
        // 2^63 bounds the conversion; anything outside it (or NaN) reads as missing.
        if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0) {
            return 0;
        }
        // The conversion truncates toward zero: 3.9 gives 3 and -2.7 gives -2.
        return static_cast<std::int64_t>(d);
    }
    case Json::booleanValue:
        return value.asBool() ? 1 : 0;
    default:
        return 0;
    }
}

std::optional<std::int64_t> CheckedInt(const Json::Value& value, std::int64_t low, std::int64_t high,
                                       const char* what)
{
    // Null is refused before the range test, so an absent member never produces a trace line.
    if (value.isNull()) {
        return std::nullopt;
    }
    if (const std::optional<std::int64_t> number = JsonWholeNumber(value, low, high)) {
        return number;
    }
    if (what == nullptr) {
        return std::nullopt; // the caller tells it once for many values
    }
    // Containers are named rather than printed, and a scalar is cut to its first 40 bytes, so a
    // long string cannot flood the trace.
    const std::string shown = value.isObject() || value.isArray()
                                  ? std::string(value.isObject() ? "an object" : "a list")
                                  : JsonToText(value).substr(0, 40);
    platform::tracef("stored value %s = %s is not a whole number from %lld to %lld; its default is used\n",
                     what, shown.c_str(), static_cast<long long>(low),
                     static_cast<long long>(high));
    return std::nullopt;
}

bool JsonToBool(const Json::Value& value)
{
    return JsonFlag(value);
}

std::string JsonToText(const Json::Value& value)
{
    switch (value.type()) {
    case Json::stringValue:
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
    case Json::booleanValue:
        // For a boolean, asString gives "true" or "false"; for a number, its decimal text.
        return value.asString();
    default:
        return std::string();
    }
}

const Json::Value& ReadMember(Json::Value& object, const char* key)
{
    if (!object.isObject()) {
        // A null value is left as it is too, whereas object[key] would turn it into an object.
        return Json::Value::nullSingleton();
    }
    // The non-const operator[] inserts an absent member as null, which is why this takes a
    // non-const object.
    return object[key];
}

Json::Value* TouchMember(Json::Value& object, const char* key)
{
    return object.isObject() ? &object[key] : nullptr;
}

const Json::Value& MemberOf(const Json::Value& object, const char* key)
{
    if (!object.isObject()) {
        return Json::Value::nullSingleton();
    }
    // Looking up by a begin and end range inserts nothing, so the value stays unchanged.
    const Json::Value* member = object.find(key, key + std::strlen(key));
    return member ? *member : Json::Value::nullSingleton();
}

const Json::Value& ElementAt(const Json::Value& array, Json::ArrayIndex index)
{
    if (!array.isArray() || index >= array.size()) {
        return Json::Value::nullSingleton();
    }
    return array[index];
}

Json::Value& ObjectMember(Json::Value& object, const char* key)
{
    if (!object.isObject()) {
        // Whatever the value held, such as a number or string from a hand edit, is discarded.
        object = Json::Value(Json::objectValue);
    }
    Json::Value& member = object[key];
    if (!member.isObject()) {
        member = Json::Value(Json::objectValue);
    }
    return member;
}

Json::Value& ArrayMember(Json::Value& object, const char* key)
{
    if (!object.isObject()) {
        object = Json::Value(Json::objectValue);
    }
    Json::Value& member = object[key];
    if (!member.isArray()) {
        member = Json::Value(Json::arrayValue);
    }
    return member;
}

Json::Value& ArrayElement(Json::Value& array, Json::ArrayIndex index)
{
    if (!array.isArray()) {
        array = Json::Value(Json::arrayValue);
    }
    // The non-const operator[] grows the array to index + 1 elements: index 4 on a two-element
    // array gives five, the new ones null.
    return array[index];
}

Json::Value& ObjectElement(Json::Value& array, Json::ArrayIndex index)
{
    // The array is first made an array and grown by ArrayElement; only then is the element
    // replaced when it has another type.
    Json::Value& element = ArrayElement(array, index);
    if (!element.isObject()) {
        element = Json::Value(Json::objectValue);
    }
    return element;
}

Json::Value& ArrayOfArrays(Json::Value& array, Json::ArrayIndex index)
{
    Json::Value& element = ArrayElement(array, index);
    if (!element.isArray()) {
        element = Json::Value(Json::arrayValue);
    }
    return element;
}

} // namespace orvid
