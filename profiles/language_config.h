// The languages the program offers, from "Language.config" in the program's data folder: for each,
// the identity stored as the user's choice, the language file of the skin, the language's short
// name and the text the settings window lists it under.
//
// The file is read as outside input: an entry is taken only when its identity is a whole number of
// 32 bits and its language file a plain ".xml" file name (a name never leads out of the skin
// folder); other entries are left out with a trace line. When the file gives no usable entry (it
// is missing, not JSON, or holds none), the languages built into the program take its place, the
// first of them the default, and a trace line says why.
#pragma once

#include <json/value.h>

#include <QString>

#include <cstdint>
#include <vector>

namespace orvid {

struct LanguageEntry
{
    std::uint32_t id = 0;
    QString file; // a file name in the skin folder
    QString name; // "cn", "en"
    QString text; // as listed in the settings window
};

// At most this many languages are offered; entries past it are left out.
inline constexpr std::size_t kMaxLanguages = 32;

// The languages of a parsed "Language.config" (see above); never empty.
std::vector<LanguageEntry> LanguagesOf(const Json::Value& config);

// The same, read from the file at `path`.
std::vector<LanguageEntry> ReadLanguages(const QString& path);

// "Language.config" of the program's data folder.
std::vector<LanguageEntry> ReadProgramLanguages();

// The default language of the program's own (Chinese).
LanguageEntry DefaultLanguage();

// The position of the language with identity `id`; 0 (the default) when none has it.
int LanguageIndexOf(const std::vector<LanguageEntry>& languages, std::uint32_t id);

} // namespace orvid
