// CDeviceProfileUI: the profile control of a device page: the drop-down list of the device's
// profiles with the name edit, the function panel of profile buttons and the row of page tabs.
// It keeps the device's profile list file and profile files (ProfileManager) and shows them; the
// main window's dispatch asks the user, tells the notices and hands a selection to the device.
#pragma once

#include "profiles/profile_manager.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QAbstractButton;
class QComboBox;
class QLineEdit;

namespace orvid {

class CDeviceProfileUI : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char* kControlName = "DeviceProfileItem";
    static constexpr const char* kListName = "device_profile_combo";

    using QWidget::QWidget;
    ~CDeviceProfileUI() override;

    void SetDeviceKind(int kind) { m_kind = kind; }
    int GetDeviceKind() const { return m_kind; }
    void SetFolders(const QString& dataFolder, const QString& defaultProfilePath);

    // Reads or makes the list file, fills the list, selects the stored profile (the first one when
    // the stored selection names none) and shows the page tabs of the device kind.
    ProfileOutcome InitProfileList();
    // Selects entry `index`, stores it as the selection and takes its identity as the current one;
    // the list notifies its selection only when `notify` is set.
    ProfileOutcome SelectProfile(int index, bool notify);
    int GetSelectedIndex() const;
    QString GetCurrentProfileId() const { return m_currentId; }
    QString GetNameEditText() const;
    void ShowProfileName(const QString& name);
    void RevertProfileName();

    // Each operation works on the selected entry and shows the list as stored afterwards.
    ProfileOutcome AddProfile();    // the new profile is selected (notified)
    ProfileOutcome DeleteProfile(); // the next current entry is selected (notified)
    ProfileOutcome CopyProfile();
    ProfileOutcome RenameProfile(const QString& name);
    // Renames entry `index` (not necessarily the selected one); the selection stays.
    ProfileOutcome RenameProfileAt(int index, const QString& name);
    ProfileOutcome ImportProfile(const QString& path, const QString& title);
    ProfileOutcome ExportProfile(const QString& path);
    ProfileOutcome ResetProfile();

    // Page tabs 1..8 ("deng_Op_tab" … "Virtual7.1_Op_tab", those the page has); any other number
    // unselects all.
    void SelectPageTab(int page);
    // The profile menu ("profile_menu_layout") opens over the device page, its name field showing
    // the current profile's name; Esc or a click outside it closes it.
    void ShowFunctionPanel(bool show);
    bool IsFunctionPanelVisible() const;

    int GetProfileCount();
    QString GetProfileFilePath(int index) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* List() const;
    QLineEdit* NameEdit() const;
    QWidget* Child(const char* name) const;
    QWidget* Menu() const;
    void FillList(int select, bool notify);
    void ShowTabsForKind();

    int m_kind = 0;
    bool m_markingTabs = false; // SelectPageTab is marking the page tabs
    mutable QPointer<QWidget> m_menu; // "profile_menu_layout", which opens over the device page
    QString m_currentId;
    std::unique_ptr<ProfileManager> m_profiles;
};

} // namespace orvid
