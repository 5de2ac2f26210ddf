#include "profiles/json_file_helper.h"
#include "platform/hex_digit.h"

#include "platform/trace.h"

#include <json/reader.h>
#include <json/writer.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>

namespace orvid {

namespace detail {
void (*g_jsonWriteMidpointHook)() = nullptr;
} // namespace detail

namespace {

// A profile or settings file is a few hundred kilobytes at most; anything far larger is refused
// rather than read into memory.
constexpr qint64 kMaxJsonFileSize = 64 * 1024 * 1024;

// Stored files nest a few levels deep; the limit keeps hostile input from exhausting the stack.
constexpr int kMaxNesting = 256;

enum class TextStatus
{
    Ok,
    Missing,
    Empty,
    Unreadable
};

std::string ReadText(const QString& path, TextStatus* status)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const int err = errno;
        platform::tracef("readjsonFile 错误吗：：%d\n", err);
        *status = file.exists() ? TextStatus::Unreadable : TextStatus::Missing;
        return std::string();
    }
    platform::tracef("readjsonFile 错误吗：：%d\n", 0);
    const qint64 size = file.size();
    if (size == 0) {
        *status = TextStatus::Empty;
        return std::string();
    }
    if (size < 0 || size > kMaxJsonFileSize) {
        *status = TextStatus::Unreadable;
        return std::string();
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    const qint64 got = file.read(bytes.data(), size);
    if (got != size) {
        *status = TextStatus::Unreadable;
        return std::string();
    }
    *status = TextStatus::Ok;
    const std::size_t zero = bytes.find('\0');
    if (zero != std::string::npos) {
        bytes.resize(zero);
    }
    return bytes;
}

// The four hex digits at text[at], or -1.
long Hex4(const std::string& text, std::size_t at)
{
    if (at + 4 > text.size()) {
        return -1;
    }
    long value = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        const int digit = HexDigitValue(text[i]);
        if (digit < 0) {
            return -1;
        }
        value = value * 16 + digit;
    }
    return value;
}

void AppendUtf8(std::string* out, unsigned long cp)
{
    if (cp < 0x800) {
        *out += static_cast<char>(0xC0 | (cp >> 6));
    } else if (cp < 0x10000) {
        *out += static_cast<char>(0xE0 | (cp >> 12));
        *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    } else {
        *out += static_cast<char>(0xF0 | (cp >> 18));
        *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    }
    *out += static_cast<char>(0x80 | (cp & 0x3F));
}

// jsoncpp's styled writer escapes every non-ASCII character of a string as a backslash-u escape.
// The stored files carry their texts as UTF-8 (names typed in Chinese stay readable, and files
// written on the other platform keep their bytes), so those escapes are turned back into UTF-8
// here; control characters and quotes stay escaped.
std::string EmitUtf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!inString) {
            inString = c == '"';
            out += c;
            continue;
        }
        if (c == '"') {
            inString = false;
            out += c;
            continue;
        }
        if (c != '\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        if (text[i + 1] != 'u') {
            out += c;
            out += text[++i];
            continue;
        }
        long cp = Hex4(text, i + 2);
        std::size_t length = 6;
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 12 <= text.size() && text[i + 6] == '\\' &&
            text[i + 7] == 'u') {
            const long low = Hex4(text, i + 8);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                length = 12;
            }
        }
        if (cp < 0x80 || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out += c; // keep the escape: a control character or a lone surrogate
            continue;
        }
        AppendUtf8(&out, static_cast<unsigned long>(cp));
        i += length - 1;
    }
    return out;
}

} // namespace

std::string JsonFileHelper::ReadFileText(const QString& path) const
{
    TextStatus status;
    return ReadText(path, &status);
}

Json::Value JsonFileHelper::ReadJsonFile(const QString& path) const
{
    return ReadJsonFile(path, nullptr);
}

