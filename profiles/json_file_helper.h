// JsonFileHelper: every JSON file of the program is read and written through it.
//
// Files are UTF-8. They are written as jsoncpp's styled text (three-space indentation) with CR LF
// line breaks, so that files exchanged with the other desktop platform stay byte-compatible;
// reading accepts LF too. A write goes to a temporary file in the same folder that is flushed to
// disk and then renamed over the target, so a crash or a full disk never leaves a half-written
// file, and the caller learns whether the write succeeded.
#pragma once

#include <json/value.h>

#include <QDateTime>
#include <QString>

#include <string>

namespace orvid {

// How a read went, for callers that must not replace a file they could not understand.
enum class JsonReadStatus
{
    Ok,          // parsed
    Missing,     // no such file
    Empty,       // the file holds no byte
    Unreadable,  // the file exists but could not be read whole
    Unparseable, // the file has content that is not JSON
};

class JsonFileHelper
{
public:
    // The file's bytes up to the first zero byte; "" when it cannot be opened or read whole.
    std::string ReadFileText(const QString& path) const;

    // The parsed value; null when the file is missing, empty or does not parse.
    Json::Value ReadJsonFile(const QString& path) const;

    // The same, telling why a null value came back.
    Json::Value ReadJsonFile(const QString& path, JsonReadStatus* status) const;

    // Writes the value's styled text, CR LF line breaks, atomically. Returns true when the file was
    // written and flushed; on failure the old file (if any) is untouched and `error` says why. A
    // caller must look at the result: a save the user started tells the user when it failed.
    [[nodiscard]] bool WriteJsonFile(const QString& path, const Json::Value& value,
                                     QString* error = nullptr) const;
    // The same for a text StyledText made already.
    [[nodiscard]] bool WriteStyledText(const QString& path, const std::string& text, QString* error = nullptr) const;

    // A name made of the local time, "%d_%02d_%02d_%02d_%02d_%02d_%03d" of year, month, day, hour,
    // minute, second and millisecond, used as the identity of profiles and macros. No two calls in
    // this process return the same name, and when `folder` is given the name is moved on by a
    // millisecond until folder + name + suffix does not exist.
    static std::string MakeTimeStampName(const QString& folder = QString(),
                                         const QString& suffix = QString());

    // The time-stamp text of a given local time.
    static std::string FormatTimeStamp(const QDateTime& localTime);

    // The file name without its folder and without its last extension.
    static QString GetFileTitle(const QString& path);

    // UTF-8 conversions; the result never carries a terminating zero. Utf8ToWide stops at the first
    // zero byte of its input.
    static QString Utf8ToWide(const std::string& text);
    static std::string WideToUtf8(const QString& text);

    // Parsing and styling without a file, shared by the readers and writers above.
    static bool ParseJsonText(const std::string& text, Json::Value* value);
    static std::string StyledText(const Json::Value& value); // with CR LF line breaks
};

namespace detail {
// Called by WriteJsonFile after half of the text has reached the temporary file, before it is
// committed. Tests use it to end the process in the middle of a write. Null in normal runs.
extern void (*g_jsonWriteMidpointHook)();
} // namespace detail

} // namespace orvid
