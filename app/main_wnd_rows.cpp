// CMainWnd: the rows of the dispatch the window carries out itself: the key click, the keyboard's
// settings page, the page tabs, the colour and DPI fields it fills, the device selection lock, the
// desktop's keyboard and mouse settings, the macro editor's ties to the window and the tray menu's items.
#include "app/main_wnd.h"
#include "app/windows/dialog_entries.h"

#include "app/device_api_service.h"
#include "app/file_pickers.h"
#include "app/page_rows.h"

#include "devices/corvane_keyboard_device.h"
#include "devices/corvane_mouse_device.h"
#include "pages/device_profile_ui.h"
#include "pages/macro_control.h"
#include "platform/trace.h"
#include "platform/ui_message_box.h"

#include <QAbstractSlider>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>

namespace orvid {
using namespace platform;

namespace detail {
std::function<bool(const QString& program, const QStringList& arguments)> g_startProgram;
} // namespace detail

namespace {

// The desktop's settings programs for the keyboard (0) and the mouse (1), the first one found on
// the PATH is started.
struct SettingsProgram
{
    int page;
    const char* program;
    const char* argument;
};
const SettingsProgram kSettingsPrograms[] = {
    {0, "gnome-control-center", "keyboard"}, {0, "systemsettings", "kcm_keyboard"},
    {0, "kcmshell6", "kcm_keyboard"},        {0, "kcmshell5", "kcm_keyboard"},
    {0, "xfce4-keyboard-settings", nullptr}, {0, "mate-keyboard-properties", nullptr},
    {1, "gnome-control-center", "mouse"},    {1, "systemsettings", "kcm_mouse"},
    {1, "kcmshell6", "kcm_mouse"},           {1, "kcmshell5", "kcm_mouse"},
    {1, "xfce4-mouse-settings", nullptr},    {1, "mate-mouse-properties", nullptr},
};

constexpr int kDpiMin = 200;
constexpr int kDpiMax = 6500;

bool StartProgram(const QString& program, const QStringList& arguments)
{
    if (detail::g_startProgram)
        return detail::g_startProgram(program, arguments);
    return QProcess::startDetached(program, arguments);
}

} // namespace

void CMainWnd::KeyClickFlow(CCorvaneUSBDevice* device, int key)
{
    // A keyboard chooses the key for its key page itself when its button is clicked; with the
    // lighting page shown (page mode 1) the key is coloured in the custom mode. A mouse in the key
    // assignment mode opens the button on its key page (never its only left button).
    if (auto* keyboard = qobject_cast<CCorvaneKeyboardDevice*>(device)) {
        if (keyboard->GetKeyFunctionMode() == 1)
            keyboard->PaintCustomKey(key);
    } else if (auto* mouse = qobject_cast<CCorvaneMouseDevice*>(device)) {
        mouse->ClickKey(key);
    }
}

void CMainWnd::SetKeyboardFlag(CCorvaneKeyboardDevice* keyboard, int flag, bool on)
{
    if (!keyboard)
        return;
    const int value = on ? 1 : 0;
    if (flag == 0)
        keyboard->SetWinLock(value);
    else if (flag == 1)
        keyboard->SetWFlag(value);
    else
        keyboard->SetKey6Flag(value);
    keyboard->WriteSettings(0, 0);
    api_->NoteChanges();
}

void CMainWnd::ShowPageTab(CCorvaneUSBDevice* device, int page)
{
    device->SetKeyFunctionMode(page);
    if (CDeviceProfileUI* profile = CurrentProfilePage())
        profile->SelectPageTab(page);
}

void CMainWnd::ShowColourChannel(int channel, int value)
{
    static const char* const kLabels[] = {"R_light_label", "G_light_label", "B_light_label"};
    static const char* const kFormats[] = {"R %1", "G %1", "B %1"};
    if (channel < 0 || channel > 2)
        return;
    CCorvaneUSBDevice* device = CurrentDevice();
    QWidget* root = device ? static_cast<QWidget*>(device) : this;
    if (auto* label = root->findChild<QLabel*>(QString::fromLatin1(kLabels[channel])))
        label->setText(QString::fromLatin1(kFormats[channel]).arg(value));
}

void CMainWnd::ShowDpiInEdit(int stage, int value)
{
    if (auto* edit = FindControl<QLineEdit>(QStringLiteral("velto_DPI_edit_%1").arg(stage)))
        edit->setText(QString::number(value));
}

void CMainWnd::TakeTypedDpi(QWidget* sender, int stage)
{
    auto* edit = qobject_cast<QLineEdit*>(sender);
    if (!edit)
        return;
    // The number the text begins with; no number is 0, which the lower limit raises.
    const QString text = edit->text().trimmed();
    qsizetype digits = 0;
    while (digits < text.size() && digits < 9 && text.at(digits).isDigit())
        ++digits;
    const int value = std::clamp(text.left(digits).toInt(), kDpiMin, kDpiMax);
    edit->setText(QString::number(value));
    if (auto* slider = FindControl<QAbstractSlider>(QStringLiteral("velto_DPI_slider_%1").arg(stage)))
        slider->setValue(value);
}

void CMainWnd::OpenControlPanel(int page)
{
    if (page != 0 && page != 1)
        return;
    for (const SettingsProgram& p : kSettingsPrograms) {
        if (p.page != page)
            continue;
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(p.program));
        if (program.isEmpty())
            continue;
        QStringList arguments;
        if (p.argument)
            arguments << QString::fromLatin1(p.argument);
        if (StartProgram(program, arguments))
            return;
    }
    ShowMessageBox(this, QString(), QStringLiteral("message_text_no_settings_program"), GetDPI(), false);
}

