// CMainWnd: the profile rows of the dispatch (the profile control's buttons), the profile apply
// flow, the device reset flow, the restore of a device's defaults and the notices they give.
#include "app/device_api_service.h"
#include "app/file_pickers.h"
#include "app/main_wnd.h"
#include "app/profile_binding.h"
#include "app/text_fill.h"
#include "devices/corvane_keyboard_device.h"
#include "devices/corvane_vo6533_device.h"
#include "devices/corvane_mouse_device.h"
#include "pages/device_profile_ui.h"

#include "platform/trace.h"
#include "platform/ui_language.h"
#include "platform/ui_message_box.h"
#include "profiles/data_folders.h"
#include "profiles/json_file_helper.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace orvid {
using namespace platform;

namespace {

// Keys of language texts: `Ask` and `Tell` hand the key to `ShowMessageBox` as it is, while the
// keys read through `Text` are looked up and filled in first.
const char* const kMessageLimit = "message_text_30";
const char* const kMessageNameTaken = "message_text_5";
const char* const kMessageNameEmpty = "message_text_5_1";
const char* const kMessageNameBlank = "message_text_5_2";
const char* const kMessageMacrosFailed = "message_text_7";
const char* const kMessageMacrosOverflow = "message_text_16";
const char* const kMessageReset = "message_text_22";
const char* const kMessageResetProfile = "message_text_profile_reset";
const char* const kMessageCopy = "message_text_profile_copy";
const char* const kMessageAdd = "message_text_27";
const char* const kMessageDelete = "message_text_profile_delete";
const char* const kMessageReadFailed = "message_text_profile_read";
const char* const kMessageNotAProfile = "message_text_profile_import";

QString Text(const char* key)
{
    // Looks the key up in the resource manager's loaded language.
    return CResourceManager::GetInstance().GetText(QString::fromLatin1(key));
}

int Ask(CMainWnd* parent, const char* key)
{
    // Shown with a cancel choice; every caller takes a return of 1 as confirmation.
    return ShowMessageBox(parent, QString(), QString::fromLatin1(key), parent->GetDPI(), true);
}

void Tell(CMainWnd* parent, const char* key)
{
    // Shown without a cancel choice, and its result is not used.
    ShowMessageBox(parent, QString(), QString::fromLatin1(key), parent->GetDPI(), false);
}

// A text already filled in from a language text.
int ShowText(CMainWnd* parent, const QString& text, bool withCancel = false)
{
    return ShowMessageBox(parent, QString(), text, parent->GetDPI(), withCancel);
}

// Asks about the profile selected on `page`, by its name.
int AskAboutProfile(CMainWnd* parent, const char* key, CDeviceProfileUI* page)
{
    // Finds the profile list by its name; without the list, an empty name is filled into the text.
    auto* list = page->findChild<QComboBox*>(QString::fromLatin1(CDeviceProfileUI::kListName));
    return ShowText(parent, FillText(Text(key), list ? list->currentText() : QString()), true);
}

// Asks before a reset: about the profile selected on `page` by its name, or without a page (no
// device) in general. True when the user confirmed.
bool ConfirmReset(CMainWnd* parent, CDeviceProfileUI* page)
{
    // True only for a return of 1.
    return (page ? AskAboutProfile(parent, kMessageResetProfile, page) : Ask(parent, kMessageReset)) == 1;
}

} // namespace

void BindProfileControl(CCorvaneUSBDevice* device)
{
    // A null device or a device without its profile control binds nothing.
    if (!device) {
        return;
    }
    auto* page = device->findChild<CDeviceProfileUI*>(QString::fromLatin1(CDeviceProfileUI::kControlName));
    if (!page) {
        return;
    }
    // The control is bound before the folder check, so a device with no data folder still has its
    // page, only with an uninitialised list.
    device->SetProfileControl(page);
    const QString folder = device->GetUserDataFolder();
    if (folder.isEmpty()) {
        return;
    }
    // `mkpath` creates the folder with any missing parents; the kind and folders are handed over
    // before the list is initialised.
    QDir().mkpath(folder);
    page->SetDeviceKind(device->GetKind());
    page->SetFolders(folder, device->GetDefaultProfilePath());
    const ProfileOutcome outcome = page->InitProfileList();
    // A failed list is only traced; the binding goes on.
    if (!outcome.ok()) {
        trace(QStringLiteral("配置列表: ") + outcome.file);
    }
    page->SelectPageTab(1);
    // The device takes the page's current profile id only when it is not empty; otherwise it keeps
    // its previous file name.
    if (!page->GetCurrentProfileId().isEmpty()) {
        device->SetProfileFileName(page->GetCurrentProfileId());
    }
}

