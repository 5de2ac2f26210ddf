// The devices the simulator plays: their USB identities, the interfaces each exposes, and the
// sizes and factory contents of their memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvid::devsim {

enum class DeviceKind
{
    Keyboard,
    Mouse,
    MousePad,
    Headset
};
enum class Via
{
    Cable,
    Receiver
};

struct InterfaceSpec
{
    int number; // USB interface number
    const std::vector<uint8_t>* descriptor;
    bool carriesCommands; // holds the command report (report 4)
};

struct AttachmentSpec
{
    uint16_t vendorId;
    uint16_t productId;
    const char* product;
    const char* serial;
    std::vector<InterfaceSpec> interfaces;
};

struct DeviceSpec
{
    DeviceKind kind;
    const char* name;       // command-line name: keyboard, mouse, mousepad, headset
    const char* nodePrefix; // node names start with it: kb, ms, pad, hs
    AttachmentSpec cable;
    bool hasReceiver;
    AttachmentSpec receiver; // meaningful when hasReceiver
};

const std::vector<DeviceSpec>& DeviceSpecs();
const DeviceSpec* FindDeviceSpec(const std::string& name);
const char* ViaName(Via via);

constexpr const char* kManufacturer = "Orvid";
// The firmware release of every simulated device (1.05): its USB interfaces report it as their
// release number and its information block holds it in bytes 1-2, as a real device does.
constexpr uint16_t kFirmwareVersion = 0x0105;

} // namespace orvid::devsim
