// Loads a profile document as the program meets one (a user's profile, an imported profile from
// another machine, a default profile, a light configuration, a custom effect file, a light-name
// file, a profile list) and runs the readers and writers of the profile data over it.
//
// An input is the document's bytes followed by one control byte, so that the seeds are whole
// documents (seeds/: the shipped default files and user profiles as the program writes them):
//   bits 0-1  device kind: 0 keyboard, 1 mouse, 2 headset, 3 mouse pad
//   bit 2     the default profile is the shipped one of that kind, not the document
//   bit 3     there is no profile file: loading seeds it from the default profile
//   bits 4-6  what the document is (one surface an input, so that an input costs a few
//             milliseconds): 0 the profile, loaded, shown and saved; 1 the other profile and the
//             document written and read back; 2 the light configuration, the effect file "fx" and
//             the light-name and macro index files; 3 the device's profile list "ProfileList.ini",
//             with every profile operation over it; 4 a profile to import and export (5-7 as 0-2)
// No profile path may leave the device's folder.
#include "fuzz/scratch_file.h"
#include "profiles/basic_profiledata.h"
#include "profiles/json_file_helper.h"
#include "profiles/keyboard_profiledata.h"
#include "profiles/light_name_lists.h"
#include "profiles/mouse_profiledata.h"
#include "profiles/profile_document.h"
#include "profiles/profile_manager.h"
#include "profiles/vo6533_profiledata.h"

#include <QFile>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

