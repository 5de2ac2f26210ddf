#include "pages/device_profile_ui.h"

#include "platform/ui_language.h"
#include "platform/ui_notify.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <array>

namespace orvid {

namespace {

const std::array<const char*, 8> kPageTabs = {"deng_Op_tab",   "key_Op_tab",       "macro_Op_tab",
                                              "system_Op_tab", "cursor_Op_tab",    "6533_voice_Op_tab",
                                              "magic_Op_tab",  "Virtual7.1_Op_tab"};

struct TabVisibility
{
    int kind;
    const char* hidden[4];
    const char* shown[3];
};

// Page tabs hidden and shown per device kind; tabs not named stay as the layout has them.
const TabVisibility kTabsByKind[] = {
    {1, {"cursor_Op_tab"}, {}},
    {3, {"cursor_Op_tab", "macro_Op_tab", "system_Op_tab", "key_Op_tab"}, {}},
    {4, {"cursor_Op_tab", "macro_Op_tab", "key_Op_tab"}, {}},
    {5, {"cursor_Op_tab", "macro_Op_tab", "system_Op_tab", "key_Op_tab"}, {}},
    {7,
     {"cursor_Op_tab", "macro_Op_tab", "system_Op_tab", "key_Op_tab"},
     {"6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"}},
};

} // namespace

CDeviceProfileUI::~CDeviceProfileUI() = default;

// A control of the device page around this control: the nearest enclosing container that holds
// it, up to the device page itself, so that the tabs of another device's page are never touched
// (a headset's page has no macro tab, the keyboard's beside it has one).
template <typename T> T* FindOnPage(const QWidget* self, const char* name)
{
    const QString wanted = QString::fromLatin1(name);
    for (QWidget* w = self->parentWidget(); w; w = w->parentWidget()) {
        if (T* found = w->findChild<T*>(wanted)) {
            return found;
        }
        if (w->property("cls").toString() == QLatin1String("devicepage")) {
            break;
        }
    }
    return nullptr;
}

QWidget* CDeviceProfileUI::Child(const char* name) const
{
    const QString wanted = QString::fromLatin1(name);
    if (QWidget* found = findChild<QWidget*>(wanted)) {
        return found;
    }
    // Once opened, the menu sits on the device page: its controls (the name field among them) are
    // no longer below this control.
    if (m_menu && m_menu->parentWidget() != this) {
        if (m_menu->objectName() == wanted) {
            return m_menu;
        }
        return m_menu->findChild<QWidget*>(wanted);
    }
    return nullptr;
}

QWidget* CDeviceProfileUI::Menu() const
{
    if (!m_menu) {
        m_menu = Child("profile_menu_layout");
    }
    return m_menu;
}

QComboBox* CDeviceProfileUI::List() const
{
    return qobject_cast<QComboBox*>(Child(kListName));
}

QLineEdit* CDeviceProfileUI::NameEdit() const
{
    return qobject_cast<QLineEdit*>(Child("device_profile_name_edit"));
}

void CDeviceProfileUI::SetFolders(const QString& dataFolder, const QString& defaultProfilePath)
{
    m_profiles = std::make_unique<ProfileManager>(dataFolder, defaultProfilePath, m_kind);
}

void CDeviceProfileUI::FillList(int select, bool notify)
{
    QComboBox* list = List();
    if (!list || !m_profiles) {
        return;
    }
    NotifyBridge::SetMuted(list, true);
    list->clear();
    for (const ProfileListEntry& entry : m_profiles->Entries()) {
        list->addItem(entry.name, entry.name);
        list->setItemData(list->count() - 1, entry.name, Qt::ToolTipRole);
    }
    list->setCurrentIndex(-1);
    NotifyBridge::SetMuted(list, false);
    if (select >= 0 && select < list->count()) {
        NotifyBridge::SetMuted(list, !notify);
        list->setCurrentIndex(select);
        NotifyBridge::SetMuted(list, false);
        ShowProfileName(list->itemText(select));
    }
    const std::string id = m_profiles->SelectedId();
    m_currentId = QString::fromStdString(id);
}

ProfileOutcome CDeviceProfileUI::InitProfileList()
{
    if (!List() || !m_profiles) {
        return {ProfileResult::Nothing, QString(), -1};
    }
    ProfileOutcome outcome = m_profiles->Load();
    FillList(m_profiles->SelectedIndex(), false);
    ShowTabsForKind();
    // Every control is named for assistive tools by the text it shows or its tooltip.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w->accessibleName().isEmpty() && !w->toolTip().isEmpty()) {
            // By the tooltip's language key where it has one, so that the name follows the language.
            const QString key = CResourceManager::ControlToolTipKey(w);
            CResourceManager::SetControlAccessibleName(w, key.isEmpty() ? w->toolTip() : key);
        }
    }
    return outcome;
}

