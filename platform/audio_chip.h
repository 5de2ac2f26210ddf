// The headset's audio chip: a set of named properties on an output and an input endpoint.
//
// A headset object opens its own chip at each attach (OpenAudioChip with the interface it bound):
// a replugged headset gets new endpoints, two headsets each their own. Backends:
//   - simulated: the chip of a headset plugged into orvid-devsim (its bound interface is a
//     simulated node), reached over the simulator's chip socket;
//   - Linux: for a real headset, the audio server's capture source of the headset's USB sound card
//     (microphone level and mute) and the ALSA mixer of that card (the monitor, or side-tone, level
//     and switch, where the card has such an element). The chip's own processing (equaliser,
//     surround, noise reduction, voice changer) has no carrier there: Carries() says so and every
//     call on such a property ends with kChipUnsupported.
// No backend (no simulator chip, no source and no mixer element for the headset): OpenAudioChip
// gives null and nothing is called.
//
// Calls block the calling thread (the UI thread) for at most kChipAnswerWait each.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvid::platform {

// The flows of GetDeviceCount and GetDeviceById.
constexpr int kChipOutput = 0;
constexpr int kChipInput = 1;

// Results of every call.
constexpr int kChipOk = 0;
constexpr int kChipFailed = 1;      // the chip refused or failed the call
constexpr int kChipUnsupported = 2; // the backend has no carrier for the property
constexpr int kChipGone = 3;        // the chip went away (unplugged) or did not answer in time

constexpr std::chrono::milliseconds kChipAnswerWait{1000};
// The largest value text a read gives (the chip's value buffer).
constexpr std::size_t kChipValueTextMax = 1023;

// An endpoint's description, handed out by GetDeviceById and passed back whole with every
// property call: identifier, type, a field passed through unchanged, state.
struct ChipEndpoint
{
    int32_t id = 0;
    int32_t type = 0;
    int32_t third = 0;
    int32_t state = 0;
    bool operator==(const ChipEndpoint&) const = default;
};

enum class ChipAccess
{
    Read,
    Write
};

// The value of one property call. A read fills `text`; a write sends `real` for the volume
// properties (isFloat) and `integer` for every other.
struct ChipValue
{
    std::string text;
    bool isFloat = false;
    float real = 0.0f;
    int32_t integer = 0;

    static ChipValue Integer(int32_t v)
    {
        ChipValue value;
        value.integer = v;
        return value;
    }
    static ChipValue Float(float v)
    {
        ChipValue value;
        value.isFloat = true;
        value.real = v;
        return value;
    }
};

// The channel argument: empty for none, else its 32-bit integers.
using ChipChannel = std::vector<int32_t>;

class AudioChip
{
public:
    virtual ~AudioChip() = default;

    // "simulated" or "linux".
    virtual const char* Backend() const = 0;

    virtual int Init() = 0;
    virtual int CreateDeviceList() = 0;
    virtual int GetDeviceCount(int flow, int32_t* count) = 0;
    virtual int GetDeviceById(int flow, int index, ChipEndpoint* endpoint) = 0;
    virtual int Property(const ChipEndpoint& endpoint, const std::string& name, ChipAccess access, ChipValue& value,
                         const ChipChannel& channel) = 0;
    // False for a property the backend has no carrier for.
    virtual bool Carries(const std::string& name) const = 0;
};

// What the headset bound: its interface path (a simulated node or a hidraw node) and USB ids.
struct AudioChipTarget
{
    std::string interfacePath;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
};

// The chip of that headset, or null when it has none reachable.
std::unique_ptr<AudioChip> OpenAudioChip(const AudioChipTarget& target);

// ---- the simulator's chip socket (also used by orvid-devsim and the fuzz target) ----

// The chip socket of a simulated node path ("devsim:<folder>/nodes/<name>"): "<folder>/chips/<name>.sock";
// empty for any other path.
std::string SimulatedChipSocket(const std::string& nodePath);

// One answer of the simulated chip, parsed. False for anything malformed (not a JSON object, a
// result that is not a small integer, a value text longer than kChipValueTextMax, fields of the
// wrong type); `reply` is then left with result kChipFailed.
struct ChipReply
{
    int result = kChipFailed;
    std::string value;
    int32_t count = 0;
    bool hasEndpoint = false;
    ChipEndpoint endpoint;
};
bool ParseChipReply(const char* data, std::size_t size, ChipReply* reply);

} // namespace orvid::platform