Json::Value JsonFileHelper::ReadJsonFile(const QString& path, JsonReadStatus* status) const
{
    TextStatus textStatus;
    const std::string text = ReadText(path, &textStatus);
    JsonReadStatus result = JsonReadStatus::Ok;
    Json::Value value;
    switch (textStatus) {
    case TextStatus::Missing:
        result = JsonReadStatus::Missing;
        break;
    case TextStatus::Empty:
        result = JsonReadStatus::Empty;
        break;
    case TextStatus::Unreadable:
        result = JsonReadStatus::Unreadable;
        break;
    case TextStatus::Ok:
        // Bytes that end at a leading zero byte are content that is not JSON, not an empty file.
        if (!ParseJsonText(text, &value)) {
            value = Json::Value();
            result = JsonReadStatus::Unparseable;
        }
        break;
    }
    if (result != JsonReadStatus::Ok) {
        platform::tracef("%s\n", path.toUtf8().constData());
    }
    if (status) {
        *status = result;
    }
    return value;
}

bool JsonFileHelper::ParseJsonText(const std::string& text, Json::Value* value)
{
    std::size_t begin = 0;
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF) {
        begin = 3; // UTF-8 byte-order mark written by some editors
    }
    if (begin == text.size()) {
        return false;
    }
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    builder["allowComments"] = true;
    builder["strictRoot"] = false;
    builder["stackLimit"] = kMaxNesting;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        return reader->parse(text.data() + begin, text.data() + text.size(), value, &errors);
    } catch (const std::exception&) {
        return false; // nesting beyond the limit
    }
}

std::string JsonFileHelper::StyledText(const Json::Value& value)
{
    Json::StyledWriter writer;
    const std::string lf = EmitUtf8(writer.write(value));
    std::string crlf;
    crlf.reserve(lf.size() + lf.size() / 8);
    for (const char c : lf) {
        if (c == '\n') {
            crlf += '\r';
        }
        crlf += c;
    }
    return crlf;
}

bool JsonFileHelper::WriteJsonFile(const QString& path, const Json::Value& value, QString* error) const
{
    const std::string text = StyledText(value);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    const qint64 half = static_cast<qint64>(text.size() / 2);
    bool ok = file.write(text.data(), half) == half;
    if (ok && detail::g_jsonWriteMidpointHook) {
        detail::g_jsonWriteMidpointHook();
    }
    const qint64 rest = static_cast<qint64>(text.size()) - half;
    ok = ok && file.write(text.data() + half, rest) == rest;
    if (!ok) {
        if (error) {
            *error = file.errorString();
        }
        return false; // the temporary file is discarded with `file`
    }
    if (!file.commit()) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    return true;
}

std::string JsonFileHelper::FormatTimeStamp(const QDateTime& localTime)
{
    const QDate d = localTime.date();
    const QTime t = localTime.time();
    char buffer[200];
    std::snprintf(buffer, sizeof buffer, "%d_%02d_%02d_%02d_%02d_%02d_%03d", d.year(), d.month(), d.day(),
                  t.hour(), t.minute(), t.second(), t.msec());
    return buffer;
}

std::string JsonFileHelper::MakeTimeStampName(const QString& folder, const QString& suffix)
{
    static std::mutex mutex;
    static qint64 lastIssued = std::numeric_limits<qint64>::min();
    const std::lock_guard<std::mutex> lock(mutex);

    qint64 ms = QDateTime::currentMSecsSinceEpoch();
    if (ms <= lastIssued) {
        ms = lastIssued + 1;
    }
    std::string name = FormatTimeStamp(QDateTime::fromMSecsSinceEpoch(ms));
    if (!folder.isEmpty()) {
        QString base = folder;
        if (!base.endsWith(QLatin1Char('/'))) {
            base += QLatin1Char('/');
        }
        // A million tries is a quarter of an hour of names; a folder never holds that many.
        for (int tries = 0; tries < 1000000; ++tries) {
            if (!QFileInfo::exists(base + QString::fromStdString(name) + suffix)) {
                break;
            }
            ++ms;
            name = FormatTimeStamp(QDateTime::fromMSecsSinceEpoch(ms));
        }
    }
    lastIssued = ms;
    return name;
}

QString JsonFileHelper::GetFileTitle(const QString& path)
{
    return QFileInfo(path).completeBaseName();
}

QString JsonFileHelper::Utf8ToWide(const std::string& text)
{
    const std::size_t zero = text.find('\0');
    const std::size_t length = zero == std::string::npos ? text.size() : zero;
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(length));
}

std::string JsonFileHelper::WideToUtf8(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace orvid
