// HeadsetChip: a headset's audio chip as the headset uses it. It opens the chip of the interface
// the headset bound (platform/audio_chip.h), chooses the endpoints, reads the feature words, and
// reads and writes the named properties with their endpoint, value kind and channel from one table.
// Without a chip nothing is called. UI thread.
#pragma once

#include "platform/audio_chip.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>

namespace orvid {

class HeadsetChip
{
public:
    // What the start-up found; `notice` is the language key of what the voice pages say about it
    // (empty: nothing to say).
    struct StartUp
    {
        bool present = false;
        bool initFailed = false;
        QString notice;
    };

    HeadsetChip();
    ~HeadsetChip();

    // Drops the chip it had, opens the chip of `target` and runs the start-up: init, the device
    // list, the endpoints (output: the first active endpoint of type 1, else 12, 7, 4; input: the
    // first of type 2) and the feature lists of both.
    StartUp Start(const platform::AudioChipTarget& target);
    // Uses `chip` (tests) as if opened for a target.
    StartUp Start(std::unique_ptr<platform::AudioChip> chip);
    void Close();

    bool Present() const { return m_chip != nullptr; }
    const char* Backend() const { return m_chip ? m_chip->Backend() : ""; }
    // A chip is present, its backend carries the property and the property is in the table.
    bool Carries(const std::string& name) const;
    uint32_t InputFeatures() const { return m_inputFeatures; }
    platform::ChipEndpoint OutputEndpoint() const { return m_output; }
    platform::ChipEndpoint InputEndpoint() const { return m_input; }

    // Reads an integer property; false when there is no chip, the call failed or the text is no
    // decimal integer.
    bool ReadInteger(const std::string& name, int32_t* value);
    // Reads a volume property as a level 0-100 (the value × 100, rounded); false as above or when
    // the value is outside 0.0-1.0.
    bool ReadLevel(const std::string& name, int* level);
    // Reads a property as text (GetAAMaxVol).
    bool ReadText(const std::string& name, std::string* text);
    // Writes an integer property / a volume property as level ÷ 100. False when not written.
    bool WriteInteger(const std::string& name, int32_t value);
    bool WriteLevel(const std::string& name, int level);

private:
    void FindEndpoints();
    uint32_t ReadFeatures(const platform::ChipEndpoint& endpoint);
    int Call(const std::string& name, platform::ChipAccess access, platform::ChipValue& value);

    std::unique_ptr<platform::AudioChip> m_chip;
    platform::ChipEndpoint m_output;
    platform::ChipEndpoint m_input;
    uint32_t m_inputFeatures = 0;
    uint32_t m_outputFeatures = 0;
};

// The feature bit of the input endpoint that tells the voice changer is there.
constexpr uint32_t kChipVoiceChangerFeature = 0x20000;

} // namespace orvid
