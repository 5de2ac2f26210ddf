// Keyboard use and names for screen readers, for every window built from a layout: each button can
// be reached with Tab (without taking the focus on a click) and pressed with Space or Enter, and a
// button without an accessible name gets its text's language key (its tooltip's when the text is a
// sign such as "✕"), so that the name follows the language in use.
#pragma once

// A text box passes Tab on to the next control instead of typing it. A button whose property
// kNoTabStop is true (a light drawn under a key cap that is itself the stop) is left alone.
class QWidget;

namespace orvid {

inline constexpr char kNoTabStop[] = "noTabStop";

void MakeButtonsKeyboardReachable(QWidget* root);

} // namespace orvid
