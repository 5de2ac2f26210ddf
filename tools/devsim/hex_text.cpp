/*
 * Converts between byte strings and the hex text the simulator prints and reads, and parses
 * non-negative numbers. ToHex writes each byte as two lower-case digits, ParseHexBytes accepts
 * looser input than ToHex produces, and ParseNumber rejects any sign or leading space before
 * strtol can accept it.
 */
#include "tools/devsim/hex_text.h"
#include "platform/hex_digit.h"

#include <cerrno>
#include <cstdlib>

namespace orvid::devsim {

std::string ToHex(const uint8_t* data, size_t size)
{
    // Each byte gives two digits, high nibble first; for example 0x4A becomes "4a", so {0x04,
    // 0x4A} gives "04 4a".
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Two digits and one separator per byte, minus one separator.
    out.reserve(size * 3);
    for (size_t i = 0; i < size; ++i) {
        if (i != 0) {
            out += ' ';
        }
        out += digits[data[i] >> 4];
        out += digits[data[i] & 0x0F];
    }
    return out;
}

std::optional<std::vector<uint8_t>> ParseHexBytes(const std::string& text)
{
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == ',' || c == ':' || c == '\t' || c == '\n') {
            ++i;
            continue;
        }
        // A "0x" or "0X" prefix is dropped before a byte, so "0x1f,0x20" reads as {0x1F, 0x20}.
        if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
            i += 2;
            continue;
        }
        // A lone trailing digit or any character that is neither a separator nor a hex digit makes
        // the whole text fail.
        if (i + 1 >= text.size() || HexDigitValue(c) < 0 || HexDigitValue(text[i + 1]) < 0) {
            return std::nullopt;
        }
        out.push_back(static_cast<uint8_t>(HexDigitValue(c) << 4 | HexDigitValue(text[i + 1])));
        i += 2;
    }
    return out;
}

std::optional<long> ParseNumber(const std::string& text)
{
    if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') {
        return std::nullopt;
    }
    errno = 0;
    char* end = nullptr;
    // "0x" alone is not treated as hex; strtol then stops at the 'x' and the text fails.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const long value = std::strtol(text.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
    // Trailing characters, overflow (ERANGE) and negative results all fail; for example "0x1F"
    // gives 31 and "12a" fails.
    if (errno != 0 || end == nullptr || *end != '\0' || value < 0) {
        return std::nullopt;
    }
    return value;
}

} // namespace orvid::devsim
