// Arbitrary recorded blocks: the first byte says whether the block is byte-swapped, the rest is
// the block. Every event found must be a device event and come from a whole 32-byte slot.
#include "platform/recorded_events.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    std::vector<orvid::platform::RecordedEvent> events;
    orvid::platform::parseRecordedEvents(data + 1, size - 1, (data[0] & 1) != 0, events);
    if (events.size() > (size - 1) / 32)
        std::abort();
    for (const auto& e : events) {
        const int type = static_cast<int>(e.type);
        if (type < 2 || type > 6)
            std::abort();
    }
    return 0;
}
