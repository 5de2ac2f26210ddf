// "Language.config" as a hand edit or another program may leave it in the program's data folder:
// the languages offered, the one a stored choice selects, and the language file each names.
#include "profiles/json_file_helper.h"
#include "profiles/language_config.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Json::Value config;
    if (!orvid::JsonFileHelper::ParseJsonText(std::string(reinterpret_cast<const char*>(data), size), &config))
        config = Json::Value(); // as the reader answers a file that does not parse
    const std::vector<orvid::LanguageEntry> languages = orvid::LanguagesOf(config);
    // Something is always offered, never more than the limit, and no language file leads out of
    // the skin folder.
    if (languages.empty() || languages.size() > orvid::kMaxLanguages)
        std::abort();
    for (std::size_t i = 0; i < languages.size(); ++i) {
        const QString& file = languages[i].file;
        if (!file.endsWith(QLatin1String(".xml")) || file.contains(QLatin1Char('/')) ||
            file.contains(QLatin1Char('\\')) || file.startsWith(QLatin1Char('.')))
            std::abort();
        // A stored choice selects the first language with its identity.
        const int index = orvid::LanguageIndexOf(languages, languages[i].id);
        if (index < 0 || static_cast<std::size_t>(index) > i || languages[static_cast<std::size_t>(index)].id != languages[i].id)
            std::abort();
    }
    const std::uint32_t stored = size >= 4 ? std::uint32_t(data[0]) | std::uint32_t(data[1]) << 8 |
                                                 std::uint32_t(data[2]) << 16 | std::uint32_t(data[3]) << 24
                                           : 520;
    const int index = orvid::LanguageIndexOf(languages, stored);
    if (index < 0 || static_cast<std::size_t>(index) >= languages.size())
        std::abort();
    return 0;
}