ProfileOutcome CDeviceProfileUI::SelectProfile(int index, bool notify)
{
    if (!List() || !m_profiles) {
        return {ProfileResult::Nothing, QString(), -1};
    }
    ProfileOutcome outcome = m_profiles->Select(index);
    FillList(m_profiles->SelectedIndex(), notify);
    return outcome;
}

int CDeviceProfileUI::GetSelectedIndex() const
{
    const QComboBox* list = List();
    return list ? list->currentIndex() : -1;
}

QString CDeviceProfileUI::GetNameEditText() const
{
    const QLineEdit* edit = NameEdit();
    return edit ? edit->text() : QString();
}

void CDeviceProfileUI::ShowProfileName(const QString& name)
{
    if (QLineEdit* edit = NameEdit()) {
        edit->setText(name);
    }
    if (QComboBox* list = List()) {
        list->setToolTip(name);
    }
}

void CDeviceProfileUI::RevertProfileName()
{
    if (const QComboBox* list = List(); list && list->currentIndex() >= 0) {
        ShowProfileName(list->currentText());
    }
}

ProfileOutcome CDeviceProfileUI::AddProfile()
{
    if (!List() || !m_profiles) {
        return {ProfileResult::Nothing, QString(), -1};
    }
    const ProfileOutcome outcome = m_profiles->Add();
    // The new profile is the stored selection; the list shows it too, and its notification lets the
    // device take it.
    FillList(outcome.ok() ? outcome.index : GetSelectedIndex(), outcome.ok());
    return outcome;
}

ProfileOutcome CDeviceProfileUI::DeleteProfile()
{
    const int selected = GetSelectedIndex();
    if (selected < 0 || !m_profiles) {
        return {ProfileResult::Nothing, QString(), -1};
    }
    const ProfileOutcome outcome = m_profiles->Delete(selected);
    // The device must not go on saving to the removed file: the new current entry is selected and
    // notified, so that the device loads it.
    FillList(outcome.ok() ? outcome.index : selected, outcome.ok());
    return outcome;
}

ProfileOutcome CDeviceProfileUI::CopyProfile()
{
    const int selected = GetSelectedIndex();
    if (selected < 0 || !m_profiles) {
        return {ProfileResult::Nothing, QString(), -1};
    }
    const ProfileOutcome outcome = m_profiles->Copy(selected);
    FillList(selected, false);
    return outcome;
}

ProfileOutcome CDeviceProfileUI::RenameProfile(const QString& name)
{
    return RenameProfileAt(GetSelectedIndex(), name);
}

ProfileOutcome CDeviceProfileUI::RenameProfileAt(int index, const QString& name)
{
    const int selected = GetSelectedIndex();
    if (index < 0 || selected < 0 || !m_profiles) {
        return {ProfileResult::Nothing, QString(), -1};
    }
    const ProfileOutcome outcome = m_profiles->Rename(index, name);
    FillList(selected, false);
    return outcome;
}

ProfileOutcome CDeviceProfileUI::ImportProfile(const QString& path, const QString& title)
{
    const int selected = GetSelectedIndex();
    if (selected < 0 || !m_profiles) {
        return {ProfileResult::Nothing, QString(), -1};
    }
    const ProfileOutcome outcome = m_profiles->Import(path, title);
    FillList(selected, false);
    return outcome;
}

ProfileOutcome CDeviceProfileUI::ExportProfile(const QString& path)
{
    const int selected = GetSelectedIndex();
    if (selected < 0 || !m_profiles) {
        return {ProfileResult::Nothing, QString(), -1};
    }
    return m_profiles->Export(selected, path);
}

ProfileOutcome CDeviceProfileUI::ResetProfile()
{
    const int selected = GetSelectedIndex();
    if (selected < 0 || !m_profiles) {
        return {ProfileResult::Nothing, QString(), -1};
    }
    return m_profiles->Reset(selected);
}

