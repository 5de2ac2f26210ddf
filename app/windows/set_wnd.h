// The settings window: the language choice (carried out by the main window) and the update list,
// one item per firmware row with a version, driven by the update-status messages other programs
// send (docs/dbus.md). Closing it, by its buttons or the window menu, closes only this window; it
// stays open while an item downloads or is being written.
#pragma once

#include "app/device_list.h"
#include "app/windows/update_items.h"
#include "platform/message_target.h"
#include "platform/ui_window.h"

#include <vector>

namespace orvid {

class CUpdateInfoListItemUI;

// Update-status codes (wParam of the update-status message).
enum UpdateStatusCode : std::uint32_t
{
    kUpdateStatusFinished = 1,  // the current item was written; its new version is now in use
    kUpdateStatusResult = 2,    // the updater ended: failed unless the last result was good
    kUpdateStatusFailed = 3,    // the current item failed
    kUpdateStatusProgress = 4,  // value: percentage of the current item
    kUpdateStatusSelect = 5,    // value: position of the item that later messages refer to
    kUpdateStatusItemState = 6, // value: the current item's new state (0..8)
    kUpdateStatusNewVersion = 7, // value: the version number offered for the current item
    kUpdateStatusOverall = 8,   // value: what the status area shows (0..4)
};

// The status area's line while no updater companion has spoken since the program started: updates
// are checked by a companion program and none is running (no busy ring).
inline constexpr int kOverallNoUpdater = 5;

class CSetWnd : public WindowImplBase
{
    Q_OBJECT
public:
    static constexpr int kWidth = 630;
    static constexpr int kHeight = 500;

    // `owner`: the main window's handle (0: none), told of a language choice.
    // `updaterRunning`: an updater companion has sent a status since the program started; until
    // one does, the status area says that none is running instead of checking forever.
    CSetWnd(platform::WindowHandle owner, int languageIndex, std::vector<FirmwareUpdateRow> rows,
            QWidget* parent = nullptr, bool updaterRunning = true);

    QString GetWindowClassName() const override { return QStringLiteral("SetWnd"); }
    QString GetSkinFile() override { return QStringLiteral("XML_SETWND"); }
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;
    std::intptr_t HandleCustomMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam,
                                      bool& handled) override;

    // --- what the window shows, for its opener and tests ---
    int LanguageIndex() const { return languageIndex_; }
    int OverallStatus() const { return overallStatus_; }
    const QString& LastCheckDate() const { return lastCheckDate_; }
    const std::vector<UpdateItemInfo>& Items() const { return items_; }
    CUpdateInfoListItemUI* ItemControl(int index) const;
    int CurrentItem() const { return current_; }

private:
    void OnWindowInit();
    void OnClick(const QString& name);
    void OnUpdateStatus(std::uint32_t status, std::intptr_t value);
    void ShowOverallStatus(int status);
    void SetItemState(int index, std::uint32_t state);
    void ShowUpdateButton();
    bool MayClose() const;

    platform::WindowHandle owner_;
    int languageIndex_;
    std::vector<FirmwareUpdateRow> rows_;
    std::vector<UpdateItemInfo> items_;
    std::vector<CUpdateInfoListItemUI*> itemControls_;
    int current_ = -1;
    int overallStatus_ = 0;
    int resultFlag_ = 0;
    QString lastCheckDate_;
};

} // namespace orvid
