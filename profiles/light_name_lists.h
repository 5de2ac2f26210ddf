// The name lists a device's pages show: macro names, the built-in lighting modes with their
// visibility and device values, the light areas and the custom lighting modes. They come from the
// device's macro index, the shipped "default_light.json" and the device's light configuration file
// ("velto_light.config"), each indexed by the device slot (0 keyboard, 1 mouse, 2 mouse pad,
// 3 headset).
#pragma once

#include <QString>

#include <vector>

namespace orvid {

struct DeviceLightNameLists
{
    std::vector<QString> macroNames;
    std::vector<QString> defaultLightNames;
    std::vector<int> defaultLightVisible; // 0 or 1
    std::vector<int> defaultLightValues;  // the number the device uses for the mode
    std::vector<QString> areaLightNames;
    std::vector<QString> customLightNames;
};

// The macro index file of a device slot: "macro.config" for the keyboard and the mouse,
// "velto_macro.config" for the mouse pad and the headset.
QString MacroIndexFileName(int deviceSlot);

// The light configuration file of a device data folder: "velto_light.config".
inline constexpr const char* kLightConfigFileName = "velto_light.config";

// Refreshes the lists from the files. Macro names are cleared first and refilled from the macro
// index; every other list is replaced only when its source member is present, and otherwise keeps
// what it held.
void ReadLightNameLists(int deviceSlot, const QString& deviceDataFolder, const QString& defaultDataFolder,
                        DeviceLightNameLists* lists);

} // namespace orvid
