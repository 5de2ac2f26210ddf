/*
 * Turns SetAudio's key/value arguments into an AudioRequest one key at a time and stops at the
 * first key it refuses. Each known key goes to one of three local lambdas: a bounded number, an
 * on/off flag or a name. The lambda fills the request field and, on failure, records the D-Bus
 * error and message in the result. The request is put in the result only after every key passed,
 * so ok() being false always means `problem` holds the first refusal.
 */
#include "app/device_api_audio_args.h"

namespace orvid {

using namespace platform;

namespace {

constexpr int kMaxNameLength = 40;

ApiProblem Problem(const char* error, QString message)
{
    ApiProblem p;
    p.error = error;
    p.message = std::move(message);
    return p;
}

// A name is refused when it is blank after trimming or longer than 40 characters. Length is
// counted before trimming, so " Rock " counts 6. Control and format characters are refused
// anywhere, even a tab that trimming would have removed.
bool ValidName(const QString& name)
{
    if (name.trimmed().isEmpty() || name.size() > kMaxNameLength) {
        return false;
    }
    for (QChar c : name) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) {
            return false;
        }
    }
    return true;
}

} // namespace

Parsed<AudioRequest> ParseAudioArgs(const ApiArgs& args)
{
    Parsed<AudioRequest> out;
    AudioRequest r;
    for (auto it = args.constBegin(); it != args.constEnd(); ++it) {
        const QString& key = it.key();
        const QString& text = it.value();
        // The lambdas are rebuilt on each pass and capture `key`, `text` and `out` by reference,
        // so their messages name the key being parsed.
        auto bounded = [&](int min, int max, std::optional<int>& field) {
            field = ParseBoundedInt(text, min, max);
            if (!field) {
                out.problem = Problem(api_error::kOutOfRange,
                                      QStringLiteral("%1 must be %2 to %3").arg(key).arg(min).arg(max));
            }
            return field.has_value();
        };
        auto flag = [&](std::optional<bool>& field) {
            field = ParseFlag(text);
            if (!field) {
                out.problem = Problem(api_error::kOutOfRange, QStringLiteral("%1 must be on or off").arg(key));
            }
            return field.has_value();
        };
        // The name is stored trimmed: "  Rock " is kept as "Rock".
        auto name = [&](std::optional<QString>& field) {
            if (!ValidName(text)) {
                out.problem = Problem(api_error::kInvalidArgument,
                                      QStringLiteral("%1 needs a name of 1 to %2 characters").arg(key).arg(kMaxNameLength));
                return false;
            }
            field = text.trimmed();
            return true;
        };
        bool ok = false;
        if (key == QLatin1String("preset")) {
            ok = bounded(1, 13, r.preset);
        } else if (key.startsWith(QLatin1String("band")) && key.size() == 5 && key[4].isDigit() &&
                   key[4].unicode() <= '9') {
            // The size and `<= '9'` checks allow only "band0" to "band9". Other Unicode digits
            // pass isDigit but have codes above '9'. For "band7" the index is '7' - '0' = 7, which
            // is always inside the 10 bands. "band10" has six characters and falls through to the
            // unknown-key branch.
            ok = bounded(-20, 20, r.bands[static_cast<std::size_t>(key[4].unicode() - '0')]);
        } else if (key == QLatin1String("custom")) {
            ok = name(r.custom);
        } else if (key == QLatin1String("save")) {
            ok = name(r.save);
        } else if (key == QLatin1String("delete")) {
            ok = name(r.remove);
        } else if (key == QLatin1String("mic-level")) {
            ok = bounded(0, 100, r.micLevel);
        } else if (key == QLatin1String("monitor-level")) {
            ok = bounded(0, 100, r.monitorLevel);
        } else if (key == QLatin1String("voice-choice")) {
            ok = bounded(1, 4, r.voiceChoice);
        } else if (key == QLatin1String("mic-on")) {
            ok = flag(r.micOn);
        } else if (key == QLatin1String("monitor-on")) {
            ok = flag(r.monitorOn);
        } else if (key == QLatin1String("voice-on")) {
            ok = flag(r.voiceOn);
        } else {
            // The unknown key is cut to kMaxTextLength characters before it goes into the message.
            out.problem = Problem(api_error::kInvalidArgument,
                                  QStringLiteral("unknown setting \"%1\"").arg(key.left(ApiLimits::kMaxTextLength)));
        }
        if (!ok) {
            // Fields parsed before the failing key are dropped with `r`, and `out.value` stays
            // empty.
            return out;
        }
    }
    // An empty argument map reaches this point and yields a request with nothing set. Callers must
    // refuse that case themselves.
    out.value = std::move(r);
    return out;
}

} // namespace orvid
