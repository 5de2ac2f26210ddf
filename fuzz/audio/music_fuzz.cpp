// Reads arbitrary bytes as the user's AudioFile.json (a file any program may have written) and runs
// the music style reading, writing and saving over it; also hands the bytes to the spectrum and the
// music light as a captured packet and as received blocks.
#include "devices/corvane_usb_device.h"
#include "fuzz/scratch_folder.h"
#include "input_audio/music_light.h"
#include "input_audio/music_style.h"
#include "platform/audio_spectrum.h"
#include "profiles/data_folders.h"
#include "profiles/json_file_helper.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

QString WorkFolder()
{
    static const QString folder = [] {
        const QString dir = QString::fromStdString(orvid::fuzz::ScratchFolder("orvid-music-fuzz"));
        QDir(dir).mkpath(QStringLiteral("DefaultData"));
        QDir(dir).mkpath(QStringLiteral("data"));
        qputenv("XDG_DATA_HOME", (dir + QStringLiteral("/data")).toUtf8());
        // The application's runtime folder too, which Qt would otherwise make in the temporary folder.
        QDir(dir).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(dir + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", (dir + QStringLiteral("/runtime")).toUtf8());
        orvid::SetProgramDataFolder(dir);
        return dir + QLatin1Char('/');
    }();
    return folder;
}

class Sink : public orvid::CCorvaneUSBDevice
{
public:
    std::int64_t sum = 0;
    void FeedSpectrum(const int32_t* values, int count) override
    {
        for (int i = 0; i < count; ++i)
            sum += values[i];
    }
    void FeedLevels(const int32_t* values, int count) override
    {
        for (int i = 0; i < count; ++i)
            sum += values[i];
    }
};

QApplication& App()
{
    static int argc = 1;
    static char name[] = "music_fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    WorkFolder();
    static QApplication app(argc, argv);
    return app;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    App();
    const QString folder = WorkFolder();
    const QString user = orvid::UserDataFolder() + QStringLiteral("AudioFile.json");
    QDir(orvid::UserDataFolder()).removeRecursively();
    QFile::remove(folder + QStringLiteral("DefaultData/AudioFile.json"));
    {
        QFile f(size % 2 ? user : folder + QStringLiteral("DefaultData/AudioFile.json"));
        QDir().mkpath(QFileInfo(f).absolutePath());
        if (f.open(QIODevice::WriteOnly))
            f.write(reinterpret_cast<const char*>(bytes), static_cast<qint64>(size));
    }

    orvid::AudioStyleStore store;
    store.Load();
    orvid::MusicStyleRecord record = store.ReadRecord();
    // What is written reads back the same.
    store.WriteRecord(record);
    if (!(orvid::ReadMusicStyle(store.Document()) == record))
        std::abort();
    store.Save();
    store.Reset();

    // The same bytes as a captured packet and as received blocks.
    static orvid::platform::SpectrumTransform transform;
    std::array<std::int32_t, 500> block{};
    transform.AddPacket(bytes, size / 2);
    transform.Compute(block);
    for (std::int32_t v : block) {
        if (v < 0 || v > 8192)
            std::abort();
    }
    static orvid::CMusicLight light;
    static Sink* keyboard = new Sink;
    static Sink* mouse = new Sink;
    orvid::CMusicLight::Spectrum received{};
    std::memcpy(received.data(), bytes, std::min(size, sizeof received));
    std::vector<int> kinds;
    for (std::size_t i = 0; i < std::min<std::size_t>(size, 12); ++i)
        kinds.push_back(bytes[i] % 10);
    light.OnSpectrum(received, kinds, keyboard, mouse);
    orvid::CMusicLight::ScreenColours colours{};
    std::memcpy(colours.data(), bytes, std::min(size, sizeof colours));
    light.OnScreenColours(colours, keyboard);
    return 0;
}
