#pragma once
// The device events in a block of data the X server's recording extension sends: a sequence of
// 32-byte protocol events (key and button presses and releases, pointer motion), in the byte order
// of the recorded client (`swapped` when it differs from ours). Anything else in the block is
// skipped; a block that ends inside an event yields the events before it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvid::platform {

enum class RecordedEventType : std::uint8_t
{
    KeyPress = 2,
    KeyRelease = 3,
    ButtonPress = 4,
    ButtonRelease = 5,
    Motion = 6,
};

struct RecordedEvent
{
    RecordedEventType type = RecordedEventType::Motion;
    std::uint8_t detail = 0;      ///< key code or button
    std::uint32_t serverTime = 0; ///< the server's millisecond time stamp
    std::int16_t rootX = 0;       ///< pointer position on the screen
    std::int16_t rootY = 0;
    std::uint16_t state = 0; ///< modifier and button state before the event
};

/// Appends the device events of `data` to `out`.
void parseRecordedEvents(const std::uint8_t* data, std::size_t size, bool swapped,
                         std::vector<RecordedEvent>& out);

} // namespace orvid::platform
