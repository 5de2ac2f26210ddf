// One message of the simulated audio chip's socket: parsed as the chip backend parses its answers;
// the same bytes are also taken as a simulated node path (the chip socket is derived from it).
#include "platform/audio_chip.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    orvid::platform::ChipReply reply;
    if (orvid::platform::ParseChipReply(reinterpret_cast<const char*>(data), size, &reply)) {
        // What a parsed answer may hold.
        if (reply.result < 0 || reply.result > 255 || reply.value.size() > orvid::platform::kChipValueTextMax ||
            reply.count < 0) {
            __builtin_trap();
        }
    }
    (void)orvid::platform::SimulatedChipSocket(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
