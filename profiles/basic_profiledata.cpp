/*
 * Keeps one device's section of a JSON profile file in memory and turns its members into the
 * record types the pages use. `LoadProfile` or `LoadOtherProfile` fills a section from the file,
 * and fills it from the default profile when the file has none. The getters decode the section and
 * keep a copy in a cache member, and the setters change only the section in memory. `Save` and
 * `SaveSection` read the file again, replace "Device"[device index] and write the file back. Every
 * write goes through `RecordWrite`, so `LastWriteFailed` and `LastWriteError` always describe the
 * most recent write.
 */
#include "profiles/basic_profiledata.h"

#include "platform/trace.h"
#include "profiles/json_values.h"
#include "profiles/profile_document.h"

#include <QFileInfo>

#include <optional>

namespace orvid {

namespace {

// The cast to `Json::Int` makes each record field go into the JSON as a signed integer member.
Json::Value IntValue(int value)
{
    return Json::Value(static_cast<Json::Int>(value));
}

} // namespace

// Checks for forbidden text anywhere in the stem, not only for whole parts of a path: "a..b" is
// refused as well as "../x", and so is a stem with an embedded NUL.
bool IsPlainFileStem(const QString& stem)
{
    return !stem.isEmpty() && !stem.contains(QLatin1Char('/')) && !stem.contains(QLatin1Char('\\')) &&
           !stem.contains(QLatin1String("..")) && !stem.contains(QChar(0));
}

void CBasicProfiledata::SetProfilePath(const QString& path)
{
    if (!path.isEmpty()) {
        m_profilePath = path;
    }
}

void CBasicProfiledata::SetDefaultProfilePath(const QString& path)
{
    if (!path.isEmpty()) {
        m_defaultProfilePath = path;
    }
}

// An index outside 0..15 is traced and ignored, so the object keeps the index it had. For example,
// after `SetDeviceIndex(2)` a call of `SetDeviceIndex(16)` leaves the index at 2.
void CBasicProfiledata::SetDeviceIndex(int index)
{
    if (index < 0 || index > kMaxDeviceIndex) {
        platform::tracef("device index %d refused\n", index);
        return;
    }
    m_deviceIndex = static_cast<Json::ArrayIndex>(index);
}

// Returns `ok` unchanged so a caller can return the result of a write and record it in one step. A
// success clears the previous error text.
bool CBasicProfiledata::RecordWrite(bool ok, const QString& error)
{
    m_lastWriteFailed = !ok;
    m_lastWriteError = ok ? QString() : error;
    if (!ok) {
        platform::tracef("profile write failed: %s\n", error.toUtf8().constData());
    }
    return ok;
}

// Reads the file again on each call instead of using a loaded section, so the name follows the
// current `m_profilePath` even when no profile has been loaded.
QString CBasicProfiledata::GetProfileName() const
{
    return JsonFileHelper::Utf8ToWide(JsonToText(MemberOf(m_json.ReadJsonFile(m_profilePath), "profilename")));
}

Json::Value CBasicProfiledata::LoadProfile(const QString& path)
{
    return LoadInto(path, &m_profileSection);
}

Json::Value CBasicProfiledata::LoadOtherProfile(const QString& path)
{
    return LoadInto(path, &m_otherSection);
}

// Shared by the active and the other section; `section` picks which member gets filled, and the
// return value is a copy of it.
Json::Value CBasicProfiledata::LoadInto(const QString& path, Json::Value* section)
{
    ProfileDocument loaded = ReadProfileDocument(m_json, path, m_deviceIndex);
    const Json::Value& existing = ElementAt(MemberOf(loaded.document, "Device"), m_deviceIndex);
    // A section that is already a JSON object is used as it stands, and the file is not written.
    if (existing.isObject()) {
        *section = existing;
        return *section;
    }

    // No section: take the default profile's and store it in the file, keeping the file's names.
    Json::Value seeded;
    // When the default path is empty, or the default profile has no object at this index, `seeded`
    // stays null. The file then gets null at this position and the section in memory is null too.
    if (!m_defaultProfilePath.isEmpty()) {
        const Json::Value defaults = m_json.ReadJsonFile(m_defaultProfilePath);
        const Json::Value& defaultSection = ElementAt(MemberOf(defaults, "Device"), m_deviceIndex);
        if (defaultSection.isObject()) {
            seeded = defaultSection;
        }
    }
    *section = seeded;

    // A document that is not an object, for example an unreadable or missing file, is replaced by
    // an empty object so that "Device" can be added to it.
    Json::Value document = loaded.document.isObject() ? loaded.document : Json::Value(Json::objectValue);
    ArrayElement(ArrayMember(document, "Device"), m_deviceIndex) = seeded;
    // Rewriting the file would lose what it holds, so a backup comes first. If no backup can be
    // made the file is left untouched, and the seeded section is still returned for use in memory.
    if (loaded.discardsContent) {
        const QString backup = KeepBackupCopy(path);
        if (backup.isEmpty()) {
            RecordWrite(false,
                        QStringLiteral("%1 could not be kept as a backup; it was not replaced").arg(path));
            return *section;
        }
        platform::tracef("unusable profile kept as %s\n", backup.toUtf8().constData());
    }
    QString error;
    RecordWrite(WriteStoredProfile(m_json, path, document, false, &error), error);
    // The section as stored: what the store had to leave out of it is not kept in memory either.
    const Json::Value& stored = ElementAt(MemberOf(document, "Device"), m_deviceIndex);
    if (stored.isObject()) {
        *section = stored;
    }
    return *section;
}

bool CBasicProfiledata::Save()
{
    return SaveSection(Json::Value(m_profileSection), QString(m_profilePath));
}

// The file is read again so its other members and the other devices' sections survive, and only
// this device's element is replaced. An empty path fails without touching any file.
bool CBasicProfiledata::SaveSection(const Json::Value& section, const QString& path)
{
    if (path.isEmpty()) {
        return RecordWrite(false, QStringLiteral("no profile file is set"));
    }
    ProfileDocument loaded = ReadProfileDocument(m_json, path, m_deviceIndex);
    if (loaded.discardsContent && KeepBackupCopy(path).isEmpty()) {
        return RecordWrite(false,
                           QStringLiteral("%1 could not be kept as a backup; it was not replaced").arg(path));
    }
    Json::Value document = loaded.document.isObject() ? loaded.document : Json::Value(Json::objectValue);
    ArrayElement(ArrayMember(document, "Device"), m_deviceIndex) = section;
    QString error;
    return RecordWrite(WriteStoredProfile(m_json, path, document, false, &error), error);
}

bool CBasicProfiledata::SaveOtherSection(const QString& path)
{
    return SaveSection(Json::Value(m_otherSection), path);
}

// Writes a copy, so the caller's `document` stays as it was whatever the write does to the value
// it is given.
bool CBasicProfiledata::WriteDocument(const Json::Value& document, const QString& path)
{
    QString error;
    Json::Value stored = document;
    return RecordWrite(WriteStoredProfile(m_json, path, stored, true, &error), error);
}

// A missing or non-object "LightInfo" gives a default `LightInfo`. The result is cached in
// `m_lightInfo`, and `GetEffectList` uses its `selectItem`, so this method or `SetLightInfo` must
// run before it.
LightInfo CBasicProfiledata::GetLightInfo()
{
    LightInfo info;
    Json::Value* object = TouchMember(m_profileSection, "LightInfo");
    if (object && object->isObject()) {
        info.selectItem = JsonToByte(ReadMember(*object, "SelectItem"));
        info.light = JsonToByte(ReadMember(*object, "Light"));
        info.speed = JsonToByte(ReadMember(*object, "Speed"));
        info.fx = JsonToByte(ReadMember(*object, "Fx"));
        // The stored value is read as a boolean and becomes 1 or 0, whatever number or type the
        // file holds.
        info.multiColor = JsonToBool(ReadMember(*object, "MultiColor")) ? 1 : 0;
        info.red = JsonToByte(ReadMember(*object, "Red"));
        info.green = JsonToByte(ReadMember(*object, "Green"));
        info.blue = JsonToByte(ReadMember(*object, "Blue"));
        info.zzccLedMode = JsonToByte(ReadMember(*object, "ZZCCLedMode"));
        info.customGroup = JsonToByte(ReadMember(*object, "CustomGroup"));
        info.oldLedMode = JsonToByte(ReadMember(*object, "OldLedmode"));
    }
    m_lightInfo = info;
    return info;
}

// Replaces the whole "LightInfo" object, so any member of it not listed here is dropped. The
// change stays in memory until `Save`.
void CBasicProfiledata::SetLightInfo(const LightInfo& info)
{
    m_lightInfo = info;
    Json::Value object(Json::objectValue);
    object["SelectItem"] = IntValue(info.selectItem);
    object["Light"] = IntValue(info.light);
    object["Speed"] = IntValue(info.speed);
    object["Fx"] = IntValue(info.fx);
    object["MultiColor"] = IntValue(info.multiColor);
    object["Red"] = IntValue(info.red);
    object["Green"] = IntValue(info.green);
    object["Blue"] = IntValue(info.blue);
    object["ZZCCLedMode"] = IntValue(info.zzccLedMode);
    object["CustomGroup"] = IntValue(info.customGroup);
    object["OldLedmode"] = IntValue(info.oldLedMode);
    ObjectMember(m_profileSection, "LightInfo") = object;
}

AudioLightInfo CBasicProfiledata::GetAudioLightInfo()
{
    AudioLightInfo info;
    Json::Value* object = TouchMember(m_profileSection, "AudioLightInfo");
    if (object && object->isObject()) {
        info.audioMode = JsonToByte(ReadMember(*object, "AudioMode"));
        info.bkColorR = JsonToByte(ReadMember(*object, "BkColorR"));
        info.bkColorG = JsonToByte(ReadMember(*object, "BkColorG"));
        info.bkColorB = JsonToByte(ReadMember(*object, "BkColorB"));
        info.fgColorR = JsonToByte(ReadMember(*object, "FgColorR"));
        info.fgColorG = JsonToByte(ReadMember(*object, "FgColorG"));
        info.fgColorB = JsonToByte(ReadMember(*object, "FgColorB"));
        info.sevenColorFlags = JsonToBool(ReadMember(*object, "7ColorFlags")) ? 1 : 0;
        info.colorTypeFlags = JsonToBool(ReadMember(*object, "ColorTypeFlags")) ? 1 : 0;
    }
    m_audioLightInfo = info;
    return info;
}

void CBasicProfiledata::SetAudioLightInfo(const AudioLightInfo& info)
{
    m_audioLightInfo = info;
    Json::Value object(Json::objectValue);
    object["AudioMode"] = IntValue(info.audioMode);
    object["BkColorR"] = IntValue(info.bkColorR);
    object["BkColorG"] = IntValue(info.bkColorG);
    object["BkColorB"] = IntValue(info.bkColorB);
    object["FgColorR"] = IntValue(info.fgColorR);
    object["FgColorG"] = IntValue(info.fgColorG);
    object["FgColorB"] = IntValue(info.fgColorB);
    object["7ColorFlags"] = IntValue(info.sevenColorFlags);
    object["ColorTypeFlags"] = IntValue(info.colorTypeFlags);
    ObjectMember(m_profileSection, "AudioLightInfo") = object;
}

// Gives one entry per array element, in order. For [null, {"red": 5}] it returns two entries: the
// first has `present` 0 and all fields 0, the second has `present` 1 and `red` 5.
std::vector<LightListEntry> CBasicProfiledata::GetLightList()
{
    std::vector<LightListEntry> list;
    Json::Value* array = TouchMember(m_profileSection, "LightList");
    if (array && array->isArray()) {
        list.resize(array->size());
        for (Json::ArrayIndex i = 0; i < array->size(); ++i) {
            Json::Value& element = (*array)[i];
            if (element.isNull()) {
                continue; // present flag 0, every field 0
            }
            LightListEntry& entry = list[i];
            entry.present = 1;
            entry.ledRegMode = JsonToByte(ReadMember(element, "LEDREGMode"));
            entry.ledBrightness = JsonToByte(ReadMember(element, "LEDBrightness"));
            entry.ledSpeed = JsonToByte(ReadMember(element, "LEDSpeed"));
            entry.ledDirection = JsonToBool(ReadMember(element, "LEDDirection")) ? 1 : 0;
            entry.ledMultiColor = JsonToBool(ReadMember(element, "LEDMultiColor")) ? 1 : 0;
            entry.red = JsonToByte(ReadMember(element, "red"));
            entry.green = JsonToByte(ReadMember(element, "green"));
            entry.blue = JsonToByte(ReadMember(element, "blue"));
        }
    }
    m_lightList = list;
    return list;
}

// Does not record `path`. `GetEffectList` also needs `SetLightConfigPath`, because it builds the
// effect file's location from that path.
Json::Value CBasicProfiledata::LoadLightConfig(const QString& path)
{
    m_lightConfig = m_json.ReadJsonFile(path);
    return m_lightConfig;
}

// The cached list is cleared first, so every early return leaves `m_effectList` empty.
std::vector<LedEffect> CBasicProfiledata::GetEffectList()
{
    std::vector<LedEffect> list;
    m_effectList.clear();
    if (m_lightConfig.isNull() || m_lightConfigPath.isEmpty()) {
        return list;
    }
    // The mode is LightInfo[device index][select item] of the light configuration, so the select
    // item picks one of the device's modes.
    const Json::Value& mode =
        ElementAt(ElementAt(MemberOf(m_lightConfig, "LightInfo"), m_deviceIndex), m_lightInfo.selectItem);
    const QString stem = JsonFileHelper::Utf8ToWide(JsonToText(MemberOf(mode, "Guid")));
    // The stem comes from a file, so it is refused unless it names a file directly inside the
    // configuration's folder. An empty stem returns an empty list without a trace message.
    if (!IsPlainFileStem(stem)) {
        if (!stem.isEmpty()) {
            platform::tracef("effect file stem refused: %s\n", stem.toUtf8().constData());
        }
        return list;
    }
    // The effect files lie beside the light configuration, in the device's data folder.
    const QString path = QFileInfo(m_lightConfigPath).absolutePath() + QLatin1Char('/') + stem + ".light";
    const Json::Value document = m_json.ReadJsonFile(path);
    const Json::Value& steps = MemberOf(document, "LEDEffectList");
    if (steps.isArray()) {
        list.resize(steps.size());
        for (Json::ArrayIndex i = 0; i < steps.size(); ++i) {
            const Json::Value& step = steps[i];
            LedEffect& effect = list[i];
            effect.ledRegMode = JsonToByte(MemberOf(step, "LEDREGMode"));
            effect.ledBrightness = JsonToByte(MemberOf(step, "LEDBrightness"));
            effect.ledSpeed = JsonToByte(MemberOf(step, "LEDSpeed"));
            effect.ledDirection = JsonToByte(MemberOf(step, "LEDDirection"));
            effect.ledMultiColor = JsonToByte(MemberOf(step, "LEDMultiColor"));
            effect.red = JsonToByte(MemberOf(step, "red"));
            effect.green = JsonToByte(MemberOf(step, "green"));
            effect.blue = JsonToByte(MemberOf(step, "blue"));
            // "Time" and "Cyle" are read as 32-bit integers, while every other step field is read
            // as a byte.
            effect.time = JsonToInt32(MemberOf(step, "Time"));
            effect.cycle = JsonToInt32(MemberOf(step, "Cyle"));
        }
    }
    m_effectList = list;
    return list;
}

namespace {

// A 24-bit key assignment of a key list element; nothing when it is absent or not one.
std::optional<std::uint32_t> StoredAssignment(const Json::Value& value)
{
    // Values outside 0..0xFFFFFF are refused: 0x1000000 gives nothing, and 0xFFFFFF is kept.
    const std::optional<std::int64_t> n = CheckedInt(value, 0, 0xFFFFFF, nullptr);
    return n ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*n)) : std::nullopt;
}

} // namespace

