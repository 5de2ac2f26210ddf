/*
 * Decodes the mouse's shooting area, which has the same header and offset-table layout as the
 * macro area. Unlike the macro view, it stops at the header's recorded length as well as at the
 * region's end. It notes offsets and events that fall outside that length instead of reading them.
 */
#include "tools/devsim/shooting_view.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace orvid::devsim {

namespace {

unsigned Le16(const std::vector<uint8_t>& bytes, size_t at)
{
    return at + 1 < bytes.size() ? bytes[at] | (unsigned{bytes[at + 1]} << 8) : 0;
}

// Every call passes four numbers, and the format uses as many as it needs; text past 159
// characters is cut short.
std::string Line(const char* format, unsigned a = 0, unsigned b = 0, unsigned c = 0, unsigned d = 0)
{
    char text[160];
    std::snprintf(text, sizeof(text), format, a, b, c, d);
    return text;
}

// One event: its four bytes and what the mouse plays.
std::string EventLine(const uint8_t* e)
{
    const unsigned delay = e[0] | (unsigned{e[1]} << 8);
    const unsigned type = e[2] & 0x7F;
    const bool down = (e[2] & 0x80) != 0;
    char bytes[32];
    std::snprintf(bytes, sizeof(bytes), "%02x %02x %02x %02x  ", e[0], e[1], e[2], e[3]);
    std::string what;
    switch (type) {
    case 1:
        what = Line("button %u ", e[3]) + (down ? "press" : "release");
        break;
    case 4:
        what = std::string("move ") + (down ? "left " : "right ") + std::to_string(e[3]);
        break;
    case 5:
        what = std::string("move ") + (down ? "up " : "down ") + std::to_string(e[3]);
        break;
    default:
        what = Line("type %u ", type) + (down ? "down" : "up") + Line(", %u", e[3]);
        break;
    }
    // The delay is printed after the action because it is the pause that follows it.
    return "    " + std::string(bytes) + what + Line(", then %u ms\n", delay);
}

} // namespace

std::string ShootingView(const std::vector<uint8_t>& area)
{
    const unsigned magic = Le16(area, 0);
    if (magic != 0x55AA) {
        return Line("no shooting data (magic %04x), capacity %u bytes\n", magic,
                    static_cast<unsigned>(area.size()));
    }
    const unsigned length = Le16(area, 2);
    const unsigned guns = Le16(area, 4);
    std::ostringstream out;
    out << Line("magic 55aa, length %u of %u bytes, %u guns\n", length, static_cast<unsigned>(area.size()), guns);
    if (length > area.size()) {
        out << "length beyond the area\n";
    }
    // Offsets, gun records and events must all lie inside the recorded length, clamped to the
    // region's size.
    const size_t end = std::min<size_t>(length, area.size());
    for (unsigned g = 0; g < guns && 16 + 2 * g + 1 < end; ++g) {
        const unsigned at = Le16(area, 16 + 2 * g);
        // A gun record needs its 4-byte header before any event can be read.
        if (at + 4 > end) {
            out << Line("gun %u @%u: offset beyond the length\n", g, at);
            continue;
        }
        const unsigned events = Le16(area, at);
        out << Line("gun %u @%u: %u events\n", g, at, events);
        for (unsigned e = 0; e < events; ++e) {
            // The events start 4 bytes after the gun's offset, 4 bytes each.
            const size_t ev = at + 4 + 4 * size_t{e};
            if (ev + 4 > end) {
                out << "    events beyond the length\n";
                break;
            }
            out << EventLine(area.data() + ev);
        }
    }
    return out.str();
}

} // namespace orvid::devsim
