/*
 * Edits a copy of a MusicStyleRecord: for each group, a name and a red, green and blue colour set
 * by three sliders, plus the selected group. Tabs "audio_select_tabN" and edits "audio_edit_nameN"
 * count from 1 and stand for group N-1. shownNames_ holds what each name edit last showed. Because
 * of it, a group still using its default name keeps that name in stored form while the edit shows
 * the translated text, which a language change can refresh. Slider changes go into the group whose
 * tab is checked. OK closes with 1, close with 0.
 */
#include "app/windows/music_wnd.h"

#include "platform/trace.h"
#include "platform/ui_language.h"
#include "platform/ui_notify.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSlider>

#include <algorithm>

namespace orvid {
using namespace platform;

namespace {
const char* const kSliders[3] = {"audio_r_slider", "audio_g_slider", "audio_b_slider"};

QString TabName(int group)
{
    // Group 0 gives "audio_select_tab1".
    return QStringLiteral("audio_select_tab%1").arg(group + 1);
}

QString NameEdit(int group)
{
    return QStringLiteral("audio_edit_name%1").arg(group + 1);
}

// The number at the end of a control name ("audio_select_tab3" -> 3), 0 without one.
int TrailingNumber(const QString& name, const QString& prefix)
{
    // A name without the prefix, or without a number, gives 0. Callers reject 0 because valid
    // numbers start at 1.
    if (!name.startsWith(prefix, Qt::CaseInsensitive))
        return 0;
    bool ok = false;
    const int n = name.mid(prefix.size()).toInt(&ok);
    return ok ? n : 0;
}
} // namespace

MusicWnd::MusicWnd(const MusicStyleRecord& record, QWidget* parent) : WindowImplBase(parent), record_(record)
{
}

void MusicWnd::OnWindowInit()
{
    for (const char* name : kSliders) {
        if (auto* slider = FindControl<QSlider>(QString::fromLatin1(name)))
            slider->setRange(0, kSliderMax);
    }
    // A stored group out of range falls back to group 0.
    const int group = record_.selectedGroup < MusicStyleRecord::kGroups ? record_.selectedGroup : 0;
    if (auto* tab = FindControl<QAbstractButton>(TabName(group))) {
        // Muted, so checking the tab here is not handled as a select change.
        NotifyBridge::SetMuted(tab, true);
        tab->setChecked(true);
        NotifyBridge::SetMuted(tab, false);
    }
    ShowGroupColour(group);
    // false fills every name edit.
    ShowNames(false);
}

QString MusicWnd::DefaultNameText(int group)
{
    return CResourceManager::GetInstance().GetText(QStringLiteral("music_group_default_name%1").arg(group + 1));
}

void MusicWnd::ShowNames(bool onlyDefaults)
{
    for (int g = 0; g < MusicStyleRecord::kGroups; ++g) {
        auto* edit = FindControl<QLineEdit>(NameEdit(g));
        // A stored name equal to DefaultGroupName(g) counts as the default and is shown as
        // DefaultNameText(g).
        const bool isDefault = record_.names[g] == DefaultGroupName(g);
        // With onlyDefaults, an edit is rewritten only while its group still has the default name
        // and the edit still shows exactly what was last put there. Text typed but not yet taken
        // is kept.
        if (!edit || (onlyDefaults && (!isDefault || edit->text() != shownNames_[g])))
            continue;
        shownNames_[g] = isDefault ? DefaultNameText(g) : record_.names[g];
        edit->setText(shownNames_[g]);
    }
}

void MusicWnd::OnNameLeft(int group)
{
    auto* edit = FindControl<QLineEdit>(NameEdit(group));
    if (!edit)
        return;
    const QString text = edit->text();
    // Leaving an edit unchanged keeps the stored name, so a default stays in its stored form even
    // though the edit shows translated text.
    if (text == shownNames_[group])
        return; // unchanged: the stored name stays as it is
    if (text.isEmpty()) {
        // Left empty: the group's default name, shown in the language in use.
        record_.names[group] = DefaultGroupName(group);
        shownNames_[group] = DefaultNameText(group);
        edit->setText(shownNames_[group]);
        return;
    }
    // Any other text becomes both the stored name and the shown name.
    record_.names[group] = text;
    shownNames_[group] = text;
}

int MusicWnd::SelectedGroup() const
{
    for (int g = 0; g < MusicStyleRecord::kGroups; ++g) {
        auto* tab = FindControl<QAbstractButton>(TabName(g));
        if (!tab)
            return -1;
        if (tab->isChecked())
            return g;
    }
    // When no tab is checked, group 0 is used.
    return 0;
}

void MusicWnd::ShowGroupColour(int group)
{
    if (group < 0 || group >= MusicStyleRecord::kGroups)
        return;
    for (int c = 0; c < 3; ++c) {
        if (auto* slider = FindControl<QSlider>(QString::fromLatin1(kSliders[c])))
            slider->setValue(record_.colours[group][c]);
    }
}

void MusicWnd::Notify(TNotifyUI& msg)
{
    const QString name = msg.SenderName();
    const QString& type = msg.sType;
    if (type == QLatin1String(notify::kWindowInit)) {
        OnWindowInit();
    } else if (type == QLatin1String(notify::kSelectChanged)) {
        const int n = TrailingNumber(name, QStringLiteral("audio_select_tab"));
        if (n >= 1 && n <= MusicStyleRecord::kGroups && msg.pSender &&
            qobject_cast<QAbstractButton*>(msg.pSender)->isChecked()) {
            // Only a tab that is now checked moves the selection. The colour sliders then show
            // that group.
            record_.selectedGroup = static_cast<std::uint8_t>(n - 1);
            ShowGroupColour(n - 1);
        }
    } else if (type == QLatin1String(notify::kValueChanged) ||
               type == QLatin1String(notify::kMoveValueChanged)) {
        for (int c = 0; c < 3; ++c) {
            if (name != QLatin1String(kSliders[c]))
                continue;
            // The group is looked up for each change, so slider moves always go to the tab that is
            // checked at the time.
            const int group = SelectedGroup();
            if (group < 0) {
                trace("GetAudioLightInfo control is NULL");
                return;
            }
            record_.colours[group][c] =
                static_cast<std::uint8_t>(std::clamp<int>(static_cast<int>(msg.wParam), 0, kSliderMax));
        }
    } else if (type == QLatin1String(notify::kKillFocus)) {
        const int n = TrailingNumber(name, QStringLiteral("audio_edit_name"));
        // Names are taken only when focus leaves one of the name edits.
        if (n >= 1 && n <= MusicStyleRecord::kGroups && qobject_cast<QLineEdit*>(msg.pSender))
            OnNameLeft(n - 1);
    } else if (type == QLatin1String(notify::kClick)) {
        if (name == QLatin1String("closebtn"))
            Close(0);
        else if (name == QLatin1String("okbtn"))
            Close(1);
    }
}

std::intptr_t MusicWnd::HandleCustomMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t,
                                            bool& handled)
{
    // The window menu's close ends this window only, not the program.
    if (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
        // The low four bits of a WM_SYSCOMMAND wParam are used internally by Windows, so they are
        // masked off before the compare.
        handled = true;
        Close(0);
        return 0;
    }
    if (msg == WM_LANGUAGE_CHANGED_MSG) {
        handled = true; // the layout's texts follow through the language files
        // Only edits still showing a default name follow the new language.
        ShowNames(true);
        return 0;
    }
    if (msg == WM_DPICHANGED) {
        handled = true;
        // The low word of WM_DPICHANGED's wParam holds the new DPI.
        SetDPI(static_cast<int>(wParam & 0xFFFF));
        NeedUpdate();
        return 0;
    }
    // Any other message is left unhandled and gives 0.
    return 0;
}

} // namespace orvid
