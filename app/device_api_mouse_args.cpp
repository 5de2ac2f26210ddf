/*
 * Turns API argument maps for a mouse into typed requests: a button position, a DPI change and a
 * polling stage. Each parser returns a Parsed holding either the value or one ApiProblem, and the
 * first failure found is the one reported. Unknown keys are checked before any value, then each
 * number is checked against its range with TakeNumber. Nothing here touches a device; the service
 * code applies the result.
 */
#include "app/device_api_mouse_args.h"

#include "devices/mouse_button_table.h"
#include "devices/mouse_settings_block.h"

#include <QStringList>

namespace orvid {
using namespace platform;

namespace {

template <class T> Parsed<T> Fail(const char* error, const QString& message)
{
    return Parsed<T>{std::nullopt, ApiProblem{error, message}};
}

// Every key of `args` must be one of `known`; the problem names the first that is not.
bool OnlyKnownKeys(const ApiArgs& args, const QStringList& known, ApiProblem& problem)
{
    for (auto it = args.constBegin(); it != args.constEnd(); ++it) {
        if (!known.contains(it.key())) {
            // The unknown key is cut to kMaxTextLength in the message, and the message lists every
            // key that is accepted.
            problem = {api_error::kInvalidArgument, QStringLiteral("unknown setting \"%1\" (known: %2)")
                                                        .arg(it.key().left(ApiLimits::kMaxTextLength),
                                                             known.join(QStringLiteral(", ")))};
            return false;
        }
    }
    return true;
}

bool TakeNumber(const ApiArgs& args, const QString& name, int min, int max, std::optional<int>& out,
                ApiProblem& problem)
{
    const auto it = args.constFind(name);
    // A missing key counts as success and leaves the output empty, so every setting is optional at
    // this level.
    if (it == args.constEnd()) {
        return true;
    }
    // A value that is present but invalid resets the output to empty, and the return value then
    // reports the failure.
    out = ParseBoundedInt(it.value(), min, max);
    if (!out) {
        problem = {api_error::kOutOfRange,
                   QStringLiteral("%1 must be a whole number from %2 to %3").arg(name).arg(min).arg(max)};
    }
    return out.has_value();
}

} // namespace

Parsed<int> ParseMouseButton(const QString& text)
{
    QString name = text.trimmed();
    // An underscore form of a name matches its dashed form, and spaces around the name are
    // dropped.
    name.replace(QLatin1Char('_'), QLatin1Char('-'));
    // Text longer than the limit is rejected without a lookup.
    const int position = name.size() <= ApiLimits::kMaxTextLength ? MouseButtonOfName(name.toUtf8().constData()) : -1;
    if (position < 0) {
        QStringList names;
        for (const MouseButtonRow& row : kMouseButtonRows) {
            names << QString::fromLatin1(row.scriptName);
        }
        return Fail<int>(api_error::kNotFound, QStringLiteral("no mouse button \"%1\" (%2, or 0-%3)")
                                                   .arg(text.left(ApiLimits::kMaxTextLength),
                                                        names.join(QStringLiteral(", ")))
                                                   .arg(kMouseButtons - 1));
    }
    return {position, {}};
}

Parsed<DpiRequest> ParseDpiArgs(const ApiArgs& args, const MouseDpiScale& scale)
{
    ApiProblem problem;
    const QStringList known = {QStringLiteral("stage"),  QStringLiteral("dpi"),   QStringLiteral("dpi-y"),
                               QStringLiteral("colour"), QStringLiteral("color"), QStringLiteral("enabled"),
                               QStringLiteral("active")};
    if (!OnlyKnownKeys(args, known, problem)) {
        return {std::nullopt, problem};
    }
    DpiRequest r;
    if (!TakeNumber(args, QStringLiteral("stage"), 0, kMouseDpiStages - 1, r.stage, problem) ||
        !TakeNumber(args, QStringLiteral("active"), 0, kMouseDpiStages - 1, r.active, problem)) {
        return {std::nullopt, problem};
    }
    const bool changesStage = args.contains(QStringLiteral("dpi")) || args.contains(QStringLiteral("dpi-y")) ||
                              args.contains(QStringLiteral("colour")) || args.contains(QStringLiteral("color")) ||
                              args.contains(QStringLiteral("enabled"));
    // Stage fields need a stage number, but active alone may be given without one.
    if (changesStage && !r.stage) {
        return Fail<DpiRequest>(api_error::kInvalidArgument,
                                QStringLiteral("stage=0-%1 names the stage to change").arg(kMouseDpiStages - 1));
    }
    if (args.contains(QStringLiteral("dpi")) || args.contains(QStringLiteral("dpi-y"))) {
        // The DPI bounds come from the mouse's scale, so a DPI value cannot be checked until the
        // mouse has reported it.
        if (!scale.Known()) {
            return Fail<DpiRequest>(api_error::kBusy,
                                    QStringLiteral("the mouse has not reported its DPI range yet; try again"));
        }
        if (!TakeNumber(args, QStringLiteral("dpi"), scale.lowest, scale.HighestDpi(), r.dpi, problem) ||
            !TakeNumber(args, QStringLiteral("dpi-y"), scale.lowest, scale.HighestDpi(), r.dpiY, problem)) {
            return {std::nullopt, problem};
        }
    }
    // Both spellings are accepted. If both are given, the second in this loop ("color") overwrites
    // the first.
    for (const QString& name : {QStringLiteral("colour"), QStringLiteral("color")}) {
        if (args.contains(name)) {
            r.colour = ParseColour(args.value(name));
            if (!r.colour) {
                return Fail<DpiRequest>(api_error::kOutOfRange,
                                        QStringLiteral("colour must be #rrggbb or r,g,b with each part 0-255"));
            }
        }
    }
    if (args.contains(QStringLiteral("enabled"))) {
        const std::optional<bool> flag = ParseFlag(args.value(QStringLiteral("enabled")));
        if (!flag) {
            return Fail<DpiRequest>(api_error::kOutOfRange, QStringLiteral("enabled must be on or off"));
        }
        // The flag is stored as 1 or 0, the form the stage's stageActive byte takes.
        r.enabled = *flag ? 1 : 0;
    }
    return {r, {}};
}

Parsed<int> ParseMousePollingArgs(const ApiArgs& args)
{
    ApiProblem problem;
    if (!OnlyKnownKeys(args, {QStringLiteral("polling")}, problem)) {
        return {std::nullopt, problem};
    }
    std::optional<int> polling;
    if (!TakeNumber(args, QStringLiteral("polling"), 0, kMouseReportStages - 1, polling, problem)) {
        return {std::nullopt, problem};
    }
    // An empty map passes the key and range checks, so it is refused here.
    if (!polling) {
        return Fail<int>(api_error::kInvalidArgument, QStringLiteral("nothing to set"));
    }
    return {polling, {}};
}

} // namespace orvid
