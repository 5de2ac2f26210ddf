/*
 * Reads, checks and writes gun files, and converts bullets to and from their six-event slots.
 * GunEventsFromText is the one check that the text of every gun file read here passes through;
 * GunDocument and GunDeviceEvents turn events back into a JSON document and device bytes.
 * GunFileStore builds paths from the two folders given to SetFolders. Its Prepare step, shared by
 * Load, SaveBullet and Export, makes sure the user file holds a gun file before use, seeding it
 * from the shipped copy and keeping an unusable file as a backup first. Each store operation
 * returns a GunFileResult whose key names a language message.
 */
#include "macros/gun_file.h"

#include "macros/file_bytes.h"
#include "platform/trace.h"
#include "profiles/json_file_helper.h"
#include "profiles/profile_document.h"

#include <QFile>

#include <algorithm>

namespace orvid {

namespace {

// Language keys of the messages the store operations return.
constexpr const char* kMessageWriteFailed = "shoot_message_write_failed";
constexpr const char* kMessageNoDefault = "shoot_message_no_default";
constexpr const char* kMessageReadFailed = "shoot_message_read_failed";

bool ValidGun(int gun)
{
    return gun >= 0 && gun < kGunCount;
}

// The values are cast without checks; BulletEvents bounds them first so the casts keep them.
MacroEvent Event(const char* action, int button, int delay, int type)
{
    MacroEvent e;
    e.action = action;
    e.button = static_cast<std::uint8_t>(button);
    e.delay = static_cast<std::uint16_t>(delay);
    e.type = static_cast<std::uint8_t>(type);
    return e;
}

// The bytes and events of a file when it is a gun file.
bool ReadGunFile(const QString& path, std::string* bytes, GunEvents* events)
{
    // The text is parsed only when the read succeeded; both must pass for a file to count.
    return ReadFileBytes(path, kMaxGunFileBytes, bytes) == FileBytes::Ok &&
           GunEventsFromText(*bytes, events) == GunFileError::None;
}

GunFileResult Done()
{
    return {true, {}};
}

GunFileResult Refused(const char* key)
{
    return {false, QString::fromLatin1(key)};
}

} // namespace

Bullet Bounded(Bullet bullet)
{
    // Out-of-range values are clamped, not refused: x of -5 becomes 0, 300 becomes 255, a pause of
    // 70000 becomes 65535 and so fits the 16-bit delay.
    bullet.x = std::clamp(bullet.x, 0, kMaxBulletMove);
    bullet.y = std::clamp(bullet.y, 0, kMaxBulletMove);
    bullet.pause = std::clamp(bullet.pause, 0, kMaxBulletPause);
    return bullet;
}

std::array<MacroEvent, kEventsPerBullet> BulletEvents(const Bullet& value)
{
    const Bullet b = Bounded(value);
    // The direction word is shared by a move and its end event, so both events of an axis carry
    // the same "down" or "up".
    const char* x = b.left ? "down" : "up";
    const char* y = b.up ? "down" : "up";
    // Order: press with 10 ms, release, horizontal move with 5 ms, vertical move carrying the
    // pause as its delay, then the zero-length ends of both moves.
    return {Event("down", 1, 10, kMacroTypeMouseButton), Event("up", 1, 0, kMacroTypeMouseButton),
            Event(x, b.x, 5, kMacroTypeMoveHorizontal),  Event(y, b.y, b.pause, kMacroTypeMoveVertical),
            Event(x, 0, 0, kMacroTypeMoveHorizontal),    Event(y, 0, 0, kMacroTypeMoveVertical)};
}

std::optional<Bullet> BulletAt(const GunEvents& events, int bullet)
{
    if (bullet < 0 || bullet >= kBulletCount)
        return std::nullopt;
    // Bullet 2 starts at entry 12, so its moves are entries 14 and 15.
    const std::size_t at = static_cast<std::size_t>(kEventsPerBullet * bullet);
    // Only the two move entries are read; the list must reach at + 3, and the press, release and
    // end entries are not looked at.
    if (at + 3 >= events.size() || !events[at + 2] || !events[at + 3])
        return std::nullopt;
    const MacroEvent& x = *events[at + 2];
    const MacroEvent& y = *events[at + 3];
    // Amounts come from the buttons, the pause from the vertical move's delay, and each direction
    // from whether its move is "down".
    return Bullet{x.button, y.button, y.delay, x.IsDown(), y.IsDown()};
}

void PutBullet(GunEvents* events, int bullet, const Bullet& value)
{
    if (bullet < 0 || bullet >= kBulletCount)
        return;
    const std::size_t at = static_cast<std::size_t>(kEventsPerBullet * bullet);
    // Growing fills the gap with empty optionals, the nulls of unsaved bullets: bullet 3 into an
    // empty list gives 24 entries, 0-17 null; the list never shrinks here.
    if (events->size() < at + kEventsPerBullet)
        events->resize(at + kEventsPerBullet);
    const auto six = BulletEvents(value);
    std::copy(six.begin(), six.end(), events->begin() + static_cast<std::ptrdiff_t>(at));
}

const char* GunFileErrorKey(GunFileError error)
{
    switch (error) {
    case GunFileError::None:
        // None maps to "", the same key as no message at all.
        return "";
    case GunFileError::NotJson:
        return "shoot_message_not_json";
    case GunFileError::NoEvents:
        return "shoot_message_no_events";
    case GunFileError::TooManyEvents:
        return "shoot_message_too_many";
    case GunFileError::BadEvent:
        return "shoot_message_bad_event";
    case GunFileError::TooLarge:
        return "shoot_message_too_large";
    case GunFileError::Unreadable:
        return kMessageReadFailed;
    }
    // Reached only by a value outside the enumerators, which gets the not-JSON message.
    return "shoot_message_not_json";
}

GunFileError GunEventsFromText(const std::string& text, GunEvents* events)
{
    // The size is checked before any parsing work.
    if (text.size() > kMaxGunFileBytes)
        return GunFileError::TooLarge;
    Json::Value document;
    // Text that parses to an array or a number is still refused as NotJson; only an object can be
    // a gun file.
    if (!JsonFileHelper::ParseJsonText(text, &document) || !document.isObject())
        return GunFileError::NotJson;
    const Json::Value& list = document["Events"];
    if (!list.isArray())
        return GunFileError::NoEvents;
    if (list.size() > static_cast<Json::ArrayIndex>(kMaxGunEvents))
        return GunFileError::TooManyEvents;
    GunEvents result;
    result.reserve(list.size());
    for (const Json::Value& element : list) {
        // A null stays as an empty slot so later bullets keep their positions.
        if (element.isNull()) {
            result.emplace_back();
            continue;
        }
        MacroEvent e;
        // One bad entry refuses the whole file; `events` is assigned only at the end, so on any
        // error the caller's list is untouched.
        if (MacroEventFromJson(element, &e) != MacroFileError::None)
            return GunFileError::BadEvent;
        result.emplace_back(std::move(e));
    }
    *events = std::move(result);
    return GunFileError::None;
}

Json::Value GunDocument(const GunEvents& events)
{
    // Unlike MacroEvent::ToJson, which writes "Delay" as a decimal string, this writes it as an
    // integer.
    Json::Value list(Json::arrayValue);
    for (const std::optional<MacroEvent>& e : events) {
        if (!e) {
            // Nulls are written as JSON null so reading the file back keeps every bullet at its
            // slot.
            list.append(Json::Value());
            continue;
        }
        Json::Value v(Json::objectValue);
        v["Action"] = e->action;
        v["Button"] = static_cast<Json::UInt>(e->button);
        v["Delay"] = static_cast<Json::UInt>(e->delay);
        v["Type"] = static_cast<Json::UInt>(e->type);
        list.append(std::move(v));
    }
    Json::Value document(Json::objectValue);
    document["Events"] = std::move(list);
    return document;
}

std::vector<std::array<std::uint8_t, 4>> GunDeviceEvents(const GunEvents& events)
{
    std::vector<std::array<std::uint8_t, 4>> out;
    for (const std::optional<MacroEvent>& e : events) {
        // Nulls are skipped, so the device list is shorter than the file's and does not keep slot
        // positions.
        if (e)
            out.push_back(e->DeviceForm());
    }
    return out;
}

QString GunFileName(int gun)
{
    // Gun 2 gives "ShootData_2.Shoot".
    return QStringLiteral("ShootData_%1").arg(gun) + QLatin1String(kGunFileSuffix);
}

QString WithGunFileSuffix(const QString& path)
{
    // "a.SHOOT" is kept as it is; "a.json" becomes "a.json.Shoot".
    if (path.endsWith(QLatin1String(kGunFileSuffix), Qt::CaseInsensitive))
        return path;
    return path + QLatin1String(kGunFileSuffix);
}

void GunFileStore::SetFolders(const QString& userFolder, const QString& defaultFolder)
{
    // An empty folder stays empty, so every path built from it is empty and the operations refuse.
    auto withSlash = [](QString folder) {
        if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        return folder;
    };
    userFolder_ = withSlash(userFolder);
    defaultFolder_ = withSlash(defaultFolder);
}

QString GunFileStore::UserPath(int gun) const
{
    // Empty for a gun outside 0-3 or while the user folder is unset.
    return ValidGun(gun) && !userFolder_.isEmpty() ? userFolder_ + GunFileName(gun) : QString();
}

QString GunFileStore::DefaultPath(int gun) const
{
    return ValidGun(gun) && !defaultFolder_.isEmpty() ? defaultFolder_ + GunFileName(gun) : QString();
}

bool GunFileStore::Prepare(int gun, GunEvents* events, bool forWrite) const
{
    // Cleared first so that each failure returns with no events.
    events->clear();
    const QString path = UserPath(gun);
    if (path.isEmpty())
        return false;
    std::string bytes;
    const FileBytes read = ReadFileBytes(path, kMaxGunFileBytes, &bytes);
    // A usable user file is used as it stands; no other file is touched.
    if (read == FileBytes::Ok && GunEventsFromText(bytes, events) == GunFileError::None)
        return true;
    events->clear();
    // Missing or not a gun file: the shipped copy takes its place, an unusable one kept first.
    std::string shipped;
    GunEvents shippedEvents;
    // The shipped copy is read in both cases that follow: a missing user file and an unusable one.
    const bool haveShipped = ReadGunFile(DefaultPath(gun), &shipped, &shippedEvents);
    // The user file exists but could not be used: not a gun file, too large or unreadable.
    if (read != FileBytes::Missing) {
        platform::trace(QStringLiteral("gun file not usable: ") + path);
        // Load without a shipped copy gives up here; a write goes on so that the file is kept as a
        // backup before SaveBullet writes over it.
        if (!haveShipped && !forWrite)
            return false; // nothing to put in its place: it stays as it is
        // If no backup could be kept, the unusable file must not be overwritten.
        if (KeepBackupCopy(path).isEmpty())
            return false;
    }
    // Either there is no user file yet, or the unusable one has been kept and a write follows;
    // both start from an empty gun.
    if (!haveShipped)
        return true; // an empty gun, no file yet
    // The shipped bytes are copied as they are, not rewritten from the parsed events.
    if (!WriteFileBytes(path, shipped)) {
        platform::trace(QStringLiteral("gun file not written: ") + path);
        // A failed seed of a missing file still gives an empty gun; a failed replacement of a kept
        // file reports failure.
        return read == FileBytes::Missing;
    }
    *events = std::move(shippedEvents);
    return true;
}

GunEvents GunFileStore::Load(int gun) const
{
    GunEvents events;
    // Prepare's result is not needed: on failure `events` is already empty.
    Prepare(gun, &events, false);
    return events;
}

GunFileResult GunFileStore::SaveBullet(int gun, int bullet, const Bullet& value) const
{
    // A bullet outside 0-29 is refused with no message.
    if (bullet < 0 || bullet >= kBulletCount)
        return Refused("");
    GunEvents events;
    // forWrite lets Prepare set an unusable file aside even when no shipped copy exists.
    if (!Prepare(gun, &events, true))
        return Refused(kMessageWriteFailed);
    // Only the six slots of this bullet change; the rest of the gun is written back as read.
    PutBullet(&events, bullet, value);
    // The whole document is rewritten, so a seeded shipped copy is saved in this code's own
    // format.
    if (!JsonFileHelper().WriteJsonFile(UserPath(gun), GunDocument(events)))
        return Refused(kMessageWriteFailed);
    return Done();
}

GunFileResult GunFileStore::Reset(int gun) const
{
    const QString path = UserPath(gun);
    if (path.isEmpty())
        return Refused("");
    std::string shipped;
    GunEvents events;
    // The shipped copy is checked before anything is written, so the user file is left as it is
    // when it is missing or not a gun file.
    if (!ReadGunFile(DefaultPath(gun), &shipped, &events))
        return Refused(kMessageNoDefault);
    // The shipped bytes are written verbatim.
    if (!WriteFileBytes(path, shipped))
        return Refused(kMessageWriteFailed);
    return Done();
}

GunFileResult GunFileStore::Import(int gun, const QString& source) const
{
    const QString path = UserPath(gun);
    if (path.isEmpty() || source.isEmpty())
        return Refused("");
    std::string bytes;
    switch (ReadFileBytes(source, kMaxGunFileBytes, &bytes)) {
    case FileBytes::Ok:
        break;
    case FileBytes::TooLarge:
        return Refused(GunFileErrorKey(GunFileError::TooLarge));
    case FileBytes::Missing:
    case FileBytes::Unreadable:
        return Refused(kMessageReadFailed);
    }
    GunEvents events;
    // The checked source bytes, not a rebuilt document, become the gun's file.
    if (const GunFileError error = GunEventsFromText(bytes, &events); error != GunFileError::None)
        return Refused(GunFileErrorKey(error));
    if (!WriteFileBytes(path, bytes))
        return Refused(kMessageWriteFailed);
    return Done();
}

GunFileResult GunFileStore::Export(int gun, const QString& target) const
{
    if (UserPath(gun).isEmpty() || target.isEmpty())
        return Refused("");
    GunEvents events;
    // Prepare may first seed the user file from the shipped copy, so the export reflects what Load
    // would show.
    if (!Prepare(gun, &events, false))
        return Refused(kMessageReadFailed);
    std::string bytes;
    // The user file is read again to export its exact bytes; without one the events are still the
    // empty list Prepare gave.
    if (!ReadGunFile(UserPath(gun), &bytes, &events))
        bytes = JsonFileHelper::StyledText(GunDocument(events)); // an empty gun: no file of its own yet
    if (!WriteFileBytes(target, bytes))
        return Refused(kMessageWriteFailed);
    return Done();
}

} // namespace orvid
