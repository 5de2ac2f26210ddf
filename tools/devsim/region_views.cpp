/*
 * Turns each device memory region into readable lines, taking every field from a fixed byte
 * offset. DecodeRegion chooses a view from the region and the device kind, and takes the key count
 * for the key tables from Info byte 5. Most views check the region's length before reading a block
 * or entry, but the Info, keyboard-settings and Status views index their bytes directly. The macro
 * view walks a header, an offset table and four-byte events.
 */
#include "tools/devsim/region_views.h"

#include "tools/devsim/factory_tables.h"
#include "tools/devsim/hex_text.h"
#include "tools/devsim/shooting_view.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <sstream>

namespace orvid::devsim {

namespace {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Any line longer than 255 characters is cut short by vsnprintf.
std::string Format(const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

unsigned Le16(const std::vector<uint8_t>& bytes, size_t at)
{
    // Little-endian, and 0 when the two bytes are not both inside the vector.
    return at + 1 < bytes.size() ? bytes[at] | (unsigned{bytes[at + 1]} << 8) : 0;
}

// The key position whose factory code this is (first match), or -1.
int PositionOfCode(DeviceKind kind, const uint8_t* code)
{
    // Any kind other than Keyboard looks up the mouse's factory codes.
    const auto& codes = kind == DeviceKind::Keyboard ? KeyboardDefaultCodes() : MouseDefaultCodes();
    for (size_t p = 0; p < codes.size(); ++p) {
        if (std::equal(codes[p].begin(), codes[p].end(), code)) {
            return static_cast<int>(p);
        }
    }
    return -1;
}

std::string InfoView(const SimDevice& device, const std::vector<uint8_t>& info)
{
    std::ostringstream out;
    // The firmware word splits into major and minor numbers. For example, bytes 1-2 = 05 01 give
    // Le16 0x0105, which prints as "1.05".
    out << Format(
        "layout %u, firmware %u.%02u, %u key indices, macro area %u x 128 = %u bytes, link state %u\n",
        info[0], Le16(info, 1) >> 8, Le16(info, 1) & 0xFF, info[5], info[6], info[6] * 128u, info[7]);
    if (device.Spec().kind == DeviceKind::Mouse) {
        out << Format("sensor %04x, %u dpi per step, %u steps, lowest %u dpi\n", Le16(info, 9), info[11],
                      Le16(info, 12), Le16(info, 14));
        out << Format("shooting area %u x 128 = %u bytes\n", info[16], info[16] * 128u);
    }
    return out.str();
}

// Six keys per line, with a line break after the last key; a key whose three bytes would pass the
// table's end stops the listing.
std::string KeyTableView(const SimDevice& device, const std::vector<uint8_t>& table, int keys)
{
    // Each key index with its code and the key position whose factory code it is ("-" none).
    std::ostringstream out;
    for (int k = 0; k < keys && 3 * k + 2 < static_cast<int>(table.size()); ++k) {
        const uint8_t* code = table.data() + 3 * k;
        const int position = PositionOfCode(device.Spec().kind, code);
        out << Format("k%-3d %02x %02x %02x %-4s", k, code[0], code[1], code[2],
                      position < 0 ? "-" : ("p" + std::to_string(position)).c_str());
        out << ((k % 6 == 5 || k + 1 == keys) ? "\n" : "  ");
    }
    return out.str();
}

// Eight keys per line; each value is the light number that the keyboard picture uses to index the
// frame.
std::string KeyLightView(const std::vector<uint8_t>& lights, int keys)
{
    std::ostringstream out;
    for (int k = 0; k < keys && k < static_cast<int>(lights.size()); ++k) {
        out << Format("k%-3d light %-3u", k, lights[static_cast<size_t>(k)]);
        out << ((k % 8 == 7 || k + 1 == keys) ? "\n" : "  ");
    }
    return out.str();
}

// Four 33-byte blocks start at offset 0, so block 0's byte 0 is the same byte printed as the
// current profile. Fields are read up to block 3's byte 28 (offset 127) without a length check,
// and the speed shows as 4 minus the speed byte (byte 3 = 1 gives speed 3).
std::string KeyboardParamsView(const std::vector<uint8_t>& params)
{
    std::ostringstream out;
    out << Format("current profile %u\n", params[0]);
    for (size_t p = 0; p < 4; ++p) {
        const uint8_t* b = params.data() + 33 * p;
        out << Format(
            "profile %zu @%zu: mode %u, brightness %u, speed byte %u (speed %d), fx %u, colourful %u, "
            "colour %02x%02x%02x, byte 16 %u, byte 17 %u, group mode %u, W %u, 6 %u, win lock %u, "
            "polling %u, custom group %u\n",
            p, 33 * p, b[1], b[2], b[3], 4 - b[3], b[4], b[5], b[6], b[7], b[8], b[16], b[17], b[18], b[19],
            b[23], b[24], b[25], b[28]);
    }
    return out.str();
}

// The mouse's 71-byte blocks at 128 × p, field by field.
std::string MouseParamsView(const std::vector<uint8_t>& params)
{
    std::ostringstream out;
    out << Format("current profile %u\n", params[0]);
    // A profile is shown only if its 71 bytes lie within the region.
    for (size_t p = 0; p < 4 && 128 * p + 71 <= params.size(); ++p) {
        const uint8_t* b = params.data() + 128 * p;
        out << Format("profile %zu @%zu: byte 0 %u, mode %u, brightness %u, speed byte %u (speed %d), fx %u, "
                      "colourful %u, colour %02x%02x%02x, bytes 9-10 %u %u, report stage %u, active stage %u, "
                      "byte 13 %u\n",
                      p, 128 * p, b[0], b[1], b[2], b[3], 4 - b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11],
                      b[12], b[13]);
        for (size_t i = 0; i < 5; ++i) {
            // The five stages are 9 bytes each, from byte 14, so stage 2 starts at byte 32; the x
            // and y step counts are little-endian pairs.
            const uint8_t* st = b + 14 + 9 * i;
            out << Format("  stage %zu: %s, xy %u, x %u steps, y %u steps, colour %02x%02x%02x\n", i,
                          st[0] ? "on" : "off", st[1], st[2] | (st[3] << 8), st[4] | (st[5] << 8), st[6], st[7],
                          st[8]);
        }
        out << Format("  byte 59 %u, screen %u x %u, correction min square %u, pixel threshold %u, "
                      "bytes 66-70 %02x %02x %02x %02x %02x\n",
                      b[59], b[60] | (b[61] << 8), b[62] | (b[63] << 8), b[64], b[65], b[66], b[67], b[68], b[69],
                      b[70]);
    }
    return out.str();
}

std::string MacroView(const std::vector<uint8_t>& area)
{
    std::ostringstream out;
    // The magic must read 0x55AA as little-endian, i.e. bytes aa 55; otherwise only the capacity
    // is reported.
    const unsigned magic = Le16(area, 0);
    if (magic != 0x55AA) {
        return Format("no macro area (magic %04x), capacity %zu bytes\n", magic, area.size());
    }
    const unsigned length = Le16(area, 2);
    const unsigned count = Le16(area, 4);
    out << Format("magic 55aa, length %u of %zu bytes, %u macros\n", length, area.size(), count);
    // The offset table starts at byte 16 with two bytes per macro (macro 1's offset is at bytes
    // 18-19). Each offset points to an event count, and that macro's events follow 4 bytes later.
    for (unsigned i = 0; i < count && 16 + 2 * i + 1 < area.size(); ++i) {
        const unsigned at = Le16(area, 16 + 2 * i);
        const unsigned events = Le16(area, at);
        out << Format("macro %u @%u: %u events\n", i, at, events);
        for (unsigned e = 0; e < events && at + 4 + 4 * e + 3 < area.size(); ++e) {
            const size_t ev = at + 4 + 4 * e;
            // Each event is a little-endian delay, a type whose top bit marks down (set) or up,
            // and a button byte.
            out << Format("  delay %u ms, type %u %s, button %02x\n", Le16(area, ev), area[ev + 2] & 0x7F,
                          (area[ev + 2] & 0x80) ? "down" : "up", area[ev + 3]);
        }
    }
    return out.str();
}

std::string StatusView(const SimDevice& device, const std::vector<uint8_t>& status)
{
    // The headset's status is only its battery byte; the other kinds read bytes 0-5 directly.
    if (device.Spec().kind == DeviceKind::Headset) {
        return Format("battery %u\n", status[0]);
    }
    return Format("battery %u%%, state %u, bytes 2-5: %02x %02x %02x %02x\n", status[0], status[1], status[2],
                  status[3], status[4], status[5]);
}

// The headset's lights as its light reports left them: each light's colour in both banks.
std::string HeadsetLightView(const SimDevice& device, const std::vector<uint8_t>& bytes)
{
    std::ostringstream out;
    out << Format("%llu whole frames\n", static_cast<unsigned long long>(device.lightFrames));
    // The first half of the region is bank 22 and the second half bank 44. For example, 60 bytes
    // give 10 lights, and light 3 uses bytes 9-11 and 39-41.
    const size_t lights = bytes.size() / 6;
    for (size_t i = 0; i < lights; ++i) {
        const size_t a = 3 * i;
        const size_t b = 3 * (lights + i);
        out << Format("light %2zu: bank 22 %02x%02x%02x, bank 44 %02x%02x%02x\n", i, bytes[a], bytes[a + 1],
                      bytes[a + 2], bytes[b], bytes[b + 1], bytes[b + 2]);
    }
    return out.str();
}

// The settings blocks of the mouse pad and the headset: one per profile, 64 bytes apart.
std::string LightParamsView(const std::vector<uint8_t>& bytes)
{
    std::ostringstream out;
    // Four 64-byte blocks, each shown only if its first 21 bytes are present; byte 4 of each block
    // is not printed.
    for (size_t p = 0; p < 4 && 64 * p + 21 <= bytes.size(); ++p) {
        const size_t at = 64 * p;
        out << Format("profile %zu: byte 0 %u, mode %u, brightness %u, speed byte %u (speed %d), colourful %u, "
                      "colour %02x%02x%02x\n",
                      p, bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3], 4 - int(bytes[at + 3]), bytes[at + 5],
                      bytes[at + 6], bytes[at + 7], bytes[at + 8]);
    }
    return out.str();
}

} // namespace

