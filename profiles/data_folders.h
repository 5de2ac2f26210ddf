// The program's folders.
//
// - Program data folder: the folder that holds "skin", "DefaultData", "Font" and "SDK". The program
//   sets it at start (in the build tree the source tree, once installed share/orvid-sync/);
//   ORVID_DATA_DIR overrides it, which the tests use.
// - DefaultData folder: program data folder + "DefaultData/". Read only.
// - User data folder: $XDG_DATA_HOME (default ~/.local/share) + "/Orvid Sync/", created when
//   missing.
// - Device data folder: user data folder + the device folder name ("keyboard", "mouse",
//   "MousePad", "HD") + "/", created when missing.
// Every folder is returned with a trailing "/". Creation failures are not fatal: the path is
// returned all the same, and the file operations on it report their failure.
#pragma once

#include <json/value.h>

#include <QString>

namespace orvid {

// Device folder names, also the names of the default profiles ("keyboard.Json", …).
inline constexpr const char* kKeyboardFolderName = "keyboard";
inline constexpr const char* kMouseFolderName = "mouse";
inline constexpr const char* kMousePadFolderName = "MousePad";
inline constexpr const char* kHeadsetFolderName = "HD";

void SetProgramDataFolder(const QString& folder);

// Where the running program's data lies: share/orvid-sync beside the executable's bin folder when
// it holds "DefaultData" (an installed program), otherwise the source tree of a build, otherwise the
// install folder. The program calls, at start:
//   SetProgramDataFolder(FindProgramDataFolder(ORVID_SOURCE_DATA_DIR, ORVID_INSTALL_DATA_DIR));
QString FindProgramDataFolder(const QString& sourceDataDir, const QString& installDataDir);
QString ProgramDataFolder();
QString DefaultDataFolder();
QString UserDataFolder();

// The data folder of a device kind; a name that is not a plain folder name gives "".
QString DeviceDataFolder(const QString& deviceFolderName);

// DefaultData folder + device folder name + ".Json".
QString DefaultProfilePath(const QString& deviceFolderName);

// Creates the user data folder and the four device folders, and copies the default music styles
// ("AudioFile.json") and colour collection ("color_option_info.config") into the user data
// folder when the user has none. Returns false when a folder or file could not be made.
bool SeedUserData();

// Reads a file of the user data folder; when it is missing (or unusable, which is then kept as
// ".bak"), the DefaultData copy of the same name is written there first. Null when neither exists.
// `written` tells whether the user's file is in place afterwards.
Json::Value ReadOrSeedUserFile(const QString& fileName, bool* written = nullptr);
} // namespace orvid
