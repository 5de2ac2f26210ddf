// The answers of the simulated chip: one JSON object per message, read with limits.
#include "platform/audio_chip.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace orvid::platform {

namespace {

// Replies longer than this are refused before parsing.
constexpr std::size_t kMaxReplyBytes = 4096;

bool ReadInt32(const QJsonValue& v, int32_t* out)
{
    // Accepts only JSON numbers that are whole and fit int32: 7 and 7.0 pass; 7.5, 2147483648 and
    // non-numbers fail.
    if (!v.isDouble()) {
        return false;
    }
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || d < std::numeric_limits<int32_t>::min() ||
        d > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    *out = static_cast<int32_t>(d);
    return true;
}

} // namespace

bool ParseChipReply(const char* data, std::size_t size, ChipReply* reply)
{
    *reply = ChipReply{};
    // The reply is reset first so any refusal leaves a default reply; fields fill a local copy
    // that is moved in only after every check passed.
    if (data == nullptr || size == 0 || size > kMaxReplyBytes) {
        return false;
    }
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(data, static_cast<qsizetype>(size)), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return false;
    }
    const QJsonObject object = document.object();
    ChipReply parsed;
    int32_t result = 0;
    // result is required and must lie in 0..255; value, count and endpoint are optional but refuse
    // the whole reply when present and malformed.
    if (!ReadInt32(object.value(QLatin1String("result")), &result) || result < 0 || result > 255) {
        return false;
    }
    parsed.result = result;
    if (object.contains(QLatin1String("value"))) {
        const QJsonValue value = object.value(QLatin1String("value"));
        if (!value.isString()) {
            return false;
        }
        const QByteArray text = value.toString().toUtf8();
        // The limit applies to the UTF-8 byte length, not the character count.
        if (static_cast<std::size_t>(text.size()) > kChipValueTextMax) {
            return false;
        }
        parsed.value = text.toStdString();
    }
    if (object.contains(QLatin1String("count")) &&
        (!ReadInt32(object.value(QLatin1String("count")), &parsed.count) || parsed.count < 0)) {
        return false;
    }
    if (object.contains(QLatin1String("endpoint"))) {
        const QJsonValue value = object.value(QLatin1String("endpoint"));
        const QJsonArray fields = value.toArray();
        // The endpoint must be an array of exactly four int32 values.
        if (!value.isArray() || fields.size() != 4) {
            return false;
        }
        int32_t f[4];
        for (int i = 0; i < 4; ++i) {
            if (!ReadInt32(fields.at(i), &f[i])) {
                return false;
            }
        }
        parsed.endpoint = {f[0], f[1], f[2], f[3]};
        parsed.hasEndpoint = true;
    }
    *reply = std::move(parsed);
    return true;
}

std::string SimulatedChipSocket(const std::string& nodePath)
{
    static const std::string prefix = "devsim:";
    // Maps "devsim:<root>/nodes/<name>" to "<root>/chips/<name>.sock", e.g.
    // "devsim:/run/sim/nodes/hs1" gives "/run/sim/chips/hs1.sock"; anything else gives empty text.
    if (nodePath.rfind(prefix, 0) != 0) {
        return {};
    }
    const std::string base = nodePath.substr(prefix.size());
    const std::size_t slash = base.rfind('/');
    // Refuses a path with no slash or ending in one, so name is never empty.
    if (slash == std::string::npos || slash + 1 >= base.size()) {
        return {};
    }
    const std::string name = base.substr(slash + 1);
    const std::string nodes = base.substr(0, slash);
    const std::size_t up = nodes.rfind('/');
    // The parent directory must be named exactly "nodes", and the name may hold only ASCII
    // letters, digits, '_' and '-', so it cannot add separators or dots to the socket path.
    if (up == std::string::npos || nodes.substr(up + 1) != "nodes" ||
        name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-") !=
            std::string::npos) {
        return {};
    }
    return nodes.substr(0, up) + "/chips/" + name + ".sock";
}

} // namespace orvid::platform
