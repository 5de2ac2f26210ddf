// The program's settings store (the user's configuration folder, an ini file) as another program or
// a hand edit may leave it: the language read at start, then a language chosen in the settings
// window stored and read back.
#include "fuzz/scratch_folder.h"
#include "platform/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdlib>

namespace {

const QString& SettingsFile()
{
    static const QString path = [] {
        setenv("XDG_CONFIG_HOME", orvid::fuzz::ScratchFolder("orvid-settings-fuzz").c_str(), 1);
        const QString name = orvid::platform::settingsFileName();
        QDir().mkpath(QFileInfo(name).absolutePath());
        return name;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString& path = SettingsFile();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    (void)orvid::platform::readLanguageId();
    const std::uint32_t chosen = size > 0 ? 0x400u + data[0] : 0x409u;
    if (orvid::platform::saveLanguageId(chosen) && orvid::platform::readLanguageId() != chosen)
        std::abort(); // a language stored must be the one read back
    return 0;
}
