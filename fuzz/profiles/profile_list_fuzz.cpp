// A device's profile list "ProfileList.ini" as a user, another program or an older version may leave
// it: read, the first profile made when it is unusable, then every operation of the profile page
// over it. Each profile it names that is a plain file name gets a profile file (the shipped mouse
// pad profile, the smallest), so that the operations reach the profiles themselves. No path the
// list gives may leave the device's folder, and a list the program replaced has a selected profile
// with its file.
#include "fuzz/scratch_file.h"
#include "profiles/json_file_helper.h"
#include "profiles/profile_list_file.h"
#include "profiles/profile_manager.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const QString& Folder()
{
    static const QString folder =
        orvid::fuzz::ScratchFolderPath("orvid-profile-list-fuzz");
    return folder;
}

const QString& DefaultProfile()
{
    static const QString path = QStringLiteral(ORVID_FUZZ_DEFAULT_DATA "/MousePad.Json");
    return path;
}

void Clear(const QString& folder)
{
    QDir work(folder);
    for (const QString& name : work.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        work.remove(name);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString& folder = Folder();
    Clear(folder);
    orvid::fuzz::PutFile(folder + QLatin1String(orvid::ProfileListFile::kFileName), reinterpret_cast<const char*>(data), size);

    orvid::ProfileListFile list(folder, DefaultProfile());
    const Json::Value document = list.Read();
    const std::vector<orvid::ProfileListEntry> entries = orvid::ProfileListFile::Entries(document);
    (void)orvid::ProfileListFile::SelectedIndex(document);
    static const QByteArray shipped = [] {
        QFile file(DefaultProfile());
        if (!file.open(QIODevice::ReadOnly)) {
            std::abort(); // the fuzzer runs from the build tree, beside the sources
        }
        return file.readAll();
    }();
    for (std::size_t i = 0; i < entries.size() && i < 4; ++i) {
        const QString path = list.ProfileFilePath(entries[i].uuid);
        if (path.isEmpty()) {
            continue;
        }
        if (!path.startsWith(folder) || path.mid(folder.size()).contains(QLatin1Char('/'))) {
            std::abort(); // a profile file outside the device's folder
        }
        orvid::fuzz::PutFile(path, shipped.constData(), static_cast<std::size_t>(shipped.size()));
    }
    (void)list.SelectedProfileId();

    // Every operation of the page reads the list again and writes it back.
    orvid::ProfileManager manager(folder, DefaultProfile(), 1);
    manager.Load();
    const int count = static_cast<int>(manager.Entries().size());
    const int selected = manager.SelectedIndex();
    manager.Select(count - 1);
    manager.Rename(0, entries.empty() ? QStringLiteral("renamed") : entries.back().name);
    manager.Copy(selected);
    manager.Add();
    manager.Reset(0);
    manager.Delete(manager.SelectedIndex());
    for (int i = 0, n = manager.CountOnDisk(); i < n; ++i) {
        const QString path = manager.CountedProfilePath(i);
        if (!path.isEmpty() && !path.startsWith(folder)) {
            std::abort();
        }
    }

    // A list without a profile the folder can hold is replaced by one whose selected profile has
    // its file.
    bool usable = false;
    for (const orvid::ProfileListEntry& entry : entries) {
        usable = usable || !list.ProfileFilePath(entry.uuid).isEmpty();
    }
    Clear(folder);
    orvid::fuzz::PutFile(folder + QLatin1String(orvid::ProfileListFile::kFileName), reinterpret_cast<const char*>(data), size);
    orvid::ProfileListFile fresh(folder, DefaultProfile());
    if (fresh.EnsureFirstProfile() && !usable) {
        const std::string id = fresh.SelectedProfileId();
        if (id.empty() || !QFile::exists(fresh.ProfileFilePath(id))) {
            std::abort();
        }
    }
    return 0;
}
