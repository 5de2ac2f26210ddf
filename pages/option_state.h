// Sets an option (a checkable button, perhaps exclusive in its group) without notification: an
// exclusive option is deselected too, which its group alone would not allow.
#pragma once

class QAbstractButton;

namespace orvid {

void SetOptionSilently(QAbstractButton* option, bool checked);

} // namespace orvid
