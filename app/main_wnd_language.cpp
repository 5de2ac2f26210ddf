// CMainWnd: language switching, the font table and fitting the window to its monitor.
#include "app/main_wnd.h"

#include "platform/settings_store.h"
#include "platform/trace.h"
#include "platform/ui_dpi.h"
#include "platform/ui_fonts.h"
#include "platform/ui_language.h"
#include "platform/ui_message_box.h"
#include "profiles/language_config.h"

#include <QGuiApplication>
#include <QScreen>

#include <vector>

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

} // namespace

int CMainWnd::ReadLanguageIndex() const
{
    // A store without the value reads as 520, which matches no entry.
    return LanguageIndexOf(ReadProgramLanguages(), readLanguageId().value_or(520));
}

bool CMainWnd::SaveLanguageId(std::uint32_t id) const
{
    return saveLanguageId(id); // traces "写成功！" when written
}

void CMainWnd::ApplyLanguage(int index, bool chosenByUser)
{
    if (index == languageIndex_)
        return;
    const std::vector<LanguageEntry> languages = ReadProgramLanguages();
    if (index < 0 || static_cast<std::size_t>(index) >= languages.size()) {
        // Not one of the languages offered: the texts stay as they are.
        tracef("language %d is not offered\n", index);
        return;
    }
    const LanguageEntry& entry = languages[static_cast<std::size_t>(index)];
    if (NeedsFontRebuild(index) || NeedsFontRebuild(languageIndex_))
        RebuildFonts(QStringLiteral("Verdana Unicode MS"));
    languageIndex_ = index;

    auto& resources = CResourceManager::GetInstance();
    const bool loaded = resources.LoadLanguage(entry.file);
    LanguageEntry shown = entry;
    if (!loaded) {
        // The texts stay readable: those of the default language, and the choice is not stored.
        shown = DefaultLanguage();
        tracef("language file %s could not be read: the default language is shown\n", entry.file.toUtf8().constData());
        resources.LoadLanguage(shown.file);
    }
    resources.SetLanguage(shown.name);
    tracef("language %d shown: %s (%s)\n", index, shown.name.toUtf8().constData(), shown.file.toUtf8().constData());
    resources.ReloadText();
    if (deviceList_) // none yet while the window starts
        deviceList_->MakePagesKeyboardReachable();
    if (loaded && !SaveLanguageId(entry.id) && chosenByUser)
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