void CDeviceProfileUI::ShowTabsForKind()
{
    for (const TabVisibility& row : kTabsByKind) {
        if (row.kind != m_kind) {
            continue;
        }
        for (const char* name : row.hidden) {
            if (name) {
                if (QWidget* tab = FindOnPage<QWidget>(this, name)) {
                    tab->setVisible(false);
                }
            }
        }
        for (const char* name : row.shown) {
            if (name) {
                if (QWidget* tab = FindOnPage<QWidget>(this, name)) {
                    tab->setVisible(true);
                }
            }
        }
    }
}

void CDeviceProfileUI::SelectPageTab(int page)
{
    // Marking a tab unchecks the others of its group: a tab that reported that change would come
    // back here through the window's dispatch, so the tabs stay silent until all are marked, and a
    // call made while marking changes nothing.
    if (m_markingTabs) {
        return;
    }
    // A device page holds only the tabs of its kind.
    std::array<QAbstractButton*, 8> tabs{};
    std::array<bool, 8> wasMuted{};
    for (size_t i = 0; i < kPageTabs.size(); ++i) {
        tabs[i] = FindOnPage<QAbstractButton>(this, kPageTabs[i]);
    }
    m_markingTabs = true;
    for (size_t i = 0; i < tabs.size(); ++i) {
        if (tabs[i]) {
            wasMuted[i] = NotifyBridge::IsMuted(tabs[i]);
            NotifyBridge::SetMuted(tabs[i], true);
        }
    }
    for (size_t i = 0; i < tabs.size(); ++i) {
        if (tabs[i]) {
            tabs[i]->setChecked(static_cast<int>(i) + 1 == page);
        }
    }
    for (size_t i = 0; i < tabs.size(); ++i) {
        if (tabs[i]) {
            NotifyBridge::SetMuted(tabs[i], wasMuted[i]);
        }
    }
    m_markingTabs = false;
}

void CDeviceProfileUI::ShowFunctionPanel(bool show)
{
    QWidget* panel = Menu();
    if (!panel) {
        return;
    }
    if (!show) {
        panel->hide();
        qApp->removeEventFilter(this);
        return;
    }
    // The name field starts from the name of the profile shown, not from what was typed and left.
    RevertProfileName();
    // The menu opens over the device page, right-aligned under its button, instead of widening the
    // row of page tabs.
    QWidget* page = nullptr;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (w->property("cls").toString() == QLatin1String("devicepage")) {
            page = w;
            break;
        }
    }
    QWidget* anchor = Child("profile_fun_spread_btn");
    if (page && anchor) {
        if (panel->parentWidget() != page) {
            panel->setParent(page);
        }
        panel->adjustSize();
        const QPoint below = anchor->mapTo(page, QPoint(anchor->width(), anchor->height() + 4));
        int y = below.y();
        if (y + panel->height() > page->height()) {
            // No room below the button: the menu opens upwards, over the device picture.
            y = std::max(0, anchor->mapTo(page, QPoint(0, 0)).y() - 4 - panel->height());
        }
        panel->move(std::max(0, below.x() - panel->width()), y);
    }
    panel->show();
    panel->raise();
    // While it is open, Esc and a click anywhere outside it close it (see eventFilter).
    qApp->installEventFilter(this);
}

bool CDeviceProfileUI::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress) {
        return QWidget::eventFilter(watched, event);
    }
    QWidget* panel = m_menu;
    auto* target = qobject_cast<QWidget*>(watched);
    if (!panel || panel->isHidden() || !target || target->window() != panel->window()) {
        return QWidget::eventFilter(watched, event);
    }
    if (type == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            ShowFunctionPanel(false);
            return true;
        }
        return false;
    }
    // A click on the menu is the menu's; its own button opens and closes it. Any other click closes
    // it and goes on to what was clicked.
    QWidget* button = Child("profile_fun_spread_btn");
    const bool onMenu = target == panel || panel->isAncestorOf(target);
    const bool onButton = button && (target == button || button->isAncestorOf(target));
    if (!onMenu && !onButton) {
        ShowFunctionPanel(false);
    }
    return false;
}

bool CDeviceProfileUI::IsFunctionPanelVisible() const
{
    const QWidget* panel = Menu();
    return panel && !panel->isHidden();
}

int CDeviceProfileUI::GetProfileCount()
{
    return m_profiles ? m_profiles->CountOnDisk() : 0;
}

QString CDeviceProfileUI::GetProfileFilePath(int index) const
{
    return m_profiles ? m_profiles->CountedProfilePath(index) : QString();
}

} // namespace orvid
