#include "platform/recorded_events.h"

#include <bit>

namespace orvid::platform {

namespace {

constexpr std::size_t kEventSize = 32;
constexpr std::uint8_t kGenericEvent = 35;

// Host byte order unless the block is swapped.
bool bigEndian(bool swapped)
{
    return (std::endian::native == std::endian::big) != swapped;
}

std::uint16_t read16(const std::uint8_t* p, bool swapped)
{
    return bigEndian(swapped) ? static_cast<std::uint16_t>(p[0] << 8 | p[1])
                              : static_cast<std::uint16_t>(p[1] << 8 | p[0]);
}

std::uint32_t read32(const std::uint8_t* p, bool swapped)
{
    return bigEndian(swapped)
               ? (std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3])
               : (std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0]);
}

} // namespace

void parseRecordedEvents(const std::uint8_t* data, std::size_t size, bool swapped,
                         std::vector<RecordedEvent>& out)
{
    std::size_t at = 0;
    while (data && size - at >= kEventSize) {
        const std::uint8_t* e = data + at;
        const std::uint8_t type = e[0] & 0x7F;
        std::size_t length = kEventSize;
        if (type == kGenericEvent) {
            // A generic event carries a length in 4-byte units beyond its first 32 bytes.
            const std::uint64_t extra = std::uint64_t{read32(e + 4, swapped)} * 4;
            if (extra > size - at - kEventSize)
                return;
            length += static_cast<std::size_t>(extra);
        } else if (type >= static_cast<std::uint8_t>(RecordedEventType::KeyPress) &&
                   type <= static_cast<std::uint8_t>(RecordedEventType::Motion)) {
            RecordedEvent ev;
            ev.type = static_cast<RecordedEventType>(type);
            ev.detail = e[1];
            ev.serverTime = read32(e + 4, swapped);
            ev.rootX = static_cast<std::int16_t>(read16(e + 20, swapped));
            ev.rootY = static_cast<std::int16_t>(read16(e + 22, swapped));
            ev.state = read16(e + 28, swapped);
            out.push_back(ev);
        }
        at += length;
    }
}

} // namespace orvid::platform
