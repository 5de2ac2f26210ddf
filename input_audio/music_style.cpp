/*
 * Maps the music style record to and from the "Device" value of AudioFile.json, and keeps the
 * store's document, record and path in step. Load and Reset replace the document from a file and
 * reread the record. WriteRecord changes only memory; Save merges the document back into the
 * user's file.
 */
#include "input_audio/music_style.h"

#include "profiles/data_folders.h"
#include "profiles/json_file_helper.h"
#include "profiles/json_values.h"
#include "profiles/profile_document.h"

#include <limits>

namespace orvid {

namespace {

// Indexed by group 0-3 for DefaultGroupName.
const char* const kGroupNames[MusicStyleRecord::kGroups] = {"第一组", "第二组", "第三组", "第四组"};

// The low byte of a stored number, as the device records keep it; a value that is not a whole
// number of 64 bits reads as 0.
std::uint8_t low8(const Json::Value& v)
{
    const std::int64_t n = StoredInt(v, std::numeric_limits<std::int64_t>::min(),
                                     std::numeric_limits<std::int64_t>::max(), 0, "AudioFile.json");
    // Example: a stored 300 gives 300 & 0xFF = 44, and a stored -1 gives 255.
    return static_cast<std::uint8_t>(n & 0xFF);
}

std::string member(const char* prefix, int n)
{
    return std::string(prefix) + std::to_string(n);
}

} // namespace

QString DefaultGroupName(int group)
{
    return group >= 0 && group < MusicStyleRecord::kGroups ? QString::fromUtf8(kGroupNames[group])
                                                           : QString();
}

MusicStyleRecord ReadMusicStyle(const Json::Value& device)
{
    MusicStyleRecord r;
    if (!device.isObject())
        return r;
    const Json::Value& info = device["AudioLightInfo"];
    if (!info.isObject())
        return r;
    r.selectedGroup = low8(info["nAudioStyle"]);
    for (int g = 0; g < MusicStyleRecord::kGroups; ++g) {
        // Names are numbered from 1 and colours from 0, so group 0 reads nStyleName1 and nStyleR0.
        const Json::Value& name = info[member("nStyleName", g + 1)];
        r.names[g] = name.isString() ? JsonFileHelper::Utf8ToWide(name.asString()) : QString();
        r.colours[g] = {low8(info[member("nStyleR", g)]), low8(info[member("nStyleG", g)]),
                        low8(info[member("nStyleB", g)])};
    }
    return r;
}

void WriteMusicStyle(Json::Value& device, const MusicStyleRecord& record)
{
    // A fresh object replaces the old AudioLightInfo, so members the record does not hold are
    // dropped.
    Json::Value info(Json::objectValue);
    info["nAudioStyle"] = record.selectedGroup;
    for (int g = 0; g < MusicStyleRecord::kGroups; ++g) {
        info[member("nStyleName", g + 1)] = JsonFileHelper::WideToUtf8(record.names[g]);
        info[member("nStyleR", g)] = record.colours[g][0];
        info[member("nStyleG", g)] = record.colours[g][1];
        info[member("nStyleB", g)] = record.colours[g][2];
    }
    if (!device.isObject())
        device = Json::Value(Json::objectValue);
    device["AudioLightInfo"] = info;
}

void AudioStyleStore::Load()
{
    path_ = UserDataFolder() + QString::fromLatin1(kFileName);
    const Json::Value file = ReadOrSeedUserFile(QString::fromLatin1(kFileName));
    // A file that is not an object leaves a null document, which reads as the all-zero record.
    document_ = file.isObject() ? file["Device"] : Json::Value();
    ReadRecord();
}

MusicStyleRecord AudioStyleStore::ReadRecord()
{
    record_ = ReadMusicStyle(document_);
    return record_;
}

void AudioStyleStore::WriteRecord(const MusicStyleRecord& record)
{
    record_ = record;
    WriteMusicStyle(document_, record);
}

bool AudioStyleStore::Save() const
{
    if (path_.isEmpty())
        return false;
    const JsonFileHelper json;
    bool mayWrite = true;
    Json::Value file = ReadJsonForUpdate(json, path_, &mayWrite);
    // When mayWrite comes back false, nothing is written and Save reports false.
    if (!mayWrite)
        return false;
    if (!file.isObject())
        file = Json::Value(Json::objectValue);
    // Only "Device" is replaced; the other members of the file are written back as they were read.
    file["Device"] = document_;
    return json.WriteJsonFile(path_, file);
}

bool AudioStyleStore::Reset()
{
    const JsonFileHelper json;
    const Json::Value defaults = json.ReadJsonFile(DefaultDataFolder() + QString::fromLatin1(kFileName));
    // Checked before the user's file is touched, so a missing default changes nothing.
    if (defaults.isNull())
        return false;
    // Lets Reset work before Load has set the path.
    if (path_.isEmpty())
        path_ = UserDataFolder() + QString::fromLatin1(kFileName);
    bool mayWrite = true;
    // The value read is dropped; the call is made only for its mayWrite answer.
    ReadJsonForUpdate(json, path_, &mayWrite);
    if (!mayWrite || !json.WriteJsonFile(path_, defaults))
        return false;
    document_ = defaults.isObject() ? defaults["Device"] : Json::Value();
    ReadRecord();
    return true;
}

} // namespace orvid