namespace {

QString WorkFolder()
{
    static const QString folder = [] {
        return orvid::fuzz::ScratchFolderPath("orvid-profile-fuzz");
    }();
    return folder;
}

std::string ShippedFile(const char* name)
{
    QFile file(QStringLiteral(ORVID_FUZZ_DEFAULT_DATA "/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly)) {
        std::abort(); // the fuzzer runs from the build tree, beside the sources
    }
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The shipped default profile of each kind, and the shipped light names.
const std::array<std::string, 4>& ShippedDefaults()
{
    static const std::array<std::string, 4> files = {ShippedFile("keyboard.Json"), ShippedFile("mouse.Json"),
                                                     ShippedFile("HD.Json"), ShippedFile("MousePad.Json")};
    return files;
}
const std::string& ShippedLightNames()
{
    static const std::string file = ShippedFile("default_light.json");
    return file;
}

// Member names, all the way down; the writer must keep every one of them.
bool SameNames(const Json::Value& a, const Json::Value& b)
{
    if (a.type() != b.type()) {
        return false;
    }
    if (a.isArray()) {
        for (Json::ArrayIndex i = 0; i < a.size(); ++i) {
            if (!SameNames(a[i], b[i])) {
                return false;
            }
        }
    } else if (a.isObject()) {
        if (a.getMemberNames() != b.getMemberNames()) {
            return false;
        }
        for (const std::string& name : a.getMemberNames()) {
            if (!SameNames(a[name], b[name])) {
                return false;
            }
        }
    }
    return true;
}

void CheckRoundTrip(const std::string& text)
{
    Json::Value value;
    if (!orvid::JsonFileHelper::ParseJsonText(text, &value)) {
        return;
    }
    // What the program writes, it reads back with the same names, and writing that again gives
    // the same bytes.
    const std::string written = orvid::JsonFileHelper::StyledText(value);
    Json::Value again;
    if (!orvid::JsonFileHelper::ParseJsonText(written, &again) || !SameNames(value, again) ||
        orvid::JsonFileHelper::StyledText(again) != written) {
        std::abort();
    }
}

void Common(orvid::CBasicProfiledata& data, const QString& folder, bool profileFile)
{
    data.SetDefaultProfilePath(folder + "default.Json");
    data.SetProfilePath(folder + "p.Json");
    data.SetLightConfigPath(folder + orvid::kLightConfigFileName);
    data.LoadProfile(folder + "p.Json");
    if (!profileFile && !data.LastWriteFailed()) {
        // Loading wrote the profile from the default: reading it again gives the same section.
        orvid::CBasicProfiledata reread;
        reread.SetProfilePath(folder + "p.Json");
        if (reread.LoadProfile(folder + "p.Json") != data.ProfileSection()) {
            std::abort();
        }
    }
    data.GetProfileName();
    data.SetLightInfo(data.GetLightInfo());
    data.SetAudioLightInfo(data.GetAudioLightInfo());
    data.GetLightList();
    data.SetKeyList(data.GetKeyList());
}

void Keyboard(const QString& folder, bool profileFile)
{
    orvid::CKeyboardProfiledata keyboard;
    Common(keyboard, folder, profileFile);
    keyboard.SetKeyboardSettings(keyboard.GetKeyboardSettings());
    const int group = keyboard.GetCustomLightGroup();
    keyboard.SetCustomLightColors(keyboard.GetCustomLightColors(group, 170), group);
    keyboard.SetCustomLightGroup(group);
    (void)keyboard.Save();
}

void Mouse(const QString& folder, bool profileFile)
{
    orvid::CMouseProfiledata mouse;
    Common(mouse, folder, profileFile);
    mouse.SetDpiStages(mouse.GetDpiStages());
    mouse.SetActiveDpiStage(mouse.GetActiveDpiStage());
    mouse.SetMouseSettings(mouse.GetMouseSettings());
    mouse.GetCorrectList();
    (void)mouse.Save();
}

void Headset(const QString& folder, bool profileFile)
{
    orvid::CVo6533Profiledata headset;
    Common(headset, folder, profileFile);
    const orvid::HeadsetSettings settings = headset.GetHeadsetSettings();
    headset.SetHeadsetSettings(settings);
    for (int type : {settings.eqType, 1, 12, orvid::CVo6533Profiledata::kCustomEqType}) {
        headset.SetEqValues(type, headset.GetEqValues(type));
    }
    headset.SetCustomEqValues(settings.customEqSelectIndex,
                              headset.GetCustomEqValues(settings.customEqSelectIndex));
    headset.SetCustomEqNames(headset.GetCustomEqNames());
    (void)headset.Save();
}

void MousePad(const QString& folder, bool profileFile)
{
    orvid::CBasicProfiledata pad;
    Common(pad, folder, profileFile);
    (void)pad.Save();
}

// The other profile (a profile of another device kind beside this one) read, changed and saved.
void OtherProfile(const QString& folder)
{
    orvid::CKeyboardProfiledata data;
    data.SetProfilePath(folder + "p.Json");
    data.LoadOtherProfile(folder + "other.Json");
    data.SetOtherKeyList(data.GetOtherKeyList());
    (void)data.SaveOtherSection(folder + "other.Json");
}

// The light configuration, the effect steps of its selected custom mode and the page's name lists.
void LightFiles(const QString& folder, int kind)
{
    orvid::CBasicProfiledata data;
    data.SetDefaultProfilePath(folder + "default.Json");
    data.SetProfilePath(folder + "p.Json");
    data.SetLightConfigPath(folder + orvid::kLightConfigFileName);
    data.LoadProfile(folder + "p.Json");
    data.LoadLightConfig(folder + orvid::kLightConfigFileName);
    data.GetEffectList();
    // A file about to be changed and written back (a macro index): an unusable one is kept as
    // ".bak" first.
    bool mayWrite = false;
    orvid::ReadJsonForUpdate(orvid::JsonFileHelper(), folder + "macro.config", &mayWrite);
    orvid::DeviceLightNameLists lists;
    orvid::ReadLightNameLists(kind == 0 ? 0 : kind == 1 ? 1 : kind == 2 ? 3 : 2, folder, folder, &lists);
}

// Every operation of the profile page over the list; `import` gives it a profile to import.
void ProfileList(const QString& folder, const std::string& text, int kind, bool import)
{
    // The folder went with the rest of the last input's files.
    const QString profiles = folder + QStringLiteral("profiles/");
    std::error_code error;
    std::filesystem::create_directory(profiles.toStdString(), error);
    if (!import) {
        orvid::fuzz::PutFile(profiles + QStringLiteral("ProfileList.ini"), text);
    }
    orvid::ProfileManager manager(profiles, folder + QStringLiteral("default.Json"), kind == 2 ? 7 : 1);
    manager.Load();
    std::string recovered;
    orvid::RecoverStringMember(text, "profileUUID", &recovered);
    orvid::RecoverStringMember(text, "profilename", &recovered);
    if (import) {
        manager.Import(folder + QStringLiteral("other.Json"), QStringLiteral("imported"));
        const int count = static_cast<int>(manager.Entries().size());
        manager.Export(count - 1, folder + QStringLiteral("exported.json"));
        manager.Import(folder + QStringLiteral("exported.json"), QStringLiteral("again"));
    } else {
        const int count = static_cast<int>(manager.Entries().size());
        manager.Copy(count - 1);
        manager.Rename(0, QString::fromUtf8(recovered.c_str()));
        manager.Reset(count - 1);
        manager.Delete(manager.SelectedIndex());
    }
    for (int i = 0, n = manager.CountOnDisk(); i < n; ++i) {
        const QString path = manager.CountedProfilePath(i);
        if (!path.isEmpty() && !path.startsWith(profiles)) {
            std::abort();
        }
    }
}

// What the last input left in the folder goes, but for the files that stay the same from input to
// input (the shipped default profile and light names): those are written again only when they
// change, so that an input costs the reads and writes of the surface it runs, not the harness's.
class Folder
{
public:
    void Clear()
    {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(WorkFolder().toStdString(), error)) {
            const std::string name = entry.path().filename().string();
            if (m_kept.count(name) == 0) {
                std::filesystem::remove_all(entry.path(), error);
            }
        }
    }
    // A file the code under test only reads.
    void Keep(const char* name, const std::string& bytes)
    {
        std::string& held = m_kept[name];
        if (held != bytes || !std::filesystem::exists(WorkFolder().toStdString() + name)) {
            orvid::fuzz::PutFile(WorkFolder() + QLatin1String(name), bytes);
            held = bytes;
        }
    }
    void Drop(const char* name)
    {
        if (m_kept.erase(name) != 0) {
            std::error_code error;
            std::filesystem::remove(WorkFolder().toStdString() + name, error);
        }
    }

private:
    std::map<std::string, std::string> m_kept;
};

Folder& Work()
{
    static Folder folder;
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const QString folder = WorkFolder();
    Work().Clear();
    const std::uint8_t control = bytes[size - 1];
    const int kind = control & 3;
    const bool shippedDefault = (control & 4) != 0;
    const bool profileFile = (control & 8) == 0;
    const int surface = ((control >> 4) & 7) % 5;
    const std::string text(reinterpret_cast<const char*>(bytes), size - 1);

    // The document in every place the surface reads; the rest of the folder as the program
    // leaves it (the shipped default profile and light names).
    Work().Keep("default.Json", shippedDefault ? ShippedDefaults()[static_cast<std::size_t>(kind)] : text);
    if (surface != 2) {
        Work().Drop("default_light.json");
    }
    switch (surface) {
    case 0:
        if (profileFile) {
            orvid::fuzz::PutFile(folder + "p.Json", text);
        }
        switch (kind) {
        case 0:
            Keyboard(folder, profileFile);
            break;
        case 1:
            Mouse(folder, profileFile);
            break;
        case 2:
            Headset(folder, profileFile);
            break;
        default:
            MousePad(folder, profileFile);
            break;
        }
        break;
    case 1:
        orvid::fuzz::PutFile(folder + "other.Json", text);
        CheckRoundTrip(text);
        OtherProfile(folder);
        break;
    case 2:
        Work().Keep("default_light.json", shippedDefault ? ShippedLightNames() : text);
        for (const char* name : {orvid::kLightConfigFileName, "fx.light", "macro.config", "velto_macro.config"}) {
            orvid::fuzz::PutFile(folder + name, text);
        }
        LightFiles(folder, kind);
        break;
    case 3:
        ProfileList(folder, text, kind, false);
        break;
    default:
        orvid::fuzz::PutFile(folder + "other.Json", text);
        ProfileList(folder, text, kind, true);
        break;
    }
    return 0;
}
