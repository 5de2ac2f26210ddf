// The simulated audio-chip backend (see audio_chip.h).
#pragma once

#include "platform/audio_chip.h"

class QJsonObject;

namespace orvid::platform {

class SimulatedAudioChip : public AudioChip
{
public:
    // Connects to the chip socket; null when nothing listens there.
    static std::unique_ptr<SimulatedAudioChip> Connect(const std::string& socketPath);
    ~SimulatedAudioChip() override;

    const char* Backend() const override { return "simulated"; }
    int Init() override;
    int CreateDeviceList() override;
    int GetDeviceCount(int flow, int32_t* count) override;
    int GetDeviceById(int flow, int index, ChipEndpoint* endpoint) override;
    int Property(const ChipEndpoint& endpoint, const std::string& name, ChipAccess access, ChipValue& value,
                 const ChipChannel& channel) override;
    // The simulated chip carries every property; it refuses what it does not know itself.
    bool Carries(const std::string&) const override { return true; }

private:
    explicit SimulatedAudioChip(int fd);
    // One request and its answer; false (reply.result set) when it failed on the way.
    bool Call(const QJsonObject& request, ChipReply* reply);
    void Drop(const char* why);

    int m_fd = -1;
};

} // namespace orvid::platform