// Gives one entry per element of the section's "KeyList", and an empty list when "KeyList" is
// missing or not an array. `defaults` is only used for the fallback assignments at the same
// position.
std::vector<KeyListEntry> ReadKeyList(Json::Value& section, const Json::Value& defaults)
{
    std::vector<KeyListEntry> list;
    Json::Value* array = TouchMember(section, "KeyList");
    const Json::Value& shippedList = MemberOf(defaults, "KeyList");
    int refused = 0;
    if (array && array->isArray()) {
        list.reserve(array->size());
        for (Json::ArrayIndex i = 0; i < array->size(); ++i) {
            Json::Value& element = (*array)[i];
            const Json::Value& shipped = ElementAt(shippedList, i);
            const auto index = static_cast<std::uint16_t>(i);
            // A key whose entry is not a 24-bit number keeps the key's own function (its factory
            // assignment, else the shipped profile's), never 00 00 00, which would disable it.
            std::optional<std::uint32_t> factory = StoredAssignment(ReadMember(element, "DefaultAssignment"));
            if (!factory) {
                factory = StoredAssignment(MemberOf(shipped, "DefaultAssignment"));
            }
            if (!factory) {
                factory = StoredAssignment(MemberOf(shipped, "Assignment"));
            }
            const std::optional<std::uint32_t> current = StoredAssignment(ReadMember(element, "Assignment"));
            // Counts only the elements whose own "Assignment" was unusable, whichever source their
            // factory value then came from.
            refused += current ? 0 : 1;
            // The current value falls back to the factory value, and the factory value falls back
            // to 0. For example, with {"Assignment": "x"} and a shipped {"DefaultAssignment":
            // 0x010203}, both halves unpack 0x010203.
            list.push_back({KeyAssignmentBytes::Unpack(index, current.value_or(factory.value_or(0))),
                            KeyAssignmentBytes::Unpack(index, factory.value_or(0))});
        }
    }
    if (refused > 0) {
        platform::tracef("KeyList: %d keys without a 24-bit assignment keep their factory assignment\n", refused);
    }
    return list;
}

