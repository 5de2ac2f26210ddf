// Gun files: the recoil sequences of the mouse's four guns, one file per gun.
//
// "ShootData_<gun>.Shoot" (gun 0-3) lies in the mouse's data folder; the shipped copy of the same
// name in the DefaultData folder. A gun file is a JSON object whose "Events" list has the form of a
// macro's (macros/macro_event.h), with "Delay" written as an integer. Bullet b (0-29) owns the six
// events 6b … 6b + 5:
//   6b      "down" 1 10 1         press of the left button, 10 ms
//   6b + 1  "up"   1 0  1         its release
//   6b + 2  xdir   X 5  4         horizontal move of X (0-255); "down" moves left, "up" right
//   6b + 3  ydir   Y pause 5      vertical move of Y (0-255) and the pause (0-65535 ms) after it;
//                                 "down" moves up, "up" down
//   6b + 4  xdir   0 0  4         end of the horizontal move
//   6b + 5  ydir   0 0  5         end of the vertical move
// A bullet that was never saved leaves null entries before the saved ones; nulls play nothing.
//
// A file that is read must be a gun file (GunEventsFromText): a JSON object with an "Events" list
// of at most 180 entries, each null or a valid macro event. A user file that exists but is not one
// is kept as ".bak" before the shipped copy takes its place; a user file is never replaced or
// shortened when no shipped copy can take its place.
#pragma once

#include "macros/macro_event.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvid {

inline constexpr int kGunCount = 4;
inline constexpr int kBulletCount = 30;
inline constexpr int kEventsPerBullet = 6;
inline constexpr int kMaxGunEvents = kBulletCount * kEventsPerBullet;
inline constexpr int kMaxBulletMove = 255;
inline constexpr int kMaxBulletPause = 65535;
inline constexpr const char* kGunFileSuffix = ".Shoot";

// One entry of a gun's "Events": an event, or null for a bullet never saved.
using GunEvents = std::vector<std::optional<MacroEvent>>;

// What the page shows and stores for one bullet. `left` is the horizontal direction's option
// (selected: "down", left), `up` the vertical one's (selected: "down", up).
struct Bullet
{
    int x = 0;     // 0-255
    int y = 0;     // 0-255
    int pause = 0; // 0-65535 ms
    bool left = false;
    bool up = false;
    bool operator==(const Bullet&) const = default;
};

// The bullet with its values brought into range.
Bullet Bounded(Bullet bullet);

// The six events of a (bounded) bullet, in file order.
std::array<MacroEvent, kEventsPerBullet> BulletEvents(const Bullet& bullet);

// The bullet stored at b (its events 6b + 2 and 6b + 3); none when they are missing or null.
std::optional<Bullet> BulletAt(const GunEvents& events, int bullet);

// Stores the bullet's six events at 6b, adding nulls before them as needed.
void PutBullet(GunEvents* events, int bullet, const Bullet& value);

// Why a file was not taken as a gun file. Each value has a language key (GunFileErrorKey).
enum class GunFileError
{
    None,
    NotJson,       // not a JSON object
    NoEvents,      // no "Events" list
    TooManyEvents, // more than 180 entries
    BadEvent,      // an entry that is neither null nor a valid event
    TooLarge,      // more bytes than any gun file has
    Unreadable,    // the file could not be read
};
const char* GunFileErrorKey(GunFileError error);

inline constexpr std::size_t kMaxGunFileBytes = 1 << 20;

GunFileError GunEventsFromText(const std::string& text, GunEvents* events);

// The document of a gun: {"Events": [...]}, nulls kept, "Delay" as an integer.
Json::Value GunDocument(const GunEvents& events);

// The device form of a gun: its events in order, nulls left out.
std::vector<std::array<std::uint8_t, 4>> GunDeviceEvents(const GunEvents& events);

// "ShootData_<gun>.Shoot".
QString GunFileName(int gun);

// `path` with ".Shoot" appended unless it already ends in ".shoot" (any case).
QString WithGunFileSuffix(const QString& path);

struct GunFileResult
{
    bool ok = false;
    QString messageKey; // language key of the message to show; "" when there is none
};

// The four guns of one mouse: its data folder and the shipped copies.
class GunFileStore
{
public:
    void SetFolders(const QString& userFolder, const QString& defaultFolder);
    QString UserFolder() const { return userFolder_; }
    QString UserPath(int gun) const;
    QString DefaultPath(int gun) const;

    // The events of a gun. A user file that is missing, or exists and is not a gun file, is
    // replaced by the shipped copy first (the latter kept as ".bak"); without a usable shipped copy
    // the gun is empty and the user's file stays as it is.
    GunEvents Load(int gun) const;

    // Stores one bullet into the gun's file. Refused ("shoot_message_write_failed") when the file
    // cannot be written, or when an unusable user file could not be kept first.
    GunFileResult SaveBullet(int gun, int bullet, const Bullet& value) const;

    // Puts the shipped copy back. Refused, the user's file untouched, when there is no usable
    // shipped copy ("shoot_message_no_default").
    GunFileResult Reset(int gun) const;

    // Reads the file at `source` whole and checks it; only a gun file replaces the gun's file.
    GunFileResult Import(int gun, const QString& source) const;

    // Writes the gun's file to `target` (which the caller has completed with WithGunFileSuffix and
    // whose replacement the user has agreed to).
    GunFileResult Export(int gun, const QString& target) const;

private:
    // Ensures the user's file is a gun file (seeding or restoring it) and gives its events. False
    // when the user's file exists, is not a gun file, and must be left alone: it could not be kept
    // as ".bak", or nothing would take its place (no shipped copy, and no write to follow).
    bool Prepare(int gun, GunEvents* events, bool forWrite) const;

    QString userFolder_;
    QString defaultFolder_;
};

} // namespace orvid
