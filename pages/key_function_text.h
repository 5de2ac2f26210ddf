// The text that names what a key does now (the key picture's tooltips): the name the key page
// shows for the assignment, in the language in use.
#pragma once

#include "profiles/profile_records.h"

#include <QString>

#include <vector>

namespace orvid {

// The name of the function the three assignment bytes give a key: a key, modifier, media, system,
// mouse button, DPI, shortcut or gun key by its own name; swing and wheel with their direction and
// count; a fire key with its interval and shots; modifiers with a key as "Left Ctrl + A"; a macro by
// its name in `macroNames`. The text of "com_key_nothing" when the bytes name no function.
QString KeyAssignmentText(const KeyAssignmentBytes& assignment, const std::vector<QString>& macroNames);

} // namespace orvid
