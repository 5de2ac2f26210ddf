/*
 * Holds the fixed table of the four simulated devices, each with its cable identity, whether it
 * has a receiver, and the receiver identity. The table is built once, on the first call to
 * DeviceSpecs, and lives as long as the program, so the pointers FindDeviceSpec returns stay
 * valid. Lookups are by command-line name, with "pad" as the only alias.
 */
#include "tools/devsim/device_catalog.h"

#include "tools/devsim/report_descriptors.h"

namespace orvid::devsim {

const std::vector<DeviceSpec>& DeviceSpecs()
{
    // A function-local static, so it is initialised once, on first use. The descriptors are
    // referenced by address, so they must outlive the table. The mouse pad and the headset have
    // hasReceiver false and an empty receiver spec.
    static const std::vector<DeviceSpec> specs = {
        {DeviceKind::Keyboard,
         "keyboard",
         "kb",
         {0x320F,
          0x5055,
          "Orvid RGB Keyboard",
          "KB-0001",
          {{0, &BootKeyboardDescriptor(), false}, {1, &MultiCollectionDescriptor(), true}}},
         true,
         {0x320F,
          0x50EC,
          "Orvid Keyboard Receiver",
          "KR-0001",
          {{0, &BootKeyboardDescriptor(), false}, {1, &MultiCollectionDescriptor(), true}}}},
        {DeviceKind::Mouse,
         "mouse",
         "ms",
         {0x320F,
          0x50EF,
          "Orvid Gaming Mouse",
          "MS-0001",
          {{0, &BootMouseDescriptor(), false}, {1, &MultiCollectionDescriptor(), true}}},
         true,
         {0x320F,
          0x221D,
          "Orvid Mouse Receiver",
          "MR-0001",
          {{0, &BootMouseDescriptor(), false}, {1, &MultiCollectionDescriptor(), true}}}},
        {DeviceKind::MousePad,
         "mousepad",
         "pad",
         {0x320F, 0x1004, "Orvid RGB Mouse Pad", "PD-0001", {{1, &MultiCollectionDescriptor(), true}}},
         false,
         {}},
        {DeviceKind::Headset,
         "headset",
         "hs",
         {0x0C76, 0x1630, "Orvid Headset", "HS-0001", {{3, &HeadsetDescriptor(), true}}},
         false,
         {}},
    };
    return specs;
}

const DeviceSpec* FindDeviceSpec(const std::string& name)
{
    for (const DeviceSpec& spec : DeviceSpecs()) {
        if (name == spec.name) {
            return &spec;
        }
    }
    // "pad" is resolved by looking up "mousepad" again; other node prefixes such as "kb" are not
    // accepted as names.
    if (name == "pad") {
        return FindDeviceSpec("mousepad");
    }
    return nullptr;
}

const char* ViaName(Via via)
{
    // Any value other than Cable is named "receiver".
    return via == Via::Cable ? "cable" : "receiver";
}

} // namespace orvid::devsim
