// Hex text of byte strings, as the simulator prints and reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvid::devsim {

// "04 25 00 03": two lower-case hex digits per byte, single spaces.
std::string ToHex(const uint8_t* data, size_t size);
inline std::string ToHex(const std::vector<uint8_t>& bytes)
{
    return ToHex(bytes.data(), bytes.size());
}

// Reads bytes written as pairs of hex digits; spaces, commas and colons between bytes are skipped.
std::optional<std::vector<uint8_t>> ParseHexBytes(const std::string& text);

// A non-negative number in decimal or with a 0x prefix in hex.
std::optional<long> ParseNumber(const std::string& text);

} // namespace orvid::devsim
