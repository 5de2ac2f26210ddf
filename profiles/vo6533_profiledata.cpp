/*
 * Reads and writes the headset parts of a profile section: the options in "SystemSetStages", the
 * preset equaliser rows in "EQHzValueInfo", the custom rows in "CustomEQHzValueInfo" and the
 * custom names in "CustomEQNameInfo". The settings accessors also keep a copy in
 * m_headsetSettings, while the band and name accessors work only on the document. Reading bands
 * can change the section, since a null band value is stored as 0.
 */
#include "profiles/vo6533_profiledata.h"

#include "profiles/json_file_helper.h"
#include "profiles/json_values.h"

#include <algorithm>

namespace orvid {

namespace {

// Slots run from 0 to kMaxCustomEqs - 1.
bool ValidSlot(int slot)
{
    return slot >= 0 && slot < CVo6533Profiledata::kMaxCustomEqs;
}

// Band values of row `row` of the table member `table`; a missing value is created as 0.
std::vector<int> ReadBands(Json::Value& section, const char* table, int row)
{
    // Always returns kEqBands values, one per band of the row, whatever the row held before.
    std::vector<int> values;
    Json::Value& bands = ArrayOfArrays(ArrayMember(section, table), static_cast<Json::ArrayIndex>(row));
    for (int b = 0; b < CVo6533Profiledata::kEqBands; ++b) {
        Json::Value& value = ObjectElement(bands, static_cast<Json::ArrayIndex>(b))["value"];
        // The 0 is written back, so the row in the document ends up with every band present.
        if (value.isNull()) {
            value = 0;
        }
        values.push_back(JsonToInt32(value));
    }
    return values;
}

void WriteBands(Json::Value& section, const char* table, int row, const std::vector<int>& values)
{
    // Only the first kEqBands values are used, and bands past the end of `values` are left as they
    // are; an empty vector returns before the section is touched.
    const std::size_t n = std::min<std::size_t>(values.size(), CVo6533Profiledata::kEqBands);
    if (n == 0) {
        return;
    }
    Json::Value& bands = ArrayOfArrays(ArrayMember(section, table), static_cast<Json::ArrayIndex>(row));
    for (std::size_t b = 0; b < n; ++b) {
        ObjectElement(bands, static_cast<Json::ArrayIndex>(b))["value"] = values[b];
    }
}

} // namespace

HeadsetSettings CVo6533Profiledata::GetHeadsetSettings()
{
    // Stays all zero when the member is missing or is not an object, and that zero copy still
    // replaces the cached settings.
    HeadsetSettings settings;
    Json::Value* stages = TouchMember(Section(), "SystemSetStages");
    if (stages && stages->isObject()) {
        settings.magicEnable = JsonToInt32(ReadMember(*stages, "MagicEnable"));
        settings.magicType = JsonToInt32(ReadMember(*stages, "MagicType"));
        settings.eqType = JsonToInt32(ReadMember(*stages, "EqType"));
        settings.customEqSelectIndex = JsonToInt32(ReadMember(*stages, "CustomEqSeletIndex"));
        settings.micInSelect = JsonToInt32(ReadMember(*stages, "MicInSelect"));
        settings.micInValue = JsonToInt32(ReadMember(*stages, "MicInValue"));
        settings.micMonitorSelect = JsonToInt32(ReadMember(*stages, "MicMoniterSelect"));
        settings.micMonitorValue = JsonToInt32(ReadMember(*stages, "MicMoniterValue"));
    }
    m_headsetSettings = settings;
    return settings;
}

void CVo6533Profiledata::SetHeadsetSettings(int magicEnable, int magicType, int eqType,
                                            int customEqSelectIndex, int micInSelect, int micInValue,
                                            int micMonitorSelect, int micMonitorValue)
{
    SetHeadsetSettings(HeadsetSettings{magicEnable, magicType, eqType, customEqSelectIndex, micInSelect,
                                       micInValue, micMonitorSelect, micMonitorValue});
}

void CVo6533Profiledata::SetHeadsetSettings(const HeadsetSettings& settings)
{
    m_headsetSettings = settings;
    Json::Value& stages = ObjectMember(Section(), "SystemSetStages");
    stages["MagicEnable"] = settings.magicEnable;
    stages["MagicType"] = settings.magicType;
    stages["EqType"] = settings.eqType;
    stages["CustomEqSeletIndex"] = settings.customEqSelectIndex;
    stages["MicInSelect"] = settings.micInSelect;
    stages["MicInValue"] = settings.micInValue;
    stages["MicMoniterSelect"] = settings.micMonitorSelect;
    stages["MicMoniterValue"] = settings.micMonitorValue;
}

// Example: kCustomEqType gives -1, so callers skip the preset table; 5 gives row 5; 0 or 40 fall
// back to row 1.
int CVo6533Profiledata::EqPresetRow(int eqType)
{
    if (eqType == kCustomEqType) {
        return -1;
    }
    return eqType >= 1 && eqType <= 12 ? eqType : 1;
}

std::vector<int> CVo6533Profiledata::GetEqValues(int eqType)
{
    const int row = EqPresetRow(eqType);
    // The custom type has no preset row, so there are no values to return.
    if (row < 0) {
        return {};
    }
    return ReadBands(Section(), "EQHzValueInfo", row);
}

void CVo6533Profiledata::SetEqValues(int eqType, const std::vector<int>& values)
{
    const int row = EqPresetRow(eqType);
    if (row >= 0) {
        WriteBands(Section(), "EQHzValueInfo", row, values);
    }
}

std::vector<QString> CVo6533Profiledata::GetCustomEqNames()
{
    std::vector<QString> names;
    Json::Value* array = TouchMember(Section(), "CustomEQNameInfo");
    if (array && array->isArray()) {
        // Only the names that have a value row can be used.
        const Json::ArrayIndex n = std::min<Json::ArrayIndex>(array->size(), kMaxCustomEqs);
        for (Json::ArrayIndex i = 0; i < n; ++i) {
            names.push_back(JsonFileHelper::Utf8ToWide(JsonToText(ReadMember((*array)[i], "Name"))));
        }
    }
    return names;
}

void CVo6533Profiledata::SetCustomEqNames(const std::vector<QString>& names)
{
    // Starts as null, so an empty `names` stores null, which GetCustomEqNames reads as no names.
    Json::Value array;
    for (const QString& name : names) {
        Json::Value element(Json::objectValue);
        element["Name"] = JsonFileHelper::WideToUtf8(name);
        array.append(element);
    }
    // operator[] on a Json::Value needs an object or null, so any other section is replaced by an
    // empty object first, losing its content.
    if (!Section().isObject()) {
        Section() = Json::Value(Json::objectValue);
    }
    Section()["CustomEQNameInfo"] = array;
}

std::vector<int> CVo6533Profiledata::GetCustomEqValues(int slot)
{
    // An out-of-range slot gives kEqBands zeros without touching the section, unlike a valid slot.
    if (!ValidSlot(slot)) {
        return std::vector<int>(kEqBands, 0);
    }
    return ReadBands(Section(), "CustomEQHzValueInfo", slot);
}

void CVo6533Profiledata::SetCustomEqValues(int slot, const std::vector<int>& values)
{
    // Out-of-range slots are ignored.
    if (ValidSlot(slot)) {
        WriteBands(Section(), "CustomEQHzValueInfo", slot, values);
    }
}

} // namespace orvid
