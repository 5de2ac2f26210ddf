// The Linux backend of the audio chip (see audio_chip.h): the headset's capture source in the audio
// server for the microphone, the ALSA mixer of its USB sound card for the monitor (side-tone).
#pragma once

#include "platform/audio_chip.h"

#include <cstdint>
#include <memory>
#include <string>

namespace orvid::platform {

// The properties this backend carries (and the ones it answers for every headset).
struct LinuxChipCarriers
{
    bool microphone = false; // a capture source of the headset was found
    bool monitor = false;    // its card has a side-tone volume element
};

class LinuxAudioChip : public AudioChip
{
public:
    // The chip of the USB headset vendorId:productId; null when neither its capture source nor a
    // side-tone element of its card is found. `pulseServer` chooses the audio server (empty: the
    // default one), `alsaCard` an ALSA card name to use instead of looking for the headset's.
    static std::unique_ptr<LinuxAudioChip> Open(uint16_t vendorId, uint16_t productId,
                                                const std::string& pulseServer = {},
                                                const std::string& alsaCard = {});
    ~LinuxAudioChip() override;

    const char* Backend() const override { return "linux"; }
    int Init() override;
    int CreateDeviceList() override;
    int GetDeviceCount(int flow, int32_t* count) override;
    int GetDeviceById(int flow, int index, ChipEndpoint* endpoint) override;
    int Property(const ChipEndpoint& endpoint, const std::string& name, ChipAccess access, ChipValue& value,
                 const ChipChannel& channel) override;
    bool Carries(const std::string& name) const override;

    LinuxChipCarriers Found() const { return m_found; }
    std::string SourceName() const { return m_source; }

private:
    struct Pulse;
    struct Mixer;
    LinuxAudioChip();

    int MicrophoneProperty(const std::string& name, ChipAccess access, ChipValue& value);
    int MonitorProperty(const std::string& name, ChipAccess access, ChipValue& value);

    std::unique_ptr<Pulse> m_pulse;
    std::unique_ptr<Mixer> m_mixer;
    std::string m_source;
    LinuxChipCarriers m_found;
};

} // namespace orvid::platform
