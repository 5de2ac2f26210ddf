// The palette's file color_option_info.config in the user's data folder, as the palette window
// meets it: read when it opens (an unusable one kept as ".bak" and replaced by the shipped copy),
// then the chosen option colour and a collected colour stored back into the file, and read again.
// What the window read must come back from its own write, and the file it leaves must be usable.
#include "app/windows/color_options.h"
#include "fuzz/scratch_folder.h"
#include "profiles/data_folders.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>

using namespace orvid;

namespace {

const QString& UserFolder()
{
    static const QString folder = [] {
        const std::string& base = orvid::fuzz::ScratchFolder("orvid-palette-fuzz");
        setenv("XDG_DATA_HOME", base.c_str(), 1);
        SetProgramDataFolder(QStringLiteral(ORVID_FUZZ_SOURCE_DIR));
        return UserDataFolder();
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString& folder = UserFolder();
    const QString path = folder + QLatin1String(kColorOptionFileName);
    QFile::remove(path + QStringLiteral(".bak"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    const Json::Value document = ReadUserColorOptions();
    if (document.isNull())
        std::abort(); // the shipped copy takes the place of anything unusable
    const ColorOptions read = ReadColorOptions(document);
    if (read.options.size() != kColorOptionCount)
        std::abort();

    // The window stores its options with the chosen one, and a collected colour in a slot.
    std::vector<std::optional<QRgb>> options = read.options;
    options[3] = 0xFF123456;
    const int chosen = read.selectedOption.value_or(4);
    std::vector<std::optional<CollectedColour>> collected = read.collected;
    collected.resize(10);
    collected[1] = CollectedColour{0xFF654321, true};
    if (!UpdateUserColorOptions([&](Json::Value& doc) { StoreOptionColours(doc, options, chosen); }) ||
        !UpdateUserColorOptions([&](Json::Value& doc) { StoreCollectedColours(doc, collected, 1); }))
        return 0;
    const ColorOptions again = ReadColorOptions(ReadUserColorOptions());
    for (int i = 0; i < kColorOptionCount; ++i) {
        if (read.options[size_t(i)] && i != 3 && again.options[size_t(i)] != read.options[size_t(i)])
            std::abort(); // a colour read must survive the window's write
    }
    return 0;
}
