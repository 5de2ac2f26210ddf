// CVo6533Profiledata: the headset's voice options ("SystemSetStages") and its equaliser tables
// ("EQHzValueInfo", "CustomEQNameInfo", "CustomEQHzValueInfo") on top of the shared section.
#pragma once

#include "profiles/basic_profiledata.h"

#include <QString>

#include <vector>

namespace orvid {

class CVo6533Profiledata : public CBasicProfiledata
{
public:
    static constexpr int kEqBands = 10;
    static constexpr int kCustomEqType = 13;
    // Custom equaliser slots; a slot number outside 0..kMaxCustomEqs-1 is never a table position.
    static constexpr int kMaxCustomEqs = 20;

    HeadsetSettings GetHeadsetSettings();
    void SetHeadsetSettings(int magicEnable, int magicType, int eqType, int customEqSelectIndex,
                            int micInSelect, int micInValue, int micMonitorSelect, int micMonitorValue);
    void SetHeadsetSettings(const HeadsetSettings& settings);

    // The preset row of an EQ type: 1-12 their own row, 13 (custom) none, anything else row 1.
    static int EqPresetRow(int eqType);

    // The 10 band values of the type's preset row (missing values are created as 0); empty for 13.
    std::vector<int> GetEqValues(int eqType);
    // Writes the first 10 values into the type's preset row; nothing for type 13.
    void SetEqValues(int eqType, const std::vector<int>& values);

    std::vector<QString> GetCustomEqNames();
    // Replaces "CustomEQNameInfo"; an empty list makes it null.
    void SetCustomEqNames(const std::vector<QString>& names);
    // The 10 band values of custom slot s (missing values created as 0); 10 zeros for a slot
    // outside the table, which is left alone.
    std::vector<int> GetCustomEqValues(int slot);
    void SetCustomEqValues(int slot, const std::vector<int>& values);

private:
    HeadsetSettings m_headsetSettings;
};

} // namespace orvid
