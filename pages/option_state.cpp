/*
 * Changes a checkable button's state with its signals blocked. When unchecking, it lifts both
 * group exclusivity and auto-exclusivity around setChecked, then restores exactly the settings it
 * found; a null button or an unchanged state returns at once.
 */
#include "pages/option_state.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QSignalBlocker>

namespace orvid {

void SetOptionSilently(QAbstractButton* option, bool checked)
{
    if (!option || option->isChecked() == checked) {
        return;
    }
    const QSignalBlocker block(option);
    QButtonGroup* group = option->group();
    const bool groupExclusive = group && group->exclusive();
    const bool autoExclusive = option->autoExclusive();
    if (!checked) {
        if (groupExclusive) {
            group->setExclusive(false);
        }
        option->setAutoExclusive(false);
    }
    option->setChecked(checked);
    if (!checked) {
        option->setAutoExclusive(autoExclusive);
        if (groupExclusive) {
            group->setExclusive(true);
        }
    }
}

} // namespace orvid
