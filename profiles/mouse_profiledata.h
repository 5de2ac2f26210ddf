// CMouseProfiledata: the mouse's DPI stages ("DPIStages"), options ("SystemStages"), report rate
// ("ReportStages") and correction presets ("CorrectInfo") on top of the shared profile section.
#pragma once

#include "profiles/basic_profiledata.h"

#include <vector>

namespace orvid {

class CMouseProfiledata : public CBasicProfiledata
{
public:
    // The stages of the section, in file order, and its active stage; none (and stage 0) when the
    // section has no "DPIStages". The stored list becomes this list.
    std::vector<DpiStage> GetDpiStages();
    void SetDpiStages(const std::vector<DpiStage>& stages);
    // The active stage as last read by GetDpiStages or set (no file access).
    int GetActiveDpiStage() const { return m_activeDpiStage; }
    void SetActiveDpiStage(int stage);

    MouseSettings GetMouseSettings();
    void SetMouseSettings(const MouseSettings& settings);

    std::vector<CorrectEntry> GetCorrectList();

private:
    std::vector<DpiStage> m_dpiStages;
    int m_activeDpiStage = 0;
    MouseSettings m_mouseSettings;
    std::vector<CorrectEntry> m_correctList;
};

} // namespace orvid
