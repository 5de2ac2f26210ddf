// Feeds arbitrary bytes to the gun files of the mouse: as a file to import and as the user's own
// file found at start. Whatever the bytes are: an import is taken exactly when the bytes read as a
// gun file and then loads as those events, a refused import leaves the user's file as it was, a
// user file that is not a gun file is kept as ".bak" before the shipped copy replaces it, and the
// shooting area built from any guns has the length, offsets and event count its header says.
#include "devices/mouse_shooting_area.h"
#include "fuzz/scratch_file.h"
#include "macros/gun_file.h"
#include "profiles/json_file_helper.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

QString Folder(const char* name)
{
    static const QString root = orvid::fuzz::ScratchFolderPath("orvid-gun-fuzz");
    const QString folder = root + QString::fromLatin1(name) + QLatin1Char('/');
    QDir().mkpath(folder);
    return folder;
}

std::string Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<missing>");
}

void Clear(const QString& folder)
{
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        dir.remove(name);
}

// Each header field against the guns it was built from.
void CheckArea(const std::vector<orvid::MacroEventList>& guns)
{
    const std::vector<std::uint8_t> area = orvid::BuildShootingArea(guns);
    Check(area.size() == orvid::ShootingAreaLength(guns));
    Check(area.size() <= orvid::kShootingAreaLimit);
    Check((area[2] | area[3] << 8) == static_cast<int>(area.size()));
    for (std::size_t g = 0; g < guns.size(); ++g) {
        const std::size_t at = area[16 + 2 * g] | area[17 + 2 * g] << 8;
        Check(at + 4 + 4 * guns[g].size() <= area.size());
        Check((area[at] | area[at + 1] << 8) == static_cast<int>(guns[g].size()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const QString user = Folder("mouse");
    const QString shipped = Folder("shipped");
    Clear(user);
    orvid::GunFileStore store;
    store.SetFolders(user, shipped);
    orvid::GunEvents shippedGun;
    orvid::PutBullet(&shippedGun, 1, orvid::Bullet{1, 2, 3, true, false});
    if (!QFile::exists(shipped + orvid::GunFileName(0)))
        Check(orvid::JsonFileHelper().WriteJsonFile(shipped + orvid::GunFileName(0), orvid::GunDocument(shippedGun)));

    orvid::GunEvents expected;
    const bool valid = orvid::GunEventsFromText(bytes, &expected) == orvid::GunFileError::None;

    // Import into gun 1, whose file holds one saved bullet.
    Check(store.SaveBullet(1, 0, orvid::Bullet{9, 9, 9}).ok);
    const std::string before = Bytes(store.UserPath(1));
    const QString source = Folder("in") + QStringLiteral("in.shoot");
    orvid::fuzz::PutFile(source, bytes);
    const orvid::GunFileResult imported = store.Import(1, source);
    Check(imported.ok == valid);
    if (valid) {
        Check(store.Load(1) == expected);
        Check(Bytes(store.UserPath(1)) == bytes);
    } else {
        Check(!imported.messageKey.isEmpty());
        Check(Bytes(store.UserPath(1)) == before);
    }

    // The same bytes as the user's file of gun 0.
    orvid::fuzz::PutFile(store.UserPath(0), bytes);
    const orvid::GunEvents loaded = store.Load(0);
    Check(loaded == (valid ? expected : shippedGun));
    Check(QFile::exists(store.UserPath(0) + QStringLiteral(".bak")) == !valid);
    if (!valid)
        Check(Bytes(store.UserPath(0) + QStringLiteral(".bak")) == bytes);

    std::vector<orvid::MacroEventList> guns;
    for (int g = 0; g < orvid::kGunCount; ++g) {
        const orvid::GunEvents events = store.Load(g);
        std::size_t present = 0;
        for (const auto& e : events)
            present += e.has_value();
        guns.push_back(orvid::GunDeviceEvents(events));
        Check(guns.back().size() == present);
    }
    CheckArea(guns);
    Clear(user);
    Clear(Folder("in"));
    return 0;
}
