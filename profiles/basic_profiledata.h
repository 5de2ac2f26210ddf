// CBasicProfiledata: the in-memory profile of one device.
//
// A profile file is a JSON object {"Device": [section, …], "profilename": …, "profileUUID": …}.
// The device loads its section ("Device"[device index]) from the active profile, reads the records
// it needs, changes them with the setters (memory only) and stores the section with `Save`. Reads
// tolerate members of any type: a member that does not convert reads as missing (0, false, empty).
#pragma once

#include "profiles/json_file_helper.h"
#include "profiles/profile_records.h"

#include <json/value.h>

#include <QString>

#include <vector>

namespace orvid {

class CBasicProfiledata
{
public:
    // Device indices beyond this are refused; every device kind uses index 0.
    static constexpr int kMaxDeviceIndex = 15;

    CBasicProfiledata() = default;
    virtual ~CBasicProfiledata() = default;
    CBasicProfiledata(const CBasicProfiledata&) = default;
    CBasicProfiledata& operator=(const CBasicProfiledata&) = default;

    // Paths. The profile path and the default profile path ignore an empty argument.
    void SetProfilePath(const QString& path);
    QString GetProfilePath() const { return m_profilePath; }
    void SetDefaultProfilePath(const QString& path);
    QString GetDefaultProfilePath() const { return m_defaultProfilePath; }
    void SetLightConfigPath(const QString& path) { m_lightConfigPath = path; }
    QString GetLightConfigPath() const { return m_lightConfigPath; }
    void SetDeviceIndex(int index);
    int GetDeviceIndex() const { return static_cast<int>(m_deviceIndex); }

    // The display name stored in the profile file ("profilename"); "" when it has none.
    QString GetProfileName() const;

    // Loads the section of the profile file at `path`. When the file has no usable section, the
    // section is taken from the default profile and the file is written with it (a file that could
    // not be used is kept beside as ".bak" first). Returns a copy of the section.
    Json::Value LoadProfile(const QString& path);
    // The same into the other section, used to edit a profile that is not the active one.
    Json::Value LoadOtherProfile(const QString& path);

    // Stores the profile section into the profile file; false when the file could not be written
    // (the section in memory keeps the changes). Every save reports its result: a save the user
    // started shows the message of ShowSaveFailed (platform/ui_message_box.h) when it failed.
    [[nodiscard]] virtual bool Save();
    // Stores `section` as the file's "Device"[device index]; the file's other members are kept.
    [[nodiscard]] virtual bool SaveSection(const Json::Value& section, const QString& path);
    [[nodiscard]] virtual bool SaveOtherSection(const QString& path);
    // The whole file becomes `document`.
    [[nodiscard]] virtual bool WriteDocument(const Json::Value& document, const QString& path);

    // Whether the last file write of this object failed, and why; the pages show it to the user.
    bool LastWriteFailed() const { return m_lastWriteFailed; }
    QString LastWriteError() const { return m_lastWriteError; }

    LightInfo GetLightInfo();
    void SetLightInfo(const LightInfo& info);
    AudioLightInfo GetAudioLightInfo();
    void SetAudioLightInfo(const AudioLightInfo& info);
    std::vector<LightListEntry> GetLightList();

    Json::Value LoadLightConfig(const QString& path);
    // The effect steps of the custom mode named by the current light record's select item. The
    // effect file is the light configuration's stem + ".light" in the light configuration's folder.
    std::vector<LedEffect> GetEffectList();

    std::vector<KeyListEntry> GetKeyList();
    void SetKeyList(const std::vector<KeyListEntry>& list);
    std::vector<KeyListEntry> GetOtherKeyList();
    void SetOtherKeyList(const std::vector<KeyListEntry>& list);

    // Copies of the sections, for callers that must look at the raw members.
    const Json::Value& ProfileSection() const { return m_profileSection; }
    const Json::Value& OtherSection() const { return m_otherSection; }

protected:
    Json::Value& Section() { return m_profileSection; }
    const LightInfo& CurrentLightInfo() const { return m_lightInfo; }

private:
    Json::Value LoadInto(const QString& path, Json::Value* section);
    // This device's section of the default profile; null when it has none.
    Json::Value DefaultSection() const;
    bool RecordWrite(bool ok, const QString& error);

    QString m_profilePath;
    QString m_defaultProfilePath;
    LightInfo m_lightInfo;
    AudioLightInfo m_audioLightInfo;
    std::vector<LightListEntry> m_lightList;
    Json::Value m_profileSection;
    JsonFileHelper m_json;
    Json::Value m_otherSection;
    QString m_lightConfigPath;
    std::vector<LedEffect> m_effectList;
    Json::Value m_lightConfig;
    std::vector<KeyListEntry> m_keyList;
    std::vector<KeyListEntry> m_otherKeyList;
    Json::ArrayIndex m_deviceIndex = 0;
    bool m_lastWriteFailed = false;
    QString m_lastWriteError;
};

// Reads "KeyList" of a section; shared by the active and the other section. An entry whose
// assignments are absent or not 24-bit numbers takes the key's factory assignment, from the entry or
// else from the same position of `defaults` (the shipped profile's section).
std::vector<KeyListEntry> ReadKeyList(Json::Value& section,
                                      const Json::Value& defaults = Json::Value::nullSingleton());
void WriteKeyList(Json::Value& section, const std::vector<KeyListEntry>& list);

// Whether a stem read from a file names a file inside its folder: not empty, no path separator,
// no "..".
bool IsPlainFileStem(const QString& stem);

} // namespace orvid
