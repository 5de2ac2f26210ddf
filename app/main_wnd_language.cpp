// CMainWnd: language switching, the font table and fitting the window to its monitor.
#include "app/main_wnd.h"

#include "platform/settings_store.h"
#include "platform/trace.h"
#include "platform/ui_dpi.h"
#include "platform/ui_fonts.h"
#include "platform/ui_language.h"
#include "platform/ui_message_box.h"
#include "profiles/data_folders.h"
#include "profiles/json_file_helper.h"
#include "profiles/json_values.h"

#include <QGuiApplication>
#include <QScreen>

#include <limits>

namespace orvid {
using namespace platform;
namespace {

// The shared fonts the layouts refer to by id, in the order they are added (id 0 comes before the
// default font). Sizes are pixels at DPI 96.
struct FontRow
{
    int id; // CFontTable::kDefaultFontId for the default font
    int size;
    bool bold;
    bool underline;
};
const FontRow kFontTable[] = {
    {0, 15, false, false},  {CFontTable::kDefaultFontId, 14, false, false},
    {1, 14, false, true},   {2, 18, false, false},
    {3, 30, false, false},  {4, 16, false, false},
    {5, 20, false, false},  {6, 22, false, false},
    {7, 14, false, false},  {8, 12, false, false},
    {9, 11, false, false},  {10, 10, false, false},
    {11, 28, false, false}, {50, 18, true, false},
};

// Language positions whose scripts need the font table rebuilt.
bool NeedsFontRebuild(int index)
{
    return index == -1 || index == 0 || index == 2 || index == 15;
}

Json::Value ReadLanguageConfig()
{
    return JsonFileHelper().ReadJsonFile(DefaultDataFolder() + QStringLiteral("Language.config"));
}

} // namespace

int CMainWnd::ReadLanguageIndex() const
{
    // A store without the value reads as 520, which matches no entry.
    const std::uint32_t id = readLanguageId().value_or(520);
    const Json::Value config = ReadLanguageConfig();
    const Json::Value& list = config.isObject() ? config["Language"] : Json::Value::nullSingleton();
    if (!list.isArray())
        return 0;
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const Json::Value& id_value =
            list[i].isObject() ? list[i]["Language_ID"] : Json::Value::nullSingleton();
        if (CheckedInt(id_value, 0, std::numeric_limits<std::uint32_t>::max(), "Language_ID") == std::int64_t(id))
            return static_cast<int>(i);
    }
    return 0;
}

bool CMainWnd::SaveLanguageId(std::uint32_t id) const
{
    return saveLanguageId(id); // traces "写成功！" when written
}

void CMainWnd::ApplyLanguage(int index, bool chosenByUser)
{
    if (index == languageIndex_)
        return;
    if (NeedsFontRebuild(index) || NeedsFontRebuild(languageIndex_))
        RebuildFonts(QStringLiteral("Verdana Unicode MS"));
    languageIndex_ = index;

    const Json::Value config = ReadLanguageConfig();
    Json::Value entry;
    if (config.isObject() && config["Language"].isArray() && index >= 0 &&
        static_cast<Json::ArrayIndex>(index) < config["Language"].size())
        entry = config["Language"][static_cast<Json::ArrayIndex>(index)];
    auto text = [&entry](const char* key) {
        const Json::Value& v = entry.isObject() ? entry[key] : Json::Value::nullSingleton();
        return v.isString() ? QString::fromStdString(v.asString()) : QString();
    };
    const Json::Value& idValue = entry.isObject() ? entry["Language_ID"] : Json::Value::nullSingleton();

    auto& resources = CResourceManager::GetInstance();
    resources.SetLanguage(text("Language_name"));
    resources.LoadLanguage(text("Language_file"));
    resources.ReloadText();
    if (deviceList_) // none yet while the window starts
        deviceList_->MakePagesKeyboardReachable();
    const auto id = StoredInt(idValue, 0, std::numeric_limits<std::uint32_t>::max(), 0, "Language_ID");
    if (!SaveLanguageId(static_cast<std::uint32_t>(id)) && chosenByUser)
        ShowSaveFailed(this, settingsFileName(), GetDPI());

    update();
    for (WindowImplBase* child : {settingsWnd.data(), aboutWnd.data(), musicWnd.data()}) {
        if (child)
            child->SendMessage(WM_LANGUAGE_CHANGED_MSG, 0, 0);
    }
    NeedUpdate();
}

void CMainWnd::RebuildFonts(const QString& face)
{
    CFontTable& fonts = CFontTable::Shared();
    fonts.RemoveAll();
    for (const FontRow& row : kFontTable) {
        if (row.id == CFontTable::kDefaultFontId)
            fonts.SetDefaultFont(face, row.size, row.bold, row.underline, false);
        else
            fonts.AddFont(row.id, face, row.size, row.bold, row.underline, false);
    }
    for (WindowImplBase* w : WindowImplBase::AllWindows())
        w->ApplyFonts();
}

void CMainWnd::FitToMonitor()
{
    const bool wasShown = isVisible() && !isMinimized();
    int dpi = 96;
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        dpi = ChooseMonitorDpi(s->geometry().width(), s->geometry().height());
    if (!IsAcceptedDpi(dpi)) {
        trace("MAIN_WND DPI SET ERROR");
        dpi = 96;
    }
    SetAllDPI(96);
    setGeometry(0, 0, kMainWidth, kMainHeight);
    SetAllDPI(dpi);
    CenterWindow();
    if (wasShown)
        show();
    else
        hide();
}

} // namespace orvid
