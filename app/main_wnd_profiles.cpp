// CMainWnd: the profile rows of the dispatch (profile list and buttons, page tabs), the profile
// apply flow, the device reset flow and the notices they give.
#include "app/device_api_service.h"
#include "app/main_wnd.h"
#include "app/profile_binding.h"
#include "app/text_fill.h"

#include "platform/trace.h"
#include "platform/ui_language.h"
#include "platform/ui_message_box.h"
#include "profiles/data_folders.h"
#include "profiles/json_file_helper.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <array>

namespace orvid {
using namespace platform;

namespace detail {
std::function<QString(bool save)> g_profileFilePicker;
} // namespace detail

namespace {

const char* const kMessageLimit = "message_text_30";
const char* const kMessageNameTaken = "message_text_5";
const char* const kMessageNameEmpty = "message_text_5_1";
const char* const kMessageNameBlank = "message_text_5_2";
const char* const kMessageMacrosFailed = "message_text_7";
const char* const kMessageMacrosOverflow = "message_text_16";
const char* const kMessageReset = "message_text_22";
const char* const kMessageCopy = "message_text_26";
const char* const kMessageAdd = "message_text_27";
const char* const kMessageDelete = "message_text_29";
const char* const kMessageReadFailed = "message_text_profile_read";
const char* const kMessageNotAProfile = "message_text_profile_import";
const char* const kMessageOverwrite = "message_text_overwrite";

// The page tabs, pages 1 to 8 in this order.
const std::array<const char*, 8> kPageTabs = {"deng_Op_tab",   "key_Op_tab",       "macro_Op_tab",
                                              "system_Op_tab", "cursor_Op_tab",    "6533_voice_Op_tab",
                                              "magic_Op_tab",  "Virtual7.1_Op_tab"};

QString Text(const char* key)
{
    return CResourceManager::GetInstance().GetText(QString::fromLatin1(key));
}

int Ask(CMainWnd* parent, const char* key)
{
    return ShowMessageBox(parent, QString(), QString::fromLatin1(key), parent->GetDPI(), true);
}

void Tell(CMainWnd* parent, const char* key)
{
    ShowMessageBox(parent, QString(), QString::fromLatin1(key), parent->GetDPI(), false);
}

// A text already filled in from a language text.
int ShowText(CMainWnd* parent, const QString& text, bool withCancel = false)
{
    return ShowMessageBox(parent, QString(), text, parent->GetDPI(), withCancel);
}

QString PickProfileFile(QWidget* parent, bool save)
{
    if (detail::g_profileFilePicker) {
        return detail::g_profileFilePicker(save);
    }
    const QString filter = Text("profile_file_filter") + QStringLiteral(" (*.json *.JSON *.Json)");
    QFileDialog::Options options = QFileDialog::DontConfirmOverwrite; // asked below, in our window
    return save ? QFileDialog::getSaveFileName(parent, Text("profile_export_title"), QString(), filter,
                                               nullptr, options)
                : QFileDialog::getOpenFileName(parent, Text("profile_import_title"), QString(), filter);
}

} // namespace

void BindProfileControl(CCorvaneUSBDevice* device)
{
    if (!device) {
        return;
    }
    auto* page = device->findChild<CDeviceProfileUI*>(QString::fromLatin1(CDeviceProfileUI::kControlName));
    if (!page) {
        return;
    }
    device->SetProfileControl(page);
    const QString folder = device->GetUserDataFolder();
    if (folder.isEmpty()) {
        return;
    }
    QDir().mkpath(folder);
    page->SetDeviceKind(device->GetKind());
    page->SetFolders(folder, device->GetDefaultProfilePath());
    const ProfileOutcome outcome = page->InitProfileList();
    if (!outcome.ok()) {
        trace(QStringLiteral("配置列表: ") + outcome.file);
    }
    page->SelectPageTab(1);
    if (!page->GetCurrentProfileId().isEmpty()) {
        device->SetProfileFileName(page->GetCurrentProfileId());
    }
}

CDeviceProfileUI* CMainWnd::CurrentProfilePage() const
{
    CCorvaneUSBDevice* device = CurrentDevice();
    return device ? qobject_cast<CDeviceProfileUI*>(device->GetProfileControl()) : nullptr;
}

void CMainWnd::TellProfileOutcome(const ProfileOutcome& outcome)
{
    switch (outcome.result) {
    case ProfileResult::Limit:
        Tell(this, kMessageLimit);
        break;
    case ProfileResult::NameTaken:
        Tell(this, kMessageNameTaken);
        break;
    case ProfileResult::NameBlank:
        Tell(this, kMessageNameBlank);
        break;
    case ProfileResult::NotAProfile:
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

bool CMainWnd::DispatchProfileNotify(TNotifyUI& msg)
{
    const QString name = msg.SenderName();
    auto is = [&name](const char* n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    if (msg.sType == QLatin1String(notify::kItemSelect)) {
        if (!is(CDeviceProfileUI::kListName)) {
            return false;
        }
        SetTimer(kTimerProfileApply, 400);
        return true;
    }
    if (msg.sType == QLatin1String(notify::kSelectChanged)) {
        // The profile control marks the page tab; the window shows the page (not consumed here).
        // Only the tab that became selected counts: the one its group unchecked reports too.
        for (size_t i = 0; msg.wParam != 0 && i < kPageTabs.size(); ++i) {
            if (name == QLatin1String(kPageTabs[i])) {
                if (CDeviceProfileUI* page = CurrentProfilePage())
                    page->SelectPageTab(static_cast<int>(i) + 1);
                break;
            }
        }
        return false;
    }
    if (msg.sType != QLatin1String(notify::kClick)) {
        return false;
    }
    CDeviceProfileUI* page = CurrentProfilePage();
    if (is("device_add_btn")) {
        if (page && Ask(this, kMessageAdd) == 1) {
            TellProfileOutcome(page->AddProfile());
        }
    } else if (is("device_sub_btn")) {
        if (page && Ask(this, kMessageDelete) == 1) {
            TellProfileOutcome(page->DeleteProfile());
        }
    } else if (is("device_copy_btn")) {
        if (page && Ask(this, kMessageCopy) == 1) {
            TellProfileOutcome(page->CopyProfile());
        }
    } else if (is("device_export_btn")) {
        if (page) {
            ExportProfile(page);
        }
    } else if (is("device_import_btn")) {
        if (page) {
            ImportProfile(page);
        }
    } else if (is("device_reset_btn")) {
        ResetDevice();
    } else if (is("device_profile_edit_save_btn")) {
        if (page) {
            RenameProfile(page);
        }
    } else if (is("profile_fun_spread_btn")) {
        if (page) {
            page->ShowFunctionPanel(!page->IsFunctionPanelVisible());
        }
    } else {
        return false;
    }
    return true;
}

void CMainWnd::ExportProfile(CDeviceProfileUI* page)
{
    if (page->GetSelectedIndex() < 0) {
        return;
    }
    QString path = PickProfileFile(this, true);
    if (path.isEmpty()) {
        return;
    }
    if (!path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".json");
    }
    if (QFileInfo::exists(path) &&
        ShowText(this, FillText(Text(kMessageOverwrite), QDir::toNativeSeparators(path)), true) != 1) {
        return;
    }
    TellProfileOutcome(page->ExportProfile(path));
}

void CMainWnd::ImportProfile(CDeviceProfileUI* page)
{
    if (page->GetSelectedIndex() < 0) {
        return;
    }
    const QString path = PickProfileFile(this, false);
    if (path.isEmpty()) {
        return;
    }
    TellProfileOutcome(page->ImportProfile(path, JsonFileHelper::GetFileTitle(path)));
}

void CMainWnd::RenameProfile(CDeviceProfileUI* page)
{
    const QString name = page->GetNameEditText();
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
    const int result = device->WriteMacros(device->CollectMacroIndices());
    if (result == -1) {
        Tell(this, kMessageMacrosFailed);
    } else if (result != 0) {
        // The translated text gets the number in place of its "%d"; it is never a format.
        ShowText(this, FillNumber(Text(kMessageMacrosOverflow), result));
        return;
    }
}

void CMainWnd::ApplySelectedProfile()
{
    CCorvaneUSBDevice* device = CurrentDevice();
    CDeviceProfileUI* page = CurrentProfilePage();
    if (!device || !page || page->GetSelectedIndex() < 0) {
        return;
    }
    const ProfileOutcome outcome = page->SelectProfile(page->GetSelectedIndex(), false);
    if (!outcome.ok()) {
        TellProfileOutcome(outcome);
        return;
    }
    LoadSelectedProfile(device);
    DownloadProfileMacros(device);
}

void CMainWnd::LoadSelectedProfile(CCorvaneUSBDevice* device)
{
    auto* page = qobject_cast<CDeviceProfileUI*>(device->GetProfileControl());
    if (!page) {
        return;
    }
    device->SetProfileFileName(page->GetCurrentProfileId());
    device->LoadProfile();
    device->ApplyProfileToPage();
    device->SendLightFrame();
    api_->NoteChanges();
}

void CMainWnd::ResetDevice()
{
    if (Ask(this, kMessageReset) != 1) {
        return;
    }
    QFile::remove(UserDataFolder() + QStringLiteral("color_option_info.config"));
    CCorvaneUSBDevice* device = CurrentDevice();
    CDeviceProfileUI* page = CurrentProfilePage();
    if (!device || !page) {
        return;
    }
    const ProfileOutcome outcome = page->ResetProfile();
    if (!outcome.ok()) {
        TellProfileOutcome(outcome);
        return;
    }
    device->ReloadProfile();
    device->ApplyProfileToPage();
    device->SendLightFrame();
    if (device->GetKind() == 1 || device->GetKind() == 9) {
        DownloadProfileMacros(device);
    }
}

} // namespace orvid
