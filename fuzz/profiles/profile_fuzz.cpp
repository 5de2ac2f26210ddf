// Loads arbitrary bytes as a profile (as an imported profile from another machine would be), as a
// default profile, a light configuration, a custom effect file and a light-name file, and runs
// every reader and writer of the profile data over them.
#include "profiles/basic_profiledata.h"
#include "profiles/json_file_helper.h"
#include "profiles/keyboard_profiledata.h"
#include "profiles/light_name_lists.h"
#include "profiles/mouse_profiledata.h"
#include "profiles/profile_document.h"
#include "profiles/vo6533_profiledata.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

QString WorkFolder()
{
    static const QString folder = [] {
        QString base = QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        std::string pattern = (base + QStringLiteral("/orvid-profile-fuzz.XXXXXX")).toStdString();
        if (!mkdtemp(pattern.data())) {
            std::abort();
        }
        return QString::fromStdString(pattern) + QLatin1Char('/');
    }();
    return folder;
}

void Put(const QString& path, const std::string& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
}

void Common(orvid::CBasicProfiledata& data, const QString& folder)
{
    data.SetDefaultProfilePath(folder + "default.Json");
    data.SetProfilePath(folder + "p.Json");
    data.SetLightConfigPath(folder + "velto_light.config");
    data.LoadProfile(folder + "p.Json");
    data.SetLightInfo(data.GetLightInfo());
    data.SetAudioLightInfo(data.GetAudioLightInfo());
    data.GetLightList();
    data.LoadLightConfig(folder + "velto_light.config");
    data.GetEffectList();
    data.SetKeyList(data.GetKeyList());
    data.LoadOtherProfile(folder + "other.Json");
    data.SetOtherKeyList(data.GetOtherKeyList());
    data.SaveOtherSection(folder + "other.Json");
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
    const std::string text(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    for (const char* name : {"p.Json", "default.Json", "other.Json", "velto_light.config", "fx.light",
                             "default_light.json", "macro.config"}) {
        Put(folder + name, text);
    }

    Json::Value value;
    if (orvid::JsonFileHelper::ParseJsonText(text, &value)) {
        // What the program writes, it must read back, and writing that again gives the same bytes.
        const std::string written = orvid::JsonFileHelper::StyledText(value);
        Json::Value again;
        if (!orvid::JsonFileHelper::ParseJsonText(written, &again) ||
            orvid::JsonFileHelper::StyledText(again) != written) {
            std::abort();
        }
    }
    std::string recovered;
    orvid::RecoverStringMember(text, "profilename", &recovered);

    switch (bytes[0] % 4) {
    case 0: {
        orvid::CKeyboardProfiledata keyboard;
        Common(keyboard, folder);
        keyboard.SetKeyboardSettings(keyboard.GetKeyboardSettings());
        const int group = keyboard.GetCustomLightGroup();
        keyboard.SetCustomLightColors(keyboard.GetCustomLightColors(group, 170), group);
        keyboard.SetCustomLightGroup(group);
        keyboard.Save();
        break;
    }
    case 1: {
        orvid::CMouseProfiledata mouse;
        Common(mouse, folder);
        mouse.SetDpiStages(mouse.GetDpiStages());
        mouse.SetActiveDpiStage(mouse.GetActiveDpiStage());
        mouse.SetMouseSettings(mouse.GetMouseSettings());
        mouse.GetCorrectList();
        mouse.Save();
        break;
    }
    case 2: {
        orvid::CVo6533Profiledata headset;
        Common(headset, folder);
        const orvid::HeadsetSettings settings = headset.GetHeadsetSettings();
        headset.SetHeadsetSettings(settings);
        headset.SetEqValues(settings.eqType, headset.GetEqValues(settings.eqType));
        headset.SetCustomEqValues(settings.customEqSelectIndex,
                                  headset.GetCustomEqValues(settings.customEqSelectIndex));
        headset.SetCustomEqNames(headset.GetCustomEqNames());
        headset.Save();
        break;
    }
    default: {
        orvid::CBasicProfiledata pad;
        Common(pad, folder);
        pad.Save();
        orvid::DeviceLightNameLists lists;
        for (int slot = 0; slot < 4; ++slot) {
            orvid::ReadLightNameLists(slot, folder, folder, &lists);
        }
        break;
    }
    }
    return 0;
}