void CMainWnd::LockDeviceSelection(bool lockFlag, bool enabled)
{
    if (lockFlag) {
        if (QWidget* tabs = FindControl(QStringLiteral("device_select_layout")))
            tabs->setEnabled(enabled);
        if (CDeviceProfileUI* profile = CurrentProfilePage())
            profile->setEnabled(enabled);
    }
    editingUnlocked_ = enabled;
}

void CMainWnd::BindMacroEditors()
{
    if (!deviceList_)
        return;
    for (DeviceClass cls : {DeviceClass::Keyboard, DeviceClass::Mouse}) {
        for (CCorvaneUSBDevice* device : deviceList_->Devices().Snapshot(cls)) {
            auto* editor = device->findChild<CMacroControlUI*>();
            if (!editor || editor->property("orvid_window_bound").toBool())
                continue;
            editor->setProperty("orvid_window_bound", true);
            MacroEditorHost host;
            host.message = [this](const QString& key, bool withCancel) {
                return ShowMessageBox(this, QString(), key, GetDPI(), withCancel) == 1;
            };
            host.pickFile = [this](bool save) {
                const QString path = save ? PickSaveFile(this, FileKind::Macro, GetDPI())
                                          : PickOpenFile(this, FileKind::Macro);
                if (!save && !path.isEmpty())
                    lastPickedName_ = PickedName(path);
                return path;
            };
            // Recording locks the device tabs and the profile page; its end gives them back.
            host.lockDeviceSelection = [this](bool locked) {
                LockDeviceSelection(true, !locked);
                if (!locked)
                    LockDeviceSelection(false, false);
            };
            editor->SetHost(std::move(host));
        }
    }
}

QString CMainWnd::PickShootingFile(bool save)
{
    const QString path = save ? PickSaveFile(this, FileKind::Shoot, GetDPI()) : PickOpenFile(this, FileKind::Shoot);
    if (!save && !path.isEmpty())
        lastPickedName_ = PickedName(path);
    if (!path.isEmpty())
        trace(QStringLiteral("shooting file: ") + path);
    return path;
}

void CMainWnd::OnMenuItem(const MenuCmd& cmd)
{
    // The tray menu's items, by name ignoring case; the macro action menu has its own handler.
    if (cmd.name.compare(QLatin1String("about_menu"), Qt::CaseInsensitive) == 0)
        OpenAboutWindow();
    else if (cmd.name.compare(QLatin1String("setwnd_menu"), Qt::CaseInsensitive) == 0)
        OpenSettings(true);
}

void CMainWnd::OpenAboutWindow()
{
    ShowAboutWnd(*this);
}

} // namespace orvid
