/*
 * Maps the mouse part of a profile section to plain structs: DPI stages with their active index,
 * option words, the report stage and correction presets. Each getter reads through Section() and
 * leaves its result in the matching member, and each setter updates that member before writing the
 * section. GetActiveDpiStage returns only what the last GetDpiStages or SetActiveDpiStage left.
 */
#include "profiles/mouse_profiledata.h"

#include "profiles/json_file_helper.h"
#include "profiles/json_values.h"

namespace orvid {

std::vector<DpiStage> CMouseProfiledata::GetDpiStages()
{
    // The list is the section's own: a profile with fewer stages than the one before does not keep
    // the earlier profile's stages beyond its own.
    m_dpiStages.clear();
    // Without a "DPIStages" object the active stage also resets to 0, so it does not outlive the
    // previous profile's stages.
    Json::Value* dpi = TouchMember(Section(), "DPIStages");
    if (!dpi || !dpi->isObject()) {
        m_activeDpiStage = 0;
        return m_dpiStages;
    }
    // The active index is read even when "StageDPIs" is absent and is not checked against the
    // number of stages found.
    m_activeDpiStage = JsonToInt32(ReadMember(*dpi, "StageActive"));
    Json::Value* stages = TouchMember(*dpi, "StageDPIs");
    if (stages && stages->isArray()) {
        for (Json::ArrayIndex i = 0; i < stages->size(); ++i) {
            Json::Value& element = (*stages)[i];
            DpiStage stage;
            stage.stageActive = JsonToByte(ReadMember(element, "StageActive"));
            stage.stageXY = JsonToByte(ReadMember(element, "StageXY"));
            stage.dpiX = JsonToWord(ReadMember(element, "StageDPIX"));
            stage.dpiY = JsonToWord(ReadMember(element, "StageDPIY"));
            stage.red = JsonToByte(ReadMember(element, "StageColorR"));
            stage.green = JsonToByte(ReadMember(element, "StageColorG"));
            stage.blue = JsonToByte(ReadMember(element, "StageColorB"));
            m_dpiStages.push_back(stage);
        }
    }
    return m_dpiStages;
}

void CMouseProfiledata::SetDpiStages(const std::vector<DpiStage>& stages)
{
    m_dpiStages = stages;
    // An empty list updates only the cache; the section's stages stay as stored, so the next
    // GetDpiStages returns them again.
    if (stages.empty()) {
        return;
    }
    Json::Value& array = ArrayMember(ObjectMember(Section(), "DPIStages"), "StageDPIs");
    // Only positions 0..size-1 are written. With 5 stored stages and 3 given, stages 3 and 4 stay
    // in the section and the next read returns 5.
    for (std::size_t i = 0; i < stages.size(); ++i) {
        Json::Value& element = ObjectElement(array, static_cast<Json::ArrayIndex>(i));
        element["StageActive"] = stages[i].stageActive;
        element["StageXY"] = stages[i].stageXY;
        element["StageDPIX"] = stages[i].dpiX;
        element["StageDPIY"] = stages[i].dpiY;
        element["StageColorR"] = stages[i].red;
        element["StageColorG"] = stages[i].green;
        element["StageColorB"] = stages[i].blue;
    }
}

void CMouseProfiledata::SetActiveDpiStage(int stage)
{
    // Written as given, with no check against the stage count.
    m_activeDpiStage = stage;
    ObjectMember(Section(), "DPIStages")["StageActive"] = stage;
}

MouseSettings CMouseProfiledata::GetMouseSettings()
{
    MouseSettings settings;
    Json::Value* stages = TouchMember(Section(), "SystemStages");
    if (stages && stages->isObject()) {
        settings.doubleClickTime = JsonToWord(ReadMember(*stages, "DoubleClickTime"));
        settings.mouseSpeed = JsonToWord(ReadMember(*stages, "MouseSpeed"));
        settings.pointerPrecision = JsonToWord(ReadMember(*stages, "PointerPrecision"));
        // These two keys match the spelling SetMouseSettings writes; changing one side alone
        // breaks the round trip.
        settings.scrollPage = JsonToWord(ReadMember(*stages, "ScorllPage"));
        settings.wheelScrollLines = JsonToWord(ReadMember(*stages, "WheelScorlllinse"));
        // ReportStages is read only inside this branch: without a "SystemStages" object,
        // reportStage keeps its default even when "ReportStages" exists.
        Json::Value* report = TouchMember(Section(), "ReportStages");
        if (report && report->isObject()) {
            settings.reportStage = JsonToWord(ReadMember(*report, "StageActive"));
        }
    }
    m_mouseSettings = settings;
    return settings;
}

void CMouseProfiledata::SetMouseSettings(const MouseSettings& settings)
{
    m_mouseSettings = settings;
    Json::Value& stages = ObjectMember(Section(), "SystemStages");
    stages["DoubleClickTime"] = settings.doubleClickTime;
    stages["MouseSpeed"] = settings.mouseSpeed;
    stages["PointerPrecision"] = settings.pointerPrecision;
    stages["ScorllPage"] = settings.scrollPage;
    stages["WheelScorlllinse"] = settings.wheelScrollLines;
    // The report stage goes to its own section, apart from the other five options.
    ObjectMember(Section(), "ReportStages")["StageActive"] = settings.reportStage;
}

std::vector<CorrectEntry> CMouseProfiledata::GetCorrectList()
{
    std::vector<CorrectEntry> list;
    Json::Value* array = TouchMember(Section(), "CorrectInfo");
    if (array && array->isArray()) {
        // Entries keep file order, and names are converted from UTF-8.
        list.reserve(array->size());
        for (Json::ArrayIndex i = 0; i < array->size(); ++i) {
            Json::Value& element = (*array)[i];
            CorrectEntry entry;
            entry.pixThresh = JsonToByte(ReadMember(element, "CorrectPixThresh"));
            entry.minSq = JsonToByte(ReadMember(element, "CorrectMinSq"));
            entry.select = JsonToByte(ReadMember(element, "CorrectSelect"));
            entry.name = JsonFileHelper::Utf8ToWide(JsonToText(ReadMember(element, "CorrectName")));
            list.push_back(entry);
        }
    }
    m_correctList = list;
    return list;
}

} // namespace orvid
