// CMouseProfiledata: the mouse's DPI stages ("DPIStages"), options ("SystemStages"), report rate
// ("ReportStages") and correction presets ("CorrectInfo") on top of the shared profile section.
#pragma once

#include "profiles/basic_profiledata.h"

#include <vector>

namespace orvid {

class CMouseProfiledata : public CBasicProfiledata
{
public:
    // The stored stages, with the stages of the section merged over them: stage i of the file
    // replaces stored stage i, stages beyond the stored list are appended, stored stages beyond the
    // file's keep their values. Unchanged when the section has no "DPIStages".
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
