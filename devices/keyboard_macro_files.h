// What the keyboard needs of the macro files of its data folder: how many macros the list
// "macro.config" holds, and the events of macro number i (its "Guid" + ".mac") in the keyboard's
// 4-byte form.
#pragma once

#include "devices/keyboard_macro_area.h"

#include <json/value.h>

#include <QString>

#include <optional>

namespace orvid {

// The macro list of a data folder (ends with a separator); null when it is missing or unusable.
Json::Value ReadMacroList(const QString& dataFolder);

// Number of entries of "MacroInfo"; 0 when the list is null or has none.
int MacroCountOf(const Json::Value& macroList);

// The events of macro `number` of the list, in file order; nullopt when the list has no such entry
// or its "Guid" names no file of the folder. A macro file that is missing or has no "Events" gives
// an empty list.
std::optional<MacroEventList> ReadMacroEvents(const QString& dataFolder, const Json::Value& macroList,
                                              int number);

// The "Events" of a macro file in the keyboard's form; members of another type read as 0 or "".
MacroEventList EncodeMacroEvents(const Json::Value& macroFile);

} // namespace orvid
