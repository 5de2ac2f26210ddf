// Loads a profile document as the program meets one (a user's profile, an imported profile from
// another machine, a default profile, a light configuration, a custom effect file, a light-name
// file) and runs every reader and writer of the profile data over it.
//
// An input is the document's bytes followed by one control byte, so that the seeds are whole
// documents (seeds/: the shipped default files and user profiles as the program writes them):
//   bits 0-1  device kind: 0 keyboard, 1 mouse, 2 headset, 3 mouse pad
//   bit 2     the default profile is the shipped one of that kind, not the document
//   bit 3     there is no profile file: loading seeds it from the default profile
// The document is also the other profile, the light configuration, the custom effect file "fx"
// and the light-name and macro index files, so that one document can reach every reader. It is
// also a device's profile list "ProfileList.ini" and a profile to import: every profile operation
// runs over it, and no profile path may leave the device's folder.
#include "fuzz/scratch_folder.h"
#include "profiles/basic_profiledata.h"
#include "profiles/json_file_helper.h"
#include "profiles/keyboard_profiledata.h"
#include "profiles/light_name_lists.h"
#include "profiles/mouse_profiledata.h"
#include "profiles/profile_document.h"
#include "profiles/profile_manager.h"
#include "profiles/vo6533_profiledata.h"

#include <QDir>
#include <QFile>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

QString WorkFolder()
{
    static const QString folder = [] {
        return QString::fromStdString(orvid::fuzz::ScratchFolder("orvid-profile-fuzz")) + QLatin1Char('/');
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

void Put(const QString& path, const std::string& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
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
    data.LoadLightConfig(folder + orvid::kLightConfigFileName);
    data.GetEffectList();
    data.SetKeyList(data.GetKeyList());
    data.LoadOtherProfile(folder + "other.Json");
    data.SetOtherKeyList(data.GetOtherKeyList());
    (void)data.SaveOtherSection(folder + "other.Json");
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const QString folder = WorkFolder();
    QDir work(folder);
    for (const QString& name : work.entryList(QDir::Files | QDir::Hidden)) {
        work.remove(name);
    }
    const std::uint8_t control = bytes[size - 1];
    const int kind = control & 3;
    const bool shippedDefault = (control & 4) != 0;
    const bool profileFile = (control & 8) == 0;
    const std::string text(reinterpret_cast<const char*>(bytes), size - 1);

    if (profileFile) {
        Put(folder + "p.Json", text);
    }
    Put(folder + "default.Json", shippedDefault ? ShippedDefaults()[static_cast<std::size_t>(kind)] : text);
    Put(folder + "default_light.json", shippedDefault ? ShippedLightNames() : text);
    for (const char* name :
         {"other.Json", orvid::kLightConfigFileName, "fx.light", "macro.config", "velto_macro.config"}) {
        Put(folder + name, text);
    }

    CheckRoundTrip(text);
    std::string recovered;
    orvid::RecoverStringMember(text, "profilename", &recovered);
    orvid::RecoverStringMember(text, "profileUUID", &recovered);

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
    // A file about to be changed and written back (a macro index, a profile list): an unusable
    // one is kept as ".bak" first.
    bool mayWrite = false;
    orvid::ReadJsonForUpdate(orvid::JsonFileHelper(), folder + "macro.config", &mayWrite);
    orvid::DeviceLightNameLists lists;
    orvid::ReadLightNameLists(kind == 0 ? 0 : kind == 1 ? 1 : kind == 2 ? 3 : 2, folder, folder, &lists);

    const QString profiles = folder + QStringLiteral("profiles/");
    QDir(profiles).removeRecursively();
    QDir().mkpath(profiles);
    Put(profiles + QStringLiteral("ProfileList.ini"), text);
    orvid::ProfileManager manager(profiles, folder + QStringLiteral("default.Json"), kind == 2 ? 7 : 1);
    manager.Load();
    manager.Import(folder + QStringLiteral("other.Json"), QStringLiteral("imported"));
    const int count = static_cast<int>(manager.Entries().size());
    manager.Copy(count - 1);
    manager.Rename(0, QString::fromUtf8(recovered.c_str()));
    manager.Reset(count - 1);
    manager.Export(0, folder + QStringLiteral("exported.json"));
    manager.Delete(manager.SelectedIndex());
    for (int i = 0, n = manager.CountOnDisk(); i < n; ++i) {
        const QString path = manager.CountedProfilePath(i);
        if (!path.isEmpty() && !path.startsWith(profiles)) {
            std::abort();
        }
    }
    return 0;
}
