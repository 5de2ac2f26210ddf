// Reading a profile document that is about to be changed and written back.
//
// A profile file that exists but cannot be used (it cannot be read, is not JSON, is not an object,
// or holds a "Device" member that is not a list of sections) is never silently replaced: its bytes
// are first kept beside it as a ".bak" file, and "profilename" and "profileUUID" are carried over
// into the new document when they can be recovered from the old text.
#pragma once

#include "profiles/json_file_helper.h"

#include <json/value.h>

#include <QString>

#include <string>

namespace orvid {

struct ProfileDocument
{
    // An object, or null when the file was missing or empty. When not null, "Device" is absent or an
    // array, and "Device"[device index] is absent, null or an object.
    Json::Value document;
    // True when something of the file had to be dropped; the file must be backed up before it is
    // replaced.
    bool discardsContent = false;
};

ProfileDocument ReadProfileDocument(const JsonFileHelper& helper, const QString& path,
                                    Json::ArrayIndex deviceIndex);

// Writes a profile document as the program stores it: never larger, nor nested deeper, than a
// profile an import accepts. What has to be left out for that is only what the program does not
// read (see StoredProfileText); `document` becomes what was stored. With `backUpWhatIsLeftOut`, the
// file about to be replaced is kept as ".bak" first when something is left out, and without that
// copy nothing is written (callers that read the file through ReadProfileDocument have kept it
// already; what they leave out comes from memory). `error` says why a write failed.
[[nodiscard]] bool WriteStoredProfile(const JsonFileHelper& helper, const QString& path, Json::Value& document,
                                      bool backUpWhatIsLeftOut, QString* error = nullptr);

// Reads any JSON file that is about to be changed and written back (a profile list, a macro index,
// a settings file). When the file exists but cannot be used (unreadable or not JSON), its bytes
// are kept as ".bak" first and null comes back; `mayWrite` is false when that copy could not be
// made, and the caller must then leave the file alone.
Json::Value ReadJsonForUpdate(const JsonFileHelper& helper, const QString& path, bool* mayWrite);

// Copies the file to a free backup name beside it (path + ".bak", then path + ".1.bak", …).
// Returns the backup's path, or "" when no copy could be made.
QString KeepBackupCopy(const QString& path);

// Finds the string value of `"member" : "…"` in text that may not parse as a whole. Returns false
// when it is not there or its string does not parse.
bool RecoverStringMember(const std::string& text, const char* member, std::string* value);

} // namespace orvid
