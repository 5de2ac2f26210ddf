/*
 * Builds the list of offered languages from a parsed JSON config, keeping an entry only when its
 * identity, file name and two texts pass the checks here. When nothing passes, the two built-in
 * languages are used instead. ReadProgramLanguages and ReadLanguages only supply the file,
 * LanguagesOf does the filtering, and LanguageIndexOf maps a stored identity back to a position in
 * the resulting list.
 */
#include "profiles/language_config.h"

#include "platform/trace.h"
#include "profiles/data_folders.h"
#include "profiles/json_file_helper.h"
#include "profiles/json_values.h"

#include <limits>

namespace orvid {

namespace {

// The program's own languages, as it ships them; the first is the default.
struct BuiltInLanguage
{
    std::uint32_t id;
    const char* file;
    const char* name;
    const char* text; // UTF-8
};
// Order matters: DefaultLanguage takes the first entry.
constexpr BuiltInLanguage kBuiltInLanguages[] = {
    {2052, "lan_cn.xml", "cn", "简体中文"},
    {1033, "lan_en.xml", "en", "English"},
};

// Longest language file name, short name and listed text taken from the file.
constexpr int kMaxNameLength = 64;

// Any non-string member gives an empty string, which IsLanguageFileName then refuses but
// IsPlainText accepts.
QString TextMember(const Json::Value& entry, const char* member)
{
    const Json::Value& value = MemberOf(entry, member);
    if (!value.isString()) {
        return QString();
    }
    return JsonFileHelper::Utf8ToWide(value.asString());
}

// Lengths count UTF-16 units. "lan_en.xml" passes; ".xml" fails the size check, "../x.xml" the
// separator check and ".a.xml" the leading-dot check.
bool IsLanguageFileName(const QString& name)
{
    return name.size() <= kMaxNameLength && name.endsWith(QLatin1String(".xml")) && name.size() > 4 &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.startsWith(QLatin1Char('.'));
}

bool IsPlainText(const QString& text)
{
    if (text.size() > kMaxNameLength) {
        return false;
    }
    // Each UTF-16 unit is checked alone, so both halves of a surrogate pair report
    // Other_Surrogate, and any character outside the Basic Multilingual Plane makes the text fail.
    for (const QChar c : text) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Other_Surrogate ||
            category == QChar::Other_NotAssigned || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph) {
            return false;
        }
    }
    return true;
}

std::vector<LanguageEntry> BuiltIn()
{
    std::vector<LanguageEntry> languages;
    // The file and short name are taken as Latin-1 and the listed text as UTF-8.
    for (const BuiltInLanguage& language : kBuiltInLanguages) {
        languages.push_back(LanguageEntry{language.id, QString::fromLatin1(language.file),
                                          QString::fromLatin1(language.name), QString::fromUtf8(language.text)});
    }
    return languages;
}

} // namespace

std::vector<LanguageEntry> LanguagesOf(const Json::Value& config)
{
    std::vector<LanguageEntry> languages;
    const Json::Value& list = MemberOf(config, "Language");
    // list.isArray() sits in the loop condition, so a missing or non-array "Language" runs no pass
    // and ends in the built-in list.
    for (Json::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i) {
        // Checked before the next entry is read, so the trace appears only when a 33rd entry
        // exists.
        if (languages.size() == kMaxLanguages) {
            platform::tracef("Language.config: languages past the first %zu left out\n", kMaxLanguages);
            break;
        }
        const Json::Value& entry = list[i];
        // The identity must fall in 0..4294967295, so the cast on the keep path cannot wrap.
        const std::optional<std::int64_t> id =
            CheckedInt(MemberOf(entry, "Language_ID"), 0, std::numeric_limits<std::uint32_t>::max(), "Language_ID");
        LanguageEntry language;
        language.file = TextMember(entry, "Language_file");
        language.name = TextMember(entry, "Language_name");
        language.text = TextMember(entry, "Language_text");
        if (!entry.isObject() || !id || !IsLanguageFileName(language.file) || !IsPlainText(language.name) ||
            !IsPlainText(language.text)) {
            // The trace names the entry by its position in the file's array, not by its identity.
            platform::tracef("Language.config: language %u left out (no identity, language file or texts to use)\n",
                             static_cast<unsigned>(i));
            continue;
        }
        language.id = static_cast<std::uint32_t>(*id);
        languages.push_back(std::move(language));
    }
    if (languages.empty()) {
        platform::tracef("Language.config holds no usable language: the program's own languages are offered\n");
        return BuiltIn();
    }
    return languages;
}

LanguageEntry DefaultLanguage()
{
    // Builds the whole built-in list on every call.
    return BuiltIn().front();
}

std::vector<LanguageEntry> ReadLanguages(const QString& path)
{
    return LanguagesOf(JsonFileHelper().ReadJsonFile(path));
}

std::vector<LanguageEntry> ReadProgramLanguages()
{
    return ReadLanguages(DefaultDataFolder() + QStringLiteral("Language.config"));
}

// With duplicate identities, the first match wins. An empty list also gives 0, but LanguagesOf
// never produces one.
int LanguageIndexOf(const std::vector<LanguageEntry>& languages, std::uint32_t id)
{
    for (std::size_t i = 0; i < languages.size(); ++i) {
        if (languages[i].id == id) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

} // namespace orvid