// An empty list leaves "KeyList" untouched instead of clearing it. Only "Assignment" is written,
// and only for the first `list.size()` elements; any further elements stay as they are.
void WriteKeyList(Json::Value& section, const std::vector<KeyListEntry>& list)
{
    if (list.empty()) {
        return;
    }
    Json::Value& array = ArrayMember(section, "KeyList");
    for (std::size_t i = 0; i < list.size(); ++i) {
        ObjectElement(array, static_cast<Json::ArrayIndex>(i))["Assignment"] =
            IntValue(static_cast<int>(list[i].current.Packed()));
    }
}

// Reads the default profile file again on each call; an empty default path gives null, so every
// key falls back to the entry's own values or to 0.
Json::Value CBasicProfiledata::DefaultSection() const
{
    if (m_defaultProfilePath.isEmpty()) {
        return Json::Value();
    }
    return ElementAt(MemberOf(m_json.ReadJsonFile(m_defaultProfilePath), "Device"), m_deviceIndex);
}

std::vector<KeyListEntry> CBasicProfiledata::GetKeyList()
{
    m_keyList = ReadKeyList(m_profileSection, DefaultSection());
    return m_keyList;
}

void CBasicProfiledata::SetKeyList(const std::vector<KeyListEntry>& list)
{
    m_keyList = list;
    WriteKeyList(m_profileSection, list);
}

std::vector<KeyListEntry> CBasicProfiledata::GetOtherKeyList()
{
    // The other section takes its fallbacks from the same default section as the active one, the
    // one chosen by this object's device index.
    m_otherKeyList = ReadKeyList(m_otherSection, DefaultSection());
    return m_otherKeyList;
}

void CBasicProfiledata::SetOtherKeyList(const std::vector<KeyListEntry>& list)
{
    m_otherKeyList = list;
    WriteKeyList(m_otherSection, list);
}

} // namespace orvid
