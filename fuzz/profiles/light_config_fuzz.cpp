// A device's light configuration "velto_light.config" (its custom lighting modes, each with the
// identity of its effect file) as a user or another program may leave it: read by the profile data
// and by the page's name lists, and the effect steps of each of the first custom modes read from
// their effect files. Every effect file a mode names (a plain file stem) holds the same bytes, so
// that one document reaches both readers (as the seed that holds "LightInfo" and "LEDEffectList").
#include "fuzz/scratch_file.h"
#include "profiles/json_file_helper.h"
#include "profiles/json_values.h"
#include "profiles/basic_profiledata.h"
#include "profiles/light_name_lists.h"

#include <QDir>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const QString& Folder()
{
    static const QString folder =
        orvid::fuzz::ScratchFolderPath("orvid-light-config-fuzz");
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString& folder = Folder();
    const QString shipped = QStringLiteral(ORVID_FUZZ_DEFAULT_DATA "/");
    QDir work(folder);
    for (const QString& name : work.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        work.remove(name);
    }
    const char* bytes = reinterpret_cast<const char*>(data);
    const QString config = folder + QLatin1String(orvid::kLightConfigFileName);
    orvid::fuzz::PutFile(config, bytes, size);
    Json::Value document;
    if (orvid::JsonFileHelper::ParseJsonText(std::string(bytes, size), &document)) {
        const Json::Value& devices = orvid::MemberOf(document, "LightInfo");
        for (Json::ArrayIndex d = 0; devices.isArray() && d < devices.size() && d < 4; ++d) {
            const Json::Value& modes = devices[d];
            for (Json::ArrayIndex m = 0; modes.isArray() && m < modes.size() && m < 8; ++m) {
                const std::string stem = orvid::JsonToText(orvid::MemberOf(modes[m], "Guid"));
                const QString name = QString::fromStdString(stem);
                if (orvid::IsPlainFileStem(name) && name.size() < 100) {
                    orvid::fuzz::PutFile(folder + name + QStringLiteral(".light"), bytes, size);
                }
            }
        }
    }

    // The profile (the shipped mouse pad's, the smallest) only gives the selected mode.
    orvid::CBasicProfiledata profile;
    profile.SetDefaultProfilePath(shipped + QStringLiteral("MousePad.Json"));
    profile.SetProfilePath(folder + QStringLiteral("p.Json"));
    profile.SetLightConfigPath(config);
    profile.LoadProfile(folder + QStringLiteral("p.Json"));
    profile.LoadLightConfig(config);
    (void)profile.GetLightList();
    for (int item = 0; item < 4; ++item) {
        orvid::LightInfo info = profile.GetLightInfo();
        info.selectItem = static_cast<std::uint8_t>(item);
        profile.SetLightInfo(info);
        (void)profile.GetEffectList();
    }
    orvid::DeviceLightNameLists lists;
    for (int slot = 0; slot < 4; ++slot) {
        orvid::ReadLightNameLists(slot, folder, shipped, &lists);
    }
    return 0;
}
