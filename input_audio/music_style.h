#pragma once
// The music styles of the music style window: four named colour groups and the selected group,
// kept in AudioFile.json under "Device"."AudioLightInfo":
//   "nAudioStyle" (selected group), "nStyleName1" ... "nStyleName4" (names, UTF-8),
//   "nStyleR0", "nStyleG0", "nStyleB0" ... "nStyleR3", "nStyleG3", "nStyleB3" (colours).
// Integers are taken at their low 8 bits.

#include <json/value.h>

#include <QString>

#include <array>
#include <cstdint>

namespace orvid {

struct MusicStyleRecord
{
    static constexpr int kGroups = 4;
    std::uint8_t selectedGroup = 0;
    std::array<QString, kGroups> names;
    std::array<std::array<std::uint8_t, 3>, kGroups> colours{}; // red, green, blue per group

    bool operator==(const MusicStyleRecord&) const = default;
};

/// The record of a "Device" value: all zero with empty names when it or its "AudioLightInfo" is
/// null (or not an object).
MusicStyleRecord ReadMusicStyle(const Json::Value& device);
/// Sets `device`["AudioLightInfo"] to the seventeen members of the record.
void WriteMusicStyle(Json::Value& device, const MusicStyleRecord& record);

/// The name a group gets when its name is left empty (the "第一组" ... "第四组" of the defaults).
QString DefaultGroupName(int group);

/// The main window's audio style document and the user's AudioFile.json.
class AudioStyleStore
{
public:
    static constexpr const char* kFileName = "AudioFile.json";

    /// Reads the user's AudioFile.json, seeding it from the default data when it is missing; an
    /// unparsable file is kept as ".bak" first. The record follows the document.
    void Load();
    const Json::Value& Document() const { return document_; }
    const MusicStyleRecord& Record() const { return record_; }
    QString Path() const { return path_; }

    /// ReadMusicStyle of the document, kept as the current record.
    MusicStyleRecord ReadRecord();
    /// The record becomes current and the document's "AudioLightInfo".
    void WriteRecord(const MusicStyleRecord& record);
    /// Writes the document as "Device" of the user's file, keeping the file's other members. A file
    /// that does not parse is kept as ".bak" first. False when nothing could be written.
    bool Save() const;
    /// Replaces the user's file with the default one and reloads the record. A default file that
    /// is missing or does not parse changes nothing (the user's file is never replaced by null).
    bool Reset();

private:
    Json::Value document_; // the "Device" value
    MusicStyleRecord record_;
    QString path_;
};

} // namespace orvid