CDeviceProfileUI* CMainWnd::CurrentProfilePage() const
{
    CCorvaneUSBDevice* device = CurrentDevice();
    // Null when there is no current device or its profile control is not a `CDeviceProfileUI`.
    return device ? qobject_cast<CDeviceProfileUI*>(device->GetProfileControl()) : nullptr;
}

void CMainWnd::TellProfileOutcome(const ProfileOutcome& outcome)
{
    // `NameTaken` and `NameRefused` share one message, and `Done` and `Nothing` are silent.
    switch (outcome.result) {
    case ProfileResult::Limit:
        Tell(this, kMessageLimit);
        break;
    case ProfileResult::NameTaken:
    case ProfileResult::NameRefused: // "exists already or is not valid"
        Tell(this, kMessageNameTaken);
        break;
    case ProfileResult::NameBlank:
        Tell(this, kMessageNameBlank);
        break;
    case ProfileResult::NotAProfile:
        // The file is shown with native separators.
        ShowText(this, FillText(Text(kMessageNotAProfile), QDir::toNativeSeparators(outcome.file)));
        break;
    case ProfileResult::ReadFailed:
        ShowText(this, FillText(Text(kMessageReadFailed), QDir::toNativeSeparators(outcome.file)));
        break;
    case ProfileResult::WriteFailed:
        ShowSaveFailed(this, QDir::toNativeSeparators(outcome.file), GetDPI());
        break;
    case ProfileResult::Done:
    case ProfileResult::Nothing:
        break;
    }
}

void CMainWnd::RunProfileRow(DispatchOp op)
{
    // Reset is handled before the page is looked up, since it also works without a device.
    if (op == DispatchOp::DeviceReset) {
        ResetDevice(); // asks first, with or without a device
        return;
    }
    CDeviceProfileUI* page = CurrentProfilePage();
    // Every other operation needs the current profile page.
    if (!page) {
        return;
    }
    switch (op) {
    case DispatchOp::ProfileAdd:
        // Adding asks in general terms, while deleting and copying name the selected profile.
        if (Ask(this, kMessageAdd) == 1) {
            TellProfileOutcome(page->AddProfile());
        }
        break;
    case DispatchOp::ProfileDelete:
        if (AskAboutProfile(this, kMessageDelete, page) == 1) {
            TellProfileOutcome(page->DeleteProfile());
        }
        break;
    case DispatchOp::ProfileCopy:
        if (AskAboutProfile(this, kMessageCopy, page) == 1) {
            TellProfileOutcome(page->CopyProfile());
        }
        break;
    case DispatchOp::ProfileExport:
        ExportProfile(page);
        break;
    case DispatchOp::ProfileImport:
        ImportProfile(page);
        break;
    case DispatchOp::ProfileRename:
        RenameProfile(page);
        break;
    case DispatchOp::ProfileFunctionPanel:
        // Toggles the panel's visibility.
        page->ShowFunctionPanel(!page->IsFunctionPanelVisible());
        break;
    default:
        break;
    }
}

void CMainWnd::ExportProfile(CDeviceProfileUI* page)
{
    // Nothing is exported without a selected profile; an empty path means the picker was
    // cancelled.
    if (page->GetSelectedIndex() < 0) {
        return;
    }
    const QString path = PickSaveFile(this, FileKind::Profile, GetDPI());
    if (path.isEmpty()) {
        return;
    }
    TellProfileOutcome(page->ExportProfile(path));
}

void CMainWnd::ImportProfile(CDeviceProfileUI* page)
{
    if (page->GetSelectedIndex() < 0) {
        return;
    }
    const QString path = PickOpenFile(this, FileKind::Profile);
    if (path.isEmpty()) {
        return;
    }
    // The name derived from the picked path is kept on the window and passed along with the path.
    lastPickedName_ = PickedName(path);
    TellProfileOutcome(page->ImportProfile(path, lastPickedName_));
}

void CMainWnd::RenameProfile(CDeviceProfileUI* page)
{
    const QString name = page->GetNameEditText();
    // An empty name is refused before the page is asked; in both refusals the edit goes back to
    // the profile's name.
    if (name.isEmpty()) {
        Tell(this, kMessageNameEmpty);
        page->RevertProfileName();
        return;
    }
    const ProfileOutcome outcome = page->RenameProfile(name);
    if (!outcome.ok()) {
        TellProfileOutcome(outcome);
        page->RevertProfileName();
    }
}

