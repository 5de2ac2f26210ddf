/*
 * Runs the settings window: a language list whose choice goes to the owner window, and an update
 * list built from firmware rows that an updater program then drives through the registered
 * update-status message. OnUpdateStatus keeps a current item chosen by a select message, and later
 * state, version, progress and result messages apply to it, with SetItemState keeping items_ and
 * the item controls in step. The status area follows overallStatus_, which starts at
 * kOverallNoUpdater when no updater has spoken and turns to 0 on the first status message.
 * WM_CLOSE is refused while MayClose finds an item whose state blocks closing.
 */
#include "app/windows/set_wnd.h"

#include "app/windows/child_window_messages.h"
#include "app/windows/update_list_item.h"
#include "platform/registered_messages.h"
#include "platform/trace.h"
#include "platform/ui_language.h"
#include "platform/ui_notify.h"
#include "profiles/data_folders.h"
#include "profiles/language_config.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QStackedWidget>

namespace orvid {
using namespace platform;

namespace {
// Control names are matched without regard to case, so "CloseBtn" in a skin file still matches
// "closebtn".
bool Is(const QString& name, const char* what)
{
    return name.compare(QLatin1String(what), Qt::CaseInsensitive) == 0;
}

// The status area's text key per overall status 0..4, and the line of kOverallNoUpdater.
const char* const kOverallKeys[] = {"GetUpdateInfoText", "HaveUpdateInfoText", "NoUpdateInfoText", "ISUpdateINGText",
                                    "UpdateIsLastText",  "NoUpdaterText"};
} // namespace

// overallStatus_ starts at 0 (checking, with the busy ring) or at kOverallNoUpdater;
// ShowOverallStatus at the end of OnWindowInit puts it on screen.
CSetWnd::CSetWnd(WindowHandle owner, int languageIndex, std::vector<FirmwareUpdateRow> rows, QWidget* parent,
                 bool updaterRunning)
    : WindowImplBase(parent), owner_(owner), languageIndex_(languageIndex), rows_(std::move(rows)),
      overallStatus_(updaterRunning ? 0 : kOverallNoUpdater)
{
}

void CSetWnd::InitWindow()
{
    // This is the unscaled size; the settings button later resizes by the window's DPI.
    resize(kWidth, kHeight);
}

CUpdateInfoListItemUI* CSetWnd::ItemControl(int index) const
{
    // Out-of-range indexes, including the -1 that current_ holds before any valid select message,
    // give null, which every caller here checks.
    return index >= 0 && index < static_cast<int>(itemControls_.size()) ? itemControls_[size_t(index)] : nullptr;
}

void CSetWnd::OnWindowInit()
{
    // 1. The languages of Language.config, the one in use selected.
    if (auto* combo = FindControl<QComboBox>(QStringLiteral("Language_combox_info"))) {
        // The combo is muted while it is filled and set, so that these changes do not reach Notify
        // as a language choice passed on to the owner.
        NotifyBridge::SetMuted(combo, true);
        combo->clear();
        for (const LanguageEntry& language : ReadProgramLanguages())
            CResourceManager::AddComboItem(combo, language.text);
        // An index outside the list leaves the combo's own selection.
        if (languageIndex_ >= 0 && languageIndex_ < combo->count())
            combo->setCurrentIndex(languageIndex_);
        NotifyBridge::SetMuted(combo, false);
    }
    // 2. The date of the last check.
    lastCheckDate_ = ReadOrWriteLastCheckDate(UserDataFolder() + QStringLiteral("updatetime.config"),
                                              QDate::currentDate());
    // 3. One item per firmware row with a version.
    items_ = MakeUpdateItems(rows_, QDir::tempPath());
    // items_ now holds one entry per row with a nonzero state; one control is made per entry in
    // the same order, so index i names the same item in items_ and itemControls_.
    QWidget* list = FindControl(QStringLiteral("device_update_list_info"));
    for (const UpdateItemInfo& info : items_) {
        auto* item = new CUpdateInfoListItemUI(list, this);
        item->SetLabel(info.typeCode);
        item->SetCurrentVersion(info.currentVersion);
        item->SetNewVersion(info.newVersion);
        item->SetState(info.state);
        // Checkboxes start disabled; an item-state message whose state offers an update enables
        // them.
        item->EnableCheck(false);
        if (list && list->layout())
            list->layout()->addWidget(item);
        itemControls_.push_back(item);
    }
    // The stretch after the last item keeps the items packed at the top of the list.
    if (list && list->layout())
        static_cast<QBoxLayout*>(list->layout())->addStretch(1);
    GetBridge()->Attach(GetRoot());
    ShowUpdateButton();
    ShowOverallStatus(overallStatus_);
}

void CSetWnd::Notify(TNotifyUI& msg)
{
    const QString name = msg.SenderName();
    if (msg.sType == QLatin1String(notify::kWindowInit)) {
        OnWindowInit();
    } else if (msg.sType == QLatin1String(notify::kClick)) {
        OnClick(name);
    } else if (msg.sType == QLatin1String(notify::kSelectChanged) && Is(name, "check_name_select")) {
        ShowUpdateButton();
    } else if (msg.sType == QLatin1String(notify::kItemSelect) && Is(name, "Language_combox_info")) {
        // The combo's new index arrives in wParam; with no owner the choice is only kept for
        // LanguageIndex().
        languageIndex_ = static_cast<int>(msg.wParam);
        if (owner_)
            sendMessage(owner_, WM_LANGUAGE_CHANGED_MSG, static_cast<WParam>(languageIndex_), 0);
    }
}

void CSetWnd::OnClick(const QString& name)
{
    if (Is(name, "closebtn") || Is(name, "laterbtn")) {
        Close(0);
    } else if (Is(name, "minbtn")) {
        HandleMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else if (Is(name, "maxbtn")) {
        HandleMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    } else if (Is(name, "restorebtn")) {
        HandleMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    } else if (Is(name, "set_in_update_wnd_btn")) {
        if (QWidget* hint = FindControl(QStringLiteral("update_tishi_layout")))
            hint->hide();
        // The skin sizes are for 96 DPI; at DPI 144 the window becomes 945 by 750, with the hint
        // area hidden.
        resize(kWidth * GetDPI() / 96, kHeight * GetDPI() / 96);
    } else if (Is(name, "update_fw_and_ap")) {
        if (auto* tabs = FindControl<QStackedWidget>(QStringLiteral("get_update_tab_layout")))
            tabs->setCurrentIndex(1);
    } else if (Is(name, "update_OK_btn")) {
        // Only items offering an update are touched: ticked ones wait for the updater, unticked
        // ones lose their checkbox until a Finished message leaves no ticked item. Example: two
        // items offering an update, only the first ticked, plus one in another state: the first
        // becomes waiting, the second is disabled, the third is unchanged.
        for (size_t i = 0; i < itemControls_.size(); ++i) {
            CUpdateInfoListItemUI* item = itemControls_[i];
            if (!UpdateStateOffersUpdate(item->GetState()))
                continue;
            if (item->IsTicked())
                SetItemState(static_cast<int>(i), kUpdateStateWaiting);
            else
                item->EnableCheck(false);
        }
        // The update button stays disabled until a tick change runs ShowUpdateButton again.
        if (QWidget* update = FindControl(QStringLiteral("update_fw_and_ap")))
            update->setEnabled(false);
        if (auto* tabs = FindControl<QStackedWidget>(QStringLiteral("get_update_tab_layout")))
            tabs->setCurrentIndex(0);
    }
}

void CSetWnd::ShowUpdateButton()
{
    // The update button is shown and enabled only while at least one item is ticked; an empty list
    // hides it.
    bool ticked = false;
    for (CUpdateInfoListItemUI* item : itemControls_)
        ticked = ticked || item->IsTicked();
    if (QWidget* update = FindControl(QStringLiteral("update_fw_and_ap"))) {
        update->setEnabled(ticked);
        update->setVisible(ticked);
    }
}

void CSetWnd::SetItemState(int index, std::uint32_t state)
{
    // Both the control and the items_ entry change, so Items() reports what is shown; an index
    // without a control is ignored.
    if (CUpdateInfoListItemUI* item = ItemControl(index)) {
        item->SetState(state);
        items_[size_t(index)].state = state;
    }
}

void CSetWnd::ShowOverallStatus(int status)
{
    // Codes outside 0..kOverallNoUpdater are dropped without changing overallStatus_.
    if (status < 0 || status > kOverallNoUpdater)
        return;
    overallStatus_ = status;
    // The busy ring shows only while checking (0); the status image shows for 1 to 4.
    if (QWidget* ring = FindControl(QStringLiteral("update_status_ring")))
        ring->setVisible(status == 0);
    if (QWidget* image = FindControl(QStringLiteral("update_status_image")))
        image->setVisible(status != 0 && status != kOverallNoUpdater);
    QWidget* text = FindControl(QStringLiteral("Update_Status_text"));
    if (!text)
        return;
    // kOverallKeys lines up with the status, so index 5 is the no-updater line.
    const QString key = QString::fromLatin1(kOverallKeys[status]);
    if (status != 4) {
        CResourceManager::SetControlText(text, key);
        return;
    }
    // The date follows the text of the language in use: shown as plain text, rebuilt on a switch.
    CResourceManager::SetControlText(text, CResourceManager::GetInstance().GetText(key) + lastCheckDate_);
    // Reaching status 4 also tells the owner to clear its update mark.
    if (owner_)
        sendMessage(owner_, WM_CLEAR_UPDATE_MARK_MSG, 0, 0);
}

bool CSetWnd::MayClose() const
{
    // One item in a state that UpdateStateLetsClose rejects keeps the window open; an empty list
    // lets it close.
    for (CUpdateInfoListItemUI* item : itemControls_) {
        if (!UpdateStateLetsClose(item->GetState()))
            return false;
    }
    return true;
}

void CSetWnd::OnUpdateStatus(std::uint32_t status, std::intptr_t value)
{
    // A companion speaks: the list is its from now on (checking, until it says more).
    if (overallStatus_ == kOverallNoUpdater)
        ShowOverallStatus(0);
    // item belongs to current_ as it was before this message; a select message replaces current_
    // and returns without using it.
    CUpdateInfoListItemUI* item = ItemControl(current_);
    switch (status) {
    case kUpdateStatusSelect:
        // A position outside the list gives -1, so later item messages are ignored until a valid
        // select arrives.
        current_ = value >= 0 && value < static_cast<std::intptr_t>(itemControls_.size()) ? int(value) : -1;
        return;
    case kUpdateStatusItemState:
        // Only states 0..kUpdateStateCount-1 are taken; a new state that offers an update enables
        // the checkbox so the user can tick it.
        if (item && value >= 0 && value < kUpdateStateCount) {
            SetItemState(current_, static_cast<std::uint32_t>(value));
            if (UpdateStateOffersUpdate(item->GetState()))
                item->EnableCheck(true);
        }
        return;
    case kUpdateStatusNewVersion:
        if (item) {
            // Only the low 16 bits are shown, as four hex digits: 0x10203 gives "V0203"; zero or a
            // negative value clears the version.
            const QString version =
                value > 0 ? QStringLiteral("V%1").arg(std::uint32_t(value) & 0xFFFF, 4, 16, QLatin1Char('0')) : QString();
            item->SetNewVersion(version);
            items_[size_t(current_)].newVersion = version;
        }
        return;
    case kUpdateStatusOverall:
        // A message can set statuses 0 to 4 only, never the no-updater line.
        if (value >= 0 && value < kOverallNoUpdater)
            ShowOverallStatus(static_cast<int>(value));
        return;
    default:
        break;
    }
    if (item) {
        if (status == kUpdateStatusFinished) {
            // The offered version becomes the current one in both items_ and the control; the item
            // is done and unticked, and resultFlag_ returns to 0 so a following result message
            // does not mark it failed.
            UpdateItemInfo& info = items_[size_t(current_)];
            info.currentVersion = item->GetNewVersion();
            item->SetCurrentVersion(info.currentVersion);
            info.newVersion.clear();
            item->SetNewVersion(QString());
            SetItemState(current_, kUpdateStateDone);
            item->SetTicked(false);
            resultFlag_ = 0;
            // more means another ticked item is still undone; pending means any item is undone.
            // Only when no ticked item is left are checkboxes re-enabled and the status area set:
            // 1 if items remain undone, 4 if all are done. Example: three items, two ticked: after
            // the first finishes nothing else changes; after the second, the third is undone, so
            // status 1.
            bool more = false;
            bool pending = false;
            for (CUpdateInfoListItemUI* other : itemControls_) {
                more = more || (other->IsTicked() && other->GetState() != kUpdateStateDone);
                pending = pending || other->GetState() != kUpdateStateDone;
            }
            if (!more) {
                for (CUpdateInfoListItemUI* other : itemControls_) {
                    if (other->GetState() != kUpdateStateDone)
                        other->EnableCheck(true);
                }
                ShowOverallStatus(pending ? 1 : 4);
            }
        } else if (status == kUpdateStatusResult) {
            // resultFlag_ is 0 at start and after Finished and -1 after Failed, so a result
            // message after a Failed with no later Finished marks the current item failed.
            if (resultFlag_ != 0 && resultFlag_ != 1)
                SetItemState(current_, kUpdateStateFailed);
        } else if (status == kUpdateStatusFailed) {
            resultFlag_ = -1;
            SetItemState(current_, kUpdateStateFailed);
        } else if (status == kUpdateStatusProgress) {
            item->SetProgress(static_cast<int>(value));
        }
    }
    // Closes the window once no item downloads or is being written.
    if (status >= kUpdateStatusFinished && status <= kUpdateStatusProgress)
        HandleMessage(WM_CLOSE, 0, 0);
}

std::intptr_t CSetWnd::HandleCustomMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam,
                                           bool& handled)
{
    // Messages left unhandled fall through to the base window's handling.
    handled = false;
    // The update-status message carries the code in wParam and its value in lParam.
    if (msg == appMessages().updateStatus) {
        handled = true;
        OnUpdateStatus(static_cast<std::uint32_t>(wParam), lParam);
        return 0;
    }
    // Shared child-window messages are handled before the window's own cases.
    if (HandleChildWindowMessage(*this, msg, wParam, handled))
        return 0;
    switch (msg) {
    // Setting handled while MayClose fails swallows the close; otherwise the base window closes as
    // usual.
    case WM_CLOSE:
        // Refused while an item downloads or is being written.
        handled = !MayClose();
        return 0;
    case WM_LANGUAGE_CHANGED_MSG:
        handled = true;
        // Only status 4 is rebuilt, because its text carries the date as plain text; the other
        // statuses are set by key.
        if (overallStatus_ == 4)
            ShowOverallStatus(4);
        update();
        NeedUpdate();
        return 0;
    default:
        return 0;
    }
}

} // namespace orvid
