// Tolerant access to JSON values read from files that may come from another machine.
//
// Profile files are edited by hand and exchanged between computers, so a member may have any JSON
// type. Every reader here turns a member whose type does not convert into "missing" (0, false, "")
// instead of throwing, and every writer replaces a container of the wrong type by an empty one of
// the right type before it writes into it. Array positions used for writing are bounded by the
// caller, so a number read from a file never grows an array by itself.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <optional>
#include <string>

namespace orvid {

// Integer value of a member: null, strings, arrays and objects give 0; booleans give 0 or 1;
// floating-point numbers are truncated (0 when out of range or not finite).
std::int64_t JsonToInt(const Json::Value& value);

// Low 8 or 16 bits of the integer value, the way the device records keep them.
inline std::uint8_t JsonToByte(const Json::Value& value)
{
    return static_cast<std::uint8_t>(JsonToInt(value));
}
inline std::uint16_t JsonToWord(const Json::Value& value)
{
    return static_cast<std::uint16_t>(JsonToInt(value));
}
inline std::int32_t JsonToInt32(const Json::Value& value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(JsonToInt(value)));
}

// The one checked reader for an integer a file holds. A whole number within [low, high] (an
// integer, or a floating-point number without a fraction) comes back as it is; null or an absent
// member gives nothing. Any other type, a fraction, a value outside the range or outside 64 bits
// gives nothing too, with a trace line naming `what` (none when `what` is null: a caller that reads
// many values says it once). No jsoncpp accessor that can throw is called.
std::optional<std::int64_t> CheckedInt(const Json::Value& value, std::int64_t low, std::int64_t high,
                                       const char* what);

// The same with a fallback for a value that is absent or refused.
inline std::int64_t StoredInt(const Json::Value& value, std::int64_t low, std::int64_t high,
                              std::int64_t fallback, const char* what)
{
    return CheckedInt(value, low, high, what).value_or(fallback);
}

// Boolean value: any non-zero number is true; null, strings, arrays and objects are false.
bool JsonToBool(const Json::Value& value);

// Text of a member: strings as they are, numbers and booleans in their decimal form, everything
// else "".
std::string JsonToText(const Json::Value& value);

// Reads member `key` of an object section. As the stored files have always behaved, a member
// that an object lacks is added to it as null (a later save writes it as null; readers treat null
// like an absent member). A value that is not an object yields null and is left unchanged.
const Json::Value& ReadMember(Json::Value& object, const char* key);

// The same, giving the member itself (null pointer when `object` is not an object), for reading the
// members of a nested object with the same rule.
Json::Value* TouchMember(Json::Value& object, const char* key);

// Member `key` of a value without changing it; null when the value is not an object or lacks it.
const Json::Value& MemberOf(const Json::Value& object, const char* key);

// Element `index` of an array without changing it; null when the value is not an array or the
// index is outside it.
const Json::Value& ElementAt(const Json::Value& array, Json::ArrayIndex index);

// Member `key` of `object` for writing: `object` becomes an object when it is not one (null or a
// value of another type), and the member becomes an object when it is not one.
Json::Value& ObjectMember(Json::Value& object, const char* key);

// The same for a member that must be an array.
Json::Value& ArrayMember(Json::Value& object, const char* key);

// Element `index` of `array` for writing: `array` becomes an array when it is not one and grows to
// index + 1 elements when shorter. Callers bound `index` by a table size.
Json::Value& ArrayElement(Json::Value& array, Json::ArrayIndex index);

// The same, and the element becomes an object (or an array) when it is not one.
Json::Value& ObjectElement(Json::Value& array, Json::ArrayIndex index);
Json::Value& ArrayOfArrays(Json::Value& array, Json::ArrayIndex index);

} // namespace orvid