std::string DecodeRegion(const SimDevice& device, RegionId region)
{
    const auto& regions = device.Regions();
    const std::vector<uint8_t>& bytes = regions[static_cast<size_t>(region)].bytes;
    // Reads Info byte 5 directly, so every device's Info region must hold it.
    const int keys = regions[static_cast<size_t>(RegionId::Info)].bytes[5];
    const DeviceKind kind = device.Spec().kind;
    switch (region) {
    case RegionId::Info:
        return InfoView(device, bytes);
    case RegionId::Params:
        if (kind == DeviceKind::MousePad || kind == DeviceKind::Headset) {
            return LightParamsView(bytes);
        }
        return kind == DeviceKind::Keyboard ? KeyboardParamsView(bytes)
               : kind == DeviceKind::Mouse  ? MouseParamsView(bytes)
                                            : std::string();
    case RegionId::KeyTable:
    case RegionId::KeyTable2:
        // The key count is capped at 170 however large Info byte 5 is.
        return KeyTableView(device, bytes, std::min(keys, 170));
    case RegionId::KeyLight:
        return KeyLightView(bytes, std::min(keys, 170));
    case RegionId::Macro:
        return MacroView(bytes);
    case RegionId::Status:
        return StatusView(device, bytes);
    case RegionId::Shooting:
        // Only the mouse's shooting area has a decoded form.
        return kind == DeviceKind::Mouse ? ShootingView(bytes) : std::string();
    case RegionId::HeadsetLight:
        return HeadsetLightView(device, bytes);
    default:
        return std::string();
    }
}

} // namespace orvid::devsim