void CMainWnd::DownloadProfileMacros(CCorvaneUSBDevice* device)
{
    // -1 means the write failed, any other nonzero result is a number shown in the overflow text,
    // and 0 means the write was queued.
    const int result = device->WriteMacros(device->CollectMacroIndices());
    if (result == -1) {
        Tell(this, kMessageMacrosFailed);
    } else if (result != 0) {
        // The translated text gets the number in place of its "%d"; it is never a format.
        ShowText(this, FillNumber(Text(kMessageMacrosOverflow), result));
    } else if (auto* keyboard = qobject_cast<CCorvaneKeyboardDevice*>(device)) {
        // The keyboard writes them on its job queue; a keyboard that did not take them is told
        // once it is known.
        keyboard->WhenWritten(keyboard->LastTableWrite(), [this](bool failed) {
            if (failed) {
                Tell(this, kMessageMacrosFailed);
            }
        });
    } else if (auto* mouse = qobject_cast<CCorvaneMouseDevice*>(device)) {
        // Devices that are neither keyboard nor mouse get no later notice.
        mouse->WhenWritten(mouse->LastTableWrite(), [this](bool failed) {
            if (failed) {
                Tell(this, kMessageMacrosFailed);
            }
        });
    }
}

void CMainWnd::ApplySelectedProfile()
{
    CCorvaneUSBDevice* device = CurrentDevice();
    CDeviceProfileUI* page = CurrentProfilePage();
    // Nothing happens without a device, its page or a selected profile.
    if (!device || !page || page->GetSelectedIndex() < 0) {
        return;
    }
    // A failed selection is told and stops the flow before anything is loaded or written.
    const ProfileOutcome outcome = page->SelectProfile(page->GetSelectedIndex(), false);
    if (!outcome.ok()) {
        TellProfileOutcome(outcome);
        return;
    }
    // Loading comes first, so the device writes the profile just read.
    LoadSelectedProfile(device);
    WriteAppliedProfile(device);
}

void CMainWnd::WriteAppliedProfile(CCorvaneUSBDevice* device)
{
    // Keyboards and mice return after `WriteProfileToDevice`, so `DownloadProfileMacros` runs only
    // for other devices; for a headset, after its audio is applied.
    if (auto* keyboard = qobject_cast<CCorvaneKeyboardDevice*>(device)) {
        keyboard->WriteProfileToDevice(true);
        return;
    }
    if (auto* mouse = qobject_cast<CCorvaneMouseDevice*>(device)) {
        // Its buttons, macros and settings block (light, DPI stages, polling rate).
        mouse->WriteProfileToDevice(true);
        return;
    }
    if (auto* headset = qobject_cast<CCorvaneVO6533Device*>(device)) {
        headset->ApplyProfileAudio();
    }
    DownloadProfileMacros(device);
}

void CMainWnd::LoadSelectedProfile(CCorvaneUSBDevice* device)
{
    auto* page = qobject_cast<CDeviceProfileUI*>(device->GetProfileControl());
    if (!page) {
        return;
    }
    // A pending `kTimerProfileApply` is killed, so it does not fire after this load.
    KillTimer(kTimerProfileApply);
    // The file name must be set before `LoadProfile` reads it.
    device->SetProfileFileName(page->GetCurrentProfileId());
    device->LoadProfile();
    device->ApplyProfileToPage();
    device->SendLightFrame();
    api_->NoteChanges();
}

void CMainWnd::ResetDevice()
{
    if (!ConfirmReset(this, CurrentProfilePage())) {
        return;
    }
    // The colour option file is removed right after confirmation, even when no device or profile
    // reset follows.
    QFile::remove(UserDataFolder() + QStringLiteral("color_option_info.config"));
    // Music styles are reset only when the profile reset returned a device.
    CCorvaneUSBDevice* device = ResetCurrentProfile();
    if (!device) {
        return;
    }
    ResetMusicStyles();
}

void CMainWnd::RestoreDeviceDefaults()
{
    if (!ConfirmReset(this, CurrentProfilePage())) {
        return;
    }
    // Same confirmation as a full reset, but the colour option file and music styles are left as
    // they are.
    ResetCurrentProfile();
}

// The current device's active profile takes its defaults again, and the device shows them and
// takes them (a keyboard: macros, key table, settings block). Returns the device, or null when
// there is none or the profile could not be reset (told).
CCorvaneUSBDevice* CMainWnd::ResetCurrentProfile()
{
    CCorvaneUSBDevice* device = CurrentDevice();
    CDeviceProfileUI* page = CurrentProfilePage();
    if (!device || !page) {
        return nullptr;
    }
    // A failed reset is told and returns null, before the device reloads anything.
    const ProfileOutcome outcome = page->ResetProfile();
    if (!outcome.ok()) {
        TellProfileOutcome(outcome);
        return nullptr;
    }
    device->ReloadProfile();
    device->ApplyProfileToPage();
    device->SendLightFrame();
    // Only a keyboard is written back here, through `WriteAppliedProfile`'s keyboard branch; other
    // devices only reload, show the profile and send the light frame.
    if (qobject_cast<CCorvaneKeyboardDevice*>(device)) {
        WriteAppliedProfile(device);
    }
    // The change is noted after the device has taken the defaults.
    api_->NoteChanges();
    return device;
}

} // namespace orvid
