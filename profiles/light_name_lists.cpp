/*
 * Fills a DeviceLightNameLists from three JSON files, each read whole on every call: the device's
 * macro index, the shared defaults and the device's light configuration. In the latter two, each
 * used top-level member is an array indexed by device slot, and only the slot's element is read.
 */
#include "profiles/light_name_lists.h"

#include "profiles/json_file_helper.h"
#include "profiles/json_values.h"

namespace orvid {

namespace {

QString NameOf(const Json::Value& element)
{
    // The LightName text is converted from UTF-8 for display.
    return JsonFileHelper::Utf8ToWide(JsonToText(MemberOf(element, "LightName")));
}

} // namespace

QString MacroIndexFileName(int deviceSlot)
{
    // Any slot from 2 up gets the velto name; negative slots get macro.config.
    return deviceSlot >= 2 ? QStringLiteral("velto_macro.config") : QStringLiteral("macro.config");
}

void ReadLightNameLists(int deviceSlot, const QString& deviceDataFolder, const QString& defaultDataFolder,
                        DeviceLightNameLists* lists)
{
    const JsonFileHelper json;
    // Every negative slot becomes the same index, the largest ArrayIndex, instead of each wrapping
    // to a different value.
    const Json::ArrayIndex slot =
        deviceSlot < 0 ? Json::ArrayIndex(-1) : static_cast<Json::ArrayIndex>(deviceSlot);

    const Json::Value macros = json.ReadJsonFile(deviceDataFolder + MacroIndexFileName(deviceSlot));
    // Cleared before the check, so a missing or non-array "MacroInfo" leaves the list empty.
    lists->macroNames.clear();
    const Json::Value& macroInfo = MemberOf(macros, "MacroInfo");
    if (macroInfo.isArray()) {
        for (const Json::Value& macro : macroInfo) {
            lists->macroNames.push_back(JsonFileHelper::Utf8ToWide(JsonToText(MemberOf(macro, "MacroName"))));
        }
    }

    const Json::Value defaults = json.ReadJsonFile(defaultDataFolder + QStringLiteral("default_light.json"));
    const Json::Value& modes = ElementAt(MemberOf(defaults, "DefaultLightName"), slot);
    if (modes.isArray()) {
        // The three lists are cleared and filled together, so position i in each describes the
        // same mode.
        lists->defaultLightNames.clear();
        lists->defaultLightVisible.clear();
        lists->defaultLightValues.clear();
        for (const Json::Value& mode : modes) {
            lists->defaultLightNames.push_back(NameOf(mode));
            lists->defaultLightVisible.push_back(JsonToBool(MemberOf(mode, "visible")) ? 1 : 0);
            lists->defaultLightValues.push_back(JsonToInt32(MemberOf(mode, "value")));
        }
    }
    // Read from the same parsed defaults as the modes; the file is not read again.
    const Json::Value& areas = ElementAt(MemberOf(defaults, "AreaLightName"), slot);
    if (areas.isArray()) {
        lists->areaLightNames.clear();
        for (const Json::Value& area : areas) {
            lists->areaLightNames.push_back(NameOf(area));
        }
    }

    const Json::Value config =
        json.ReadJsonFile(deviceDataFolder + QString::fromLatin1(kLightConfigFileName));
    const Json::Value& custom = ElementAt(MemberOf(config, "LightInfo"), slot);
    if (custom.isArray()) {
        lists->customLightNames.clear();
        for (const Json::Value& mode : custom) {
            lists->customLightNames.push_back(NameOf(mode));
        }
    }
}

} // namespace orvid
