// The small files of the child windows, as a user or another program may leave them: the colour
// collection file color_option_info.config (read, then each option and slot stored back and read
// again), updatetime.config (the last check date) and main.ini (one value written, read back).
#include "app/windows/color_options.h"
#include "fuzz/scratch_folder.h"
#include "app/windows/update_items.h"
#include "profiles/json_file_helper.h"
#include "profiles/profile_ini.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace orvid;

namespace {
QString Scratch()
{
    static const QString dir = [] {
        return QString::fromStdString(orvid::fuzz::ScratchFolder("orvid-dialogs-fuzz"));
    }();
    return dir;
}

void Write(const QString& path, const std::uint8_t* data, std::size_t size)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Json::Value document;
    if (JsonFileHelper::ParseJsonText(text, &document)) {
        const ColorOptions read = ReadColorOptions(document);
        if (read.options.size() != kColorOptionCount)
            std::abort();
        std::vector<std::optional<CollectedColour>> collected = read.collected;
        collected.resize(10);
        StoreOptionColours(document, read.options, read.selectedOption.value_or(4));
        StoreCollectedColours(document, collected, read.selectedCollected.value_or(0));
        const ColorOptions again = ReadColorOptions(document);
        for (int i = 0; i < kColorOptionCount; ++i) {
            if (read.options[size_t(i)] && again.options[size_t(i)] != read.options[size_t(i)])
                std::abort(); // a colour read must survive its own write
        }
    }
    for (const std::string& colour : {text, text.substr(0, 8)})
        (void)ParseArgbText(colour);

    const QString dates = Scratch() + QStringLiteral("/updatetime.config");
    Write(dates, data, size);
    QFile::remove(dates + QStringLiteral(".bak"));
    (void)ReadOrWriteLastCheckDate(dates, QDate(2024, 3, 7));

    const QString ini = Scratch() + QStringLiteral("/main.ini");
    Write(ini, data, size);
    if (WriteProfileString(ini, QStringLiteral("SKINIMAGE"), QStringLiteral("IMAGE"), QStringLiteral("a.png")) &&
        ReadProfileString(ini, QStringLiteral("SKINIMAGE"), QStringLiteral("IMAGE")) != QLatin1String("a.png"))
        std::abort();
    return 0;
}
