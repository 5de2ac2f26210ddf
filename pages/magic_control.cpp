/*
 * Drives the voice-changer page's switch and four choice buttons by object name. Each control is
 * found again with findChild on every call, so a control missing from the layout makes that call
 * do nothing. Only the selected choice number is kept in the object; whether the switch is on is
 * read back from the button itself.
 */
#include "pages/magic_control.h"

#include "pages/option_state.h"
#include "platform/ui_language.h"

#include <QAbstractButton>
#include <QLabel>

namespace orvid {

namespace {

const QString kEnable = QStringLiteral("magic_enable_option");
const QString kChoicesLayout = QStringLiteral("magic_option_layout");
const QString kChoicePrefix = QStringLiteral("magic_option_");
const QString kGroup = QStringLiteral("magic_group");
const QString kNotice = QStringLiteral("magic_notice_label");

} // namespace

QAbstractButton* CMagicControlUI::Option(const QString& name)
{
    return findChild<QAbstractButton*>(name);
}

void CMagicControlUI::EnableVoiceChoices(bool on)
{
    if (auto* layout = findChild<QWidget*>(kChoicesLayout)) {
        layout->setEnabled(on);
    }
}

void CMagicControlUI::SetVoiceChangerOn(bool on)
{
    SetOptionSilently(Option(kEnable), on);
    EnableVoiceChoices(on);
}

bool CMagicControlUI::IsVoiceChangerOn()
{
    QAbstractButton* option = Option(kEnable);
    return option && option->isChecked();
}

void CMagicControlUI::SelectVoiceChoice(int n)
{
    // Every choice is cleared first, the earlier selection included, so at most one choice is
    // selected afterwards.
    for (int i = 1; i <= kChoices; ++i) {
        SetOptionSilently(Option(kChoicePrefix + QString::number(i)), false);
    }
    // Numbers outside 0-4 fall to 0: SelectVoiceChoice(5) or SelectVoiceChoice(-1) leaves every
    // choice deselected, and GetSelectedChoice then reports 0.
    m_selected = n >= 0 && n <= kChoices ? n : 0;
    if (m_selected >= 1) {
        SetOptionSilently(Option(kChoicePrefix + QString::number(m_selected)), true);
    }
}

void CMagicControlUI::ShowCarried(bool carried)
{
    if (auto* group = findChild<QWidget*>(kGroup)) {
        group->setEnabled(carried);
    }
}

void CMagicControlUI::SetNotice(const QString& key)
{
    if (auto* label = findChild<QLabel*>(kNotice)) {
        CResourceManager::SetControlText(label, key);
        label->setVisible(!key.isEmpty());
    }
}

} // namespace orvid
