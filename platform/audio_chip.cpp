// The audio chip of a headset: chosen by the interface it bound, at each attach.
#include "platform/audio_chip.h"

#include "platform/audio_chip_devsim.h"
#include "platform/audio_chip_linux.h"
#include "platform/trace.h"

namespace orvid::platform {

namespace {

// The node path of an interface path ("<node>&mi_03&col00"): what comes before its last "&mi_".
std::string NodeOf(const std::string& interfacePath)
{
    const std::size_t at = interfacePath.rfind("&mi_");
    return at == std::string::npos ? interfacePath : interfacePath.substr(0, at);
}

} // namespace

std::unique_ptr<AudioChip> OpenAudioChip(const AudioChipTarget& target)
{
    const std::string node = NodeOf(target.interfacePath);
    if (node.rfind("devsim:", 0) == 0) {
        // A simulated headset has the simulated chip, or none when the simulator gives it none.
        std::unique_ptr<AudioChip> chip = SimulatedAudioChip::Connect(SimulatedChipSocket(node));
        if (!chip) {
            trace(QString::fromStdString("声卡芯片: 模拟耳机没有芯片 " + node));
        }
        return chip;
    }
    if (node.rfind("hidraw:", 0) == 0) {
        return LinuxAudioChip::Open(target.vendorId, target.productId);
    }
    return nullptr;
}

} // namespace orvid::platform
