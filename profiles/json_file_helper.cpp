#include "profiles/json_file_helper.h"
#include "platform/hex_digit.h"

#include "platform/file_read.h"
#include "platform/trace.h"

#include <json/reader.h>
#include <json/writer.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace orvid {

namespace detail {
void (*g_jsonWriteMidpointHook)() = nullptr;
} // namespace detail

namespace {

// A profile or settings file is a few hundred kilobytes at most; anything far larger is refused
// rather than read into memory.
constexpr std::size_t kMaxJsonFileSize = 64 * 1024 * 1024;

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
    std::string bytes;
    const platform::FileReadStatus read = platform::ReadWholeFile(path, kMaxJsonFileSize, &bytes);
    const int err = read == platform::FileReadStatus::Ok ? 0 : errno;
    platform::tracef("readjsonFile 错误吗：：%d\n", err);
    switch (read) {
    case platform::FileReadStatus::Ok:
        break;
    case platform::FileReadStatus::Missing:
        *status = TextStatus::Missing;
        return std::string();
    case platform::FileReadStatus::NotAFile:
    case platform::FileReadStatus::TooLarge:
    case platform::FileReadStatus::Unreadable:
        *status = TextStatus::Unreadable;
        return std::string();
    }
    if (bytes.empty()) {
        *status = TextStatus::Empty;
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
    // Runs of plain bytes go over whole (with the pointer-and-length append, not the iterator
    // one): a profile is tens of kilobytes, written at every change.
    std::string out;
    out.reserve(text.size());
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* at = begin;
    while (at < end) {
        // Outside a string: up to its opening quote.
        const char* open = static_cast<const char*>(std::memchr(at, '"', static_cast<std::size_t>(end - at)));
        if (open == nullptr) {
            out.append(at, static_cast<std::size_t>(end - at));
            break;
        }
        out.append(at, static_cast<std::size_t>(open + 1 - at));
        at = open + 1;
        // Inside: up to the closing quote, escapes by escapes.
        while (at < end) {
            const char* close = static_cast<const char*>(std::memchr(at, '"', static_cast<std::size_t>(end - at)));
            const char* stop = close != nullptr ? close : end;
            const char* escape =
                static_cast<const char*>(std::memchr(at, '\\', static_cast<std::size_t>(stop - at)));
            if (escape == nullptr) {
                out.append(at, static_cast<std::size_t>(stop - at));
                if (close != nullptr) {
                    out += '"';
                }
                at = close != nullptr ? close + 1 : end;
                break;
            }
            out.append(at, static_cast<std::size_t>(escape - at));
            const std::size_t i = static_cast<std::size_t>(escape - begin);
            if (i + 1 >= text.size()) {
                out += '\\';
                at = end;
                break;
            }
            if (text[i + 1] != 'u') {
                out += '\\';
                out += text[i + 1];
                at = escape + 2;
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
                out += '\\'; // keep the escape: a control character or a lone surrogate
                at = escape + 1;
                continue;
            }
            AppendUtf8(&out, static_cast<unsigned long>(cp));
            at = escape + length;
        }
    }
    return out;
}

// jsoncpp's styled writer writes a member name only up to its first zero byte, and writes bytes
// that are not UTF-8 as U+FFFD: "LightInfo\u0000x" would come out as a second "LightInfo" and take
// the real one's place at the next read, and two names that differ only in such bytes would become
// one. Such names are written under stand-in names and then put back whole, every byte as it is
// (quotes, backslashes and control characters escaped). A stand-in is used only when its quoted
// form occurs nowhere else in the text and it names no other member of its object.

// Whether the bytes are UTF-8 as the standard has it: no overlong forms, no surrogates, nothing
// beyond U+10FFFF.
bool IsUtf8(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        int more = 0;
        unsigned long cp = 0;
        if (c < 0x80) {
            ++p;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (end - p <= more) {
            return false;
        }
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        const unsigned long lowest = more == 1 ? 0x80 : more == 2 ? 0x800 : 0x10000;
        if (cp < lowest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        p += more + 1;
    }
    return true;
}

bool WriterKeepsName(std::string_view name)
{
    return name.find('\0') == std::string_view::npos && IsUtf8(name);
}

// The name in quotes with every byte kept: quotes, backslashes and control characters escaped.
std::string QuotedName(const std::string& name)
{
    std::string out = "\"";
    for (const char c : name) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04X",
                              static_cast<unsigned>(static_cast<unsigned char>(c)));
                out += escape;
            } else {
                out += c;
            }
        }
    }
    return out + '"';
}

