#pragma once
// The pictures and tooltip of a device tab by device kind and sub-kind (images in
// "common/device_ico/" of the skin folder).
#include <array>
#include <string_view>

namespace orvid {

struct DeviceTabImage
{
    int kind;    // device kind; -1 stands for every kind no other row names
    int subKind; // -1: any sub-kind
    std::string_view stem;
    std::string_view tooltip; // language key
};

// clang-format off
inline constexpr std::array<DeviceTabImage, 8> kDeviceTabImages{{
    {1,  -1, "kb_device",      "kb_device_name_text"},
    {2,  -1, "ms_device",      "ms_device_name_text"},
    {3,   0, "hard_mp_device", "hard_mp_device_name_text"},
    {3,   1, "soft_mp_device", "soft_mp_device_name_text"},
    {4,  -1, "hd_device",      "hd_device_name_text"},
    {7,  -1, "hd_device",      "hd_device_name_text"},
    {5,  -1, "hub_device",     "hub_device_name_text"},
    {-1, -1, "unknow_device",  "unknow_device_name_text"},
}};
// clang-format on

inline constexpr std::string_view kDeviceIconFolder = "common/device_ico/";

// The four picture suffixes, in the order the tab keeps them: synchronised-selected,
// synchronised-normal, selected, normal.
inline constexpr std::array<std::string_view, 4> kDeviceTabImageSuffixes{
    "_synchro_selected.png", "_synchro_normal.png", "_selected.png", "_normal.png"};

// The row for a kind and sub-kind; none for a mouse pad (kind 3) of another sub-kind, whose tab
// keeps the pictures it has.
const DeviceTabImage* FindDeviceTabImage(int kind, int subKind);

} // namespace orvid