// Walks the members in place (no copy of the names): it runs over the whole document at every write.
bool HasCutName(const Json::Value& value)
{
    if (!value.isObject() && !value.isArray()) {
        return false;
    }
    const bool object = value.isObject();
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (object) {
            const char* end = nullptr;
            const char* name = it.memberName(&end);
            if (name == nullptr || !WriterKeepsName(std::string_view(name, static_cast<std::size_t>(end - name)))) {
                return true;
            }
        }
        if (HasCutName(*it)) {
            return true;
        }
    }
    return false;
}

struct StandIns
{
    std::string prefix;
    std::vector<std::string> names; // the whole name of stand-in i
    bool clash = false;
};

Json::Value EmptyLike(const Json::Value& value)
{
    Json::Value copy(value.type());
    for (const Json::CommentPlacement place :
         {Json::commentBefore, Json::commentAfterOnSameLine, Json::commentAfter}) {
        if (value.hasComment(place)) {
            copy.setComment(value.getComment(place), place);
        }
    }
    return copy;
}

// A copy of `value` (with its comments) in which every name the writer would not keep is replaced by
// prefix + its number; with `drop`, such members are left out instead.
Json::Value WithStandIns(const Json::Value& value, StandIns* standIns, bool drop)
{
    if (value.isArray()) {
        Json::Value copy = EmptyLike(value);
        for (const Json::Value& element : value) {
            copy.append(WithStandIns(element, standIns, drop));
        }
        return copy;
    }
    if (!value.isObject()) {
        return value;
    }
    Json::Value copy = EmptyLike(value);
    std::vector<std::pair<std::string, Json::Value>> cut;
    for (const std::string& name : value.getMemberNames()) {
        Json::Value child = WithStandIns(value[name], standIns, drop);
        if (WriterKeepsName(name)) {
            copy[name] = std::move(child);
        } else if (!drop) {
            cut.emplace_back(name, std::move(child));
        }
    }
    for (auto& [name, child] : cut) {
        const std::string standIn = standIns->prefix + std::to_string(standIns->names.size());
        standIns->clash = standIns->clash || copy.isMember(standIn);
        standIns->names.push_back(name);
        copy[standIn] = std::move(child);
    }
    return copy;
}

std::size_t CountOf(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

std::string WriteKeepingNames(const Json::Value& value)
{
    Json::StyledWriter writer;
    if (!HasCutName(value)) {
        return writer.write(value);
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        StandIns standIns;
        standIns.prefix = "\x01orvid-member-" + std::to_string(attempt) + "-";
        std::string text = writer.write(WithStandIns(value, &standIns, false));
        bool usable = !standIns.clash;
        std::vector<std::string> quoted;
        for (std::size_t i = 0; usable && i < standIns.names.size(); ++i) {
            quoted.push_back(Json::valueToQuotedString((standIns.prefix + std::to_string(i)).c_str()));
            usable = CountOf(text, quoted.back()) == 1;
        }
        if (!usable) {
            continue;
        }
        for (std::size_t i = 0; i < quoted.size(); ++i) {
            text.replace(text.find(quoted[i]), quoted[i].size(), QuotedName(standIns.names[i]));
        }
        return text;
    }
    platform::tracef("member names that could not be written whole were left out\n");
    StandIns none;
    return writer.write(WithStandIns(value, &none, true));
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
    const std::string lf = EmitUtf8(WriteKeepingNames(value));
    std::string crlf;
    crlf.reserve(lf.size() + lf.size() / 8);
    const char* at = lf.data();
    const char* const end = at + lf.size();
    while (at < end) {
        const char* line = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
        if (line == nullptr) {
            crlf.append(at, static_cast<std::size_t>(end - at));
            break;
        }
        crlf.append(at, static_cast<std::size_t>(line - at));
        crlf += "\r\n";
        at = line + 1;
    }
    return crlf;
}

bool JsonFileHelper::WriteJsonFile(const QString& path, const Json::Value& value, QString* error) const
{
    return WriteStyledText(path, StyledText(value), error);
}

bool JsonFileHelper::WriteStyledText(const QString& path, const std::string& text, QString* error) const
{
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
