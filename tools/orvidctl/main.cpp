// orvidctl: Orvid Sync's devices from the command line, over the program's session-bus API.
#include "tools/orvidctl/sync_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <functional>
#include <map>

namespace {

using orvidctl::CallResult;
using orvidctl::SyncClient;

// Exit codes a script can test.
enum Exit : int
{
    kExitDone = 0,
    kExitRefused = 1,     // the program refused the request or the device failed
    kExitUsage = 2,       // the command line is wrong
    kExitNoDevice = 3,    // no such device connected
    kExitUnreachable = 4, // no session bus, or the program could not be reached or started
};

// Checked on the raw arguments in main before option parsing, so -h or --help prints this text
// even when other options are invalid.
const char* const kHelp = R"(Usage: orvidctl [OPTION]... COMMAND [ARGUMENT]...
Configure the devices of Orvid Sync from the command line and from scripts.
Orvid Sync is started hidden in the tray when it is not running.

Commands:
  list                          the connected devices: id, kind, link, firmware,
                                battery (when known) and current profile
  profile list                  the profiles of the device (* marks the current one)
  profile select PROFILE        make PROFILE (name or number) the current profile
                                and send it to the device
  profile create [NAME]         a new profile from the defaults; it becomes current
  profile export FILE           write the current profile (or --profile PROFILE)
                                to FILE; an existing FILE needs --force
  profile import FILE           add the profile in FILE to the device's profiles
  profile rename PROFILE NAME   give PROFILE (name or number) the name NAME
  light get                     the device's lighting (keyboard, mouse or mouse pad)
  light modes                   the lighting modes the device offers
  light set SETTING=VALUE...    mode=NAME|NUMBER brightness=0-9 (a mouse: 0-4)
                                speed=0-4 direction=0|1 colour=#rrggbb
                                colourful=on|off
  key set KEY SETTING=VALUE...  assign a function to KEY (a name such as F1, or a
                                position 0-125): function=default|mouse|swing|wheel|
                                dpi|fire|keyboard|media|system|macro|gun|shortcut
                                with item=, key=, modifier=, direction=, count=,
                                pause=, speed=, interval=, shots=, macro=, mode=,
                                repeat= (see Key functions below); on a mouse KEY
                                is a button: left, right, middle, forward, back,
                                dpi-up, dpi-down, dpi-cycle, gm, m8, fire, or 0-10
  macro list                    the device's macros (used: assigned to a key)
  macro download                send the macros the keys use to the device
  settings get                  the device's settings
  settings set SETTING=VALUE... keyboards: polling=1000|500|250|125
                                winlock=on|off wflag=on|off key6=on|off
                                repeat-rate=0-100 repeat-delay=250|500|750|1000;
                                mice: polling=0-4 (the polling-rate step)
  dpi get                       a mouse's DPI stages (* marks the one in use)
  dpi set SETTING=VALUE...      stage=0-4 with dpi=N dpi-y=N colour=#rrggbb
                                enabled=on|off, and/or active=0-4 (the stage in
                                use); DPI values within the mouse's range
  audio get                     the headset's sound: equaliser, custom equalisers,
                                microphone, monitor and voice changer
  eq get                        the headset's equaliser
  eq set SETTING=VALUE...       preset=1-13 (13: the custom equaliser chosen)
                                band0=...band9= -20 to 20, custom=NAME
  eq save NAME                  save the bands as the custom equaliser NAME
  eq delete NAME                delete the custom equaliser NAME
  mic set SETTING=VALUE...      the headset's microphone: level=0-100 on=on|off
  monitor set SETTING=VALUE...  hearing your own voice: level=0-100 on=on|off
  voice set SETTING=VALUE...    the voice changer: on=on|off choice=1-4
  shooting list                 the mouse's four guns: bullets set, events
  shooting export GUN FILE      write gun GUN (1-4) to FILE (".Shoot" is added
                                when missing); an existing FILE needs --force
  shooting import GUN FILE      replace gun GUN with the gun file FILE (checked
                                first: a file that is no gun file changes nothing)
  shooting write                write the four guns to the mouse
  watch                         print a line whenever a device comes or goes or
                                its profile changes, until interrupted

Key functions:
  function= also takes the name the window shows (Mouse button, Fire key,
  Keyboard key ...), item= its number, its name in the window or its internal
  name (media_vol_add), key= a key name as the window shows it (A, F1, Space);
  case is ignored and - or _ may stand for a space (item=volume-up). The items:
  mouse     Left button, Middle button, Right button, Forward button,
            Back button
  dpi       DPI up, DPI down, DPI cycle
  media     Media player, Play/Pause, Stop, Previous track, Next track,
            Volume down, Volume up, Mute, Home page, Refresh, Browser stop,
            Back, Forward, Favourites, Search, My computer, Calculator, Mail
  system    Power off, Sleep, Wake up
  shortcut  Open, New, Undo, Save, Copy, Cut, Paste, Find, Select all,
            Zoom out, Zoom in
  gun       Gun key 1, Gun key 2, Gun key 3, Gun key 4

Options:
  -d, --device DEVICE   the device: an id of 'list' (keyboard, mouse, mousepad,
                        headset) or its number; default: the first keyboard,
                        else the first device
      --json            print the answer as JSON (errors too, on standard output)
      --profile PROFILE the profile to export (default: the current one)
      --force           let export overwrite an existing file
      --no-start        do not start Orvid Sync when it is not running
      --timeout SECONDS how long to wait for Orvid Sync (default 20)
  -h, --help            show this help and exit
      --version         show the version and exit

Exit status:
  0  done
  1  Orvid Sync refused the request (a value out of range, a name taken, ...) or
     the device did not take it; nothing was changed where the value was refused
  2  the command line is wrong
  3  the device is not connected
  4  Orvid Sync could not be reached (no session bus, not started)

Examples:
  orvidctl profile select Racing
  orvidctl light set mode=static colour=#ff8800 brightness=9
  orvidctl -d mousepad light set mode=breathing colourful=on speed=2
  orvidctl key set F12 function=media item="Volume up"
  orvidctl --device headset eq set preset=5
  orvidctl --device headset mic set level=75 on=on
  orvidctl --device mouse dpi set stage=2 dpi=1600 colour=#00ff00 enabled=on
  orvidctl --device mouse key set back function=media item="Volume down"
  orvidctl --json list
  orvidctl --device mouse shooting write
)";

// Filled by ParseOptions. By default Orvid Sync is started when absent, and a wait of 20 seconds
// is used. timeoutMs serves both for reaching the program and for each call.
struct Options
{
    bool json = false;
    bool force = false;
    bool start = true;
    int timeoutMs = 20000;
    // Passed unchanged as the first argument of every device call. An empty string is sent as is.
    QString device;
    // Read only by "profile export"; other commands ignore it.
    QString profile;
    // Holds every non-option word in order. "--" and the options with their values are removed.
    QStringList words; // command, verb and arguments
};

// Function-local static streams are created on first use. They buffer, so main and Usage flush
// them before returning.
QTextStream& Out()
{
    static QTextStream out(stdout);
    return out;
}

QTextStream& Err()
{
    static QTextStream err(stderr);
    return err;
}

// Returns kExitUsage so callers can write `return Usage(...)` in one step.
int Usage(const QString& message)
{
    Err() << "orvidctl: " << message << "\nTry 'orvidctl --help'.\n";
    Err().flush();
    return kExitUsage;
}

// Parses the options anywhere on the line; "--" ends them.
bool ParseOptions(const QStringList& args, Options& o, QString& problem)
{
    // Once "--" has been seen, every later argument, even one starting with '-', is taken as a
    // word.
    bool ended = false;
    // Starts at index 1 to skip the program name.
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // Consumes the next argument as the option's value by advancing i, so the value is never
        // parsed as an option or word. For example, "-d mouse list" gives device "mouse" and words
        // ["list"]. It fails when the option is the last argument.
        auto value = [&](QString& into) {
            if (i + 1 >= args.size()) {
                problem = QStringLiteral("%1 needs a value").arg(a);
                return false;
            }
            into = args[++i];
            return true;
        };
        // Words may be interleaved with options: "light --json get" gives words ["light","get"]
        // with json set. The lone "-" counts as a word.
        if (ended || !a.startsWith(QLatin1Char('-')) || a == QLatin1String("-")) {
            o.words << a;
        } else if (a == QLatin1String("--")) {
            ended = true;
        } else if (a == QLatin1String("--json")) {
            o.json = true;
        } else if (a == QLatin1String("--force")) {
            o.force = true;
        } else if (a == QLatin1String("--no-start")) {
            o.start = false;
        } else if (a == QLatin1String("-d") || a == QLatin1String("--device")) {
            if (!value(o.device))
                return false;
        } else if (a.startsWith(QLatin1String("--device="))) {
            // mid(9) skips the nine characters of "--device=", so "--device=mouse" gives "mouse".
            // No other option has an "=" form; "--profile=x" ends up as an unknown option.
            o.device = a.mid(9);
        } else if (a == QLatin1String("--profile")) {
            if (!value(o.profile))
                return false;
        } else if (a == QLatin1String("--timeout")) {
            QString t;
            if (!value(t))
                return false;
            bool ok = false;
            // The range 1 to 600 seconds keeps timeoutMs at 600000 or less. Non-numeric text such
            // as "5s" fails toInt and is rejected.
            const int s = t.toInt(&ok);
            if (!ok || s < 1 || s > 600) {
                problem = QStringLiteral("--timeout takes 1 to 600 seconds");
                return false;
            }
            o.timeoutMs = s * 1000;
        } else {
            problem = QStringLiteral("unknown option %1").arg(a);
            return false;
        }
    }
    return true;
}

// SETTING=VALUE words as a map; false when one has no '=' or a setting comes twice.
bool SettingsOf(const QStringList& words, QVariantMap& out, QString& problem)
{
    // Each word is split at its first '=', so "colour=#ff8800" gives key "colour", and "a=b=c"
    // gives value "b=c". Values stay strings; their meaning and range are judged by Orvid Sync.
    for (const QString& w : words) {
        const int eq = w.indexOf(QLatin1Char('='));
        // A result of -1 (no '=') and 0 (an empty name, as in "=5") are both rejected. An empty
        // value, as in "mode=", is accepted.
        if (eq <= 0) {
            problem = QStringLiteral("'%1' is not SETTING=VALUE").arg(w);
            return false;
        }
        const QString key = w.left(eq);
        if (out.contains(key)) {
            problem = QStringLiteral("%1 is given twice").arg(key);
            return false;
        }
        out.insert(key, w.mid(eq + 1));
    }
    // Build always passes at least one word, so this case is reached only by a call with an empty
    // list.
    if (out.isEmpty()) {
        problem = QStringLiteral("give at least one SETTING=VALUE");
        return false;
    }
    return true;
}

// Booleans are shown as on/off, matching the on|off values the command line takes. Every other
// value uses QVariant's string conversion.
QString Text(const QVariant& v)
{
    if (v.userType() == QMetaType::Bool) {
        return v.toBool() ? QStringLiteral("on") : QStringLiteral("off");
    }
    return v.toString();
}

// A JSON object or array is printed as an indented document. Anything else is wrapped, so --json
// output always starts with '{' or '['.
void PrintJson(const QVariant& v)
{
    const QJsonValue json = QJsonValue::fromVariant(v);
    if (json.isObject()) {
        Out() << QJsonDocument(json.toObject()).toJson(QJsonDocument::Indented);
    } else if (json.isArray()) {
        Out() << QJsonDocument(json.toArray()).toJson(QJsonDocument::Indented);
    } else {
        // A bare value as a one-member object, so that every answer parses as a document.
        Out() << QJsonDocument(QJsonObject{{QStringLiteral("result"), json}}).toJson(QJsonDocument::Indented);
    }
}

// QVariantMap iterates in key order, so the lines come out sorted by setting name. The skip list
// drops keys; "light get" uses it to leave out modes, which "light modes" prints instead.
void PrintMap(const QVariantMap& m, const QStringList& skip = {})
{
    for (auto it = m.constBegin(); it != m.constEnd(); ++it) {
        if (!skip.contains(it.key())) {
            Out() << it.key() << ": " << Text(it.value()) << '\n';
        }
    }
}

// Prints one tab-separated line per device, in the order of the answer's list. Battery shows "-"
// when the answer has no battery key, and otherwise the value with a '%' appended.
void PrintDevices(const QVariant& v)
{
    for (const QVariant& item : v.toList()) {
        const QVariantMap d = item.toMap();
        Out() << d.value(QStringLiteral("id")).toString() << '\t'
              << d.value(QStringLiteral("class")).toString() << '\t'
              << d.value(QStringLiteral("link")).toString() << "\tfirmware "
              << d.value(QStringLiteral("firmware")).toString() << "\tbattery "
              << (d.contains(QStringLiteral("battery")) ? d.value(QStringLiteral("battery")).toString() + '%'
                                                        : QStringLiteral("-"))
              << "\tprofile " << d.value(QStringLiteral("profile")).toString() << '\n';
    }
}

// markKey names the boolean that earns the "* " marker: "selected" for profiles and "used" for
// macros. Entries without it get two spaces, so the columns stay aligned.
void PrintNumbered(const QVariant& v, const char* markKey)
{
    for (const QVariant& item : v.toList()) {
        const QVariantMap m = item.toMap();
        const bool marked = m.value(QString::fromLatin1(markKey)).toBool();
        Out() << (marked ? "* " : "  ") << m.value(QStringLiteral("number")).toString() << '\t'
              << m.value(QStringLiteral("name")).toString() << '\n';
    }
}

// The sound settings as "name: value" lines (the equaliser's only, or all).
void PrintAudio(const QVariantMap& m, bool eqOnly)
{
    // Each band value is converted to text and joined with spaces into a single "bands:" line.
    QStringList bands;
    for (const QVariant& b : m.value(QStringLiteral("bands")).toList()) {
        bands << b.toString();
    }
    Out() << "preset: " << m.value(QStringLiteral("preset")).toString() << '\n';
    Out() << "bands: " << bands.join(QLatin1Char(' ')) << '\n';
    // "custom:" appears only when the answer has that key. "customs:" is always printed and is
    // empty when there are none.
    if (m.contains(QStringLiteral("custom"))) {
        Out() << "custom: " << m.value(QStringLiteral("custom")).toString() << '\n';
    }
    Out() << "customs: " << m.value(QStringLiteral("customs")).toStringList().join(QStringLiteral(", ")) << '\n';
    if (eqOnly) {
        return;
    }
    // These seven keys are printed even when the answer lacks them. A missing key shows an empty
    // value after the colon.
    for (const char* key : {"mic-on", "mic-level", "monitor-on", "monitor-level", "voice-on", "voice-choice", "chip"}) {
        Out() << key << ": " << Text(m.value(QString::fromLatin1(key))) << '\n';
    }
}

// The SETTING=VALUE words of "mic set", "monitor set", "voice set" and "eq set" as the API's names
// (level= of "mic set" is mic-level=); false with a problem for a setting the command has not.
bool AudioSettings(const QString& command, QVariantMap& given, QString& problem)
{
    // Maps each command to its own command-line names and the API names they stand for. "eq" is
    // left out because its settings pass through unchanged. Build calls this only with eq, mic,
    // monitor or voice, so at() below always finds an entry.
    static const std::map<QString, std::map<QString, QString>> kNames = {
        {QStringLiteral("mic"), {{QStringLiteral("level"), QStringLiteral("mic-level")},
                                 {QStringLiteral("on"), QStringLiteral("mic-on")}}},
        {QStringLiteral("monitor"), {{QStringLiteral("level"), QStringLiteral("monitor-level")},
                                     {QStringLiteral("on"), QStringLiteral("monitor-on")}}},
        {QStringLiteral("voice"), {{QStringLiteral("on"), QStringLiteral("voice-on")},
                                   {QStringLiteral("choice"), QStringLiteral("voice-choice")}}},
    };
    if (command == QLatin1String("eq")) {
        for (auto it = given.constBegin(); it != given.constEnd(); ++it) {
            const QString& k = it.key();
            // Accepts exactly "band" plus one digit, so band0 to band9 pass and "band10" is
            // refused here.
            const bool band = k.size() == 5 && k.startsWith(QLatin1String("band")) && k[4].isDigit();
            if (!band && k != QLatin1String("preset") && k != QLatin1String("custom")) {
                problem = QStringLiteral("eq set takes preset=, band0= ... band9= and custom=, not %1=").arg(k);
                return false;
            }
        }
        return true;
    }
    const std::map<QString, QString>& names = kNames.at(command);
    QVariantMap renamed;
    for (auto it = given.constBegin(); it != given.constEnd(); ++it) {
        const auto name = names.find(it.key());
        if (name == names.end()) {
            problem = QStringLiteral("%1 set does not take %2=").arg(command, it.key());
            return false;
        }
        renamed.insert(name->second, it.value());
    }
    // given is replaced as a whole, so only the API names reach Orvid Sync. For example, "mic set
    // level=75 on=on" becomes {mic-level: "75", mic-on: "on"}.
    given = renamed;
    return true;
}

// A mouse's DPI stages, one a line: "* 1  800 dpi  #00ff00  on" (* the stage in use).
void PrintDpi(const QVariant& v)
{
    // A stage with a dpi key shows its DPI, adding "x" and dpiY when xy is true. For example,
    // stage 2 in use with dpi 1600, xy and dpiY 800 prints "* 2", a tab, then "1600x800 dpi". A
    // stage without dpi shows its step count instead.
    const QVariantMap m = v.toMap();
    const int active = m.value(QStringLiteral("active")).toInt();
    for (const QVariant& entry : m.value(QStringLiteral("stages")).toList()) {
        const QVariantMap stage = entry.toMap();
        const int n = stage.value(QStringLiteral("stage")).toInt();
        Out() << (n == active ? "* " : "  ") << n << '\t';
        if (stage.contains(QStringLiteral("dpi"))) {
            Out() << stage.value(QStringLiteral("dpi")).toInt();
            if (stage.value(QStringLiteral("xy")).toBool()) {
                Out() << 'x' << stage.value(QStringLiteral("dpiY")).toInt();
            }
            Out() << " dpi";
        } else {
            Out() << stage.value(QStringLiteral("steps")).toInt() << " steps";
        }
        Out() << '\t' << stage.value(QStringLiteral("colour")).toString() << '\t'
              << (stage.value(QStringLiteral("enabled")).toBool() ? "on" : "off") << '\n';
    }
}

// The order of the checks matters. The ".UnknownDevice" suffix is tested first, so that error
// gives 3 even under org.orvid.Sync.Error. Other errors in that namespace give 1. Anything else,
// such as a bus error or a timeout, gives 4.
int ExitOf(const CallResult& r)
{
    if (r.ok()) {
        return kExitDone;
    }
    if (r.errorName.endsWith(QLatin1String(".UnknownDevice"))) {
        return kExitNoDevice;
    }
    if (r.errorName.startsWith(QLatin1String("org.orvid.Sync.Error."))) {
        return kExitRefused;
    }
    return kExitUnreachable;
}

// On failure the message always goes to standard error. With --json, an object with the last
// dotted section of the error name is also printed to standard output; for example,
// org.orvid.Sync.Error.UnknownDevice gives "error": "UnknownDevice". On success, --json prints the
// raw answer, and otherwise the request's own printer runs.
int Report(const Options& o, const CallResult& r, const std::function<void(const QVariant&)>& print)
{
    if (!r.ok()) {
        if (o.json) {
            PrintJson(QVariantMap{{QStringLiteral("error"), r.errorName.section(QLatin1Char('.'), -1)},
                                  {QStringLiteral("message"), r.message}});
        }
        Err() << "orvidctl: " << r.message << '\n';
        return ExitOf(r);
    }
    if (o.json) {
        PrintJson(r.value);
    } else {
        print(r.value);
    }
    return kExitDone;
}

// An absolute form of a file named on the command line (the program runs elsewhere).
QString Absolute(const QString& file)
{
    // The path is resolved against orvidctl's working directory, and cleanPath removes "." and
    // "..". For example, "../p.json" from /home/u/x becomes /home/u/p.json.
    return QDir::cleanPath(QDir::current().absoluteFilePath(file));
}

// A D-Bus method name, its arguments in call order, and the printer used for a successful text
// answer.
struct Request
{
    QString method;
    QVariantList args;
    std::function<void(const QVariant&)> print;
};

// What the words ask for; false with a usage problem.
bool Build(const Options& o, Request& r, QString& problem)
{
    const QStringList& w = o.words;
    // The command is the first two words joined by a space. For example,
    // ["profile","select","Racing"] gives "profile select", which also labels the argument-count
    // error.
    const QString command = w.value(0) + (w.size() > 1 ? QLatin1Char(' ') + w.value(1) : QString());
    // Counts every word, including the command and verb. "profile select Racing" has three words,
    // hence count(3,3). Setting commands allow up to 64 words.
    auto count = [&](int min, int max) {
        if (w.size() < min || w.size() > max) {
            problem = QStringLiteral("wrong number of arguments for '%1'").arg(command);
            return false;
        }
        return true;
    };
    const auto printName = [](const QVariant& v) { Out() << v.toString() << '\n'; };
    const QString device = o.device;
    // Matched on the first word alone, so "list extra" reaches count(1,1) and fails as a wrong
    // argument count rather than an unknown command.
    if (w.value(0) == QLatin1String("list")) {
        r = {QStringLiteral("Devices"), {}, PrintDevices};
        return count(1, 1);
    }
    if (command == QLatin1String("profile list")) {
        // r is filled before the count is checked. When the count fails, main returns a usage
        // error and the request is never sent.
        r = {QStringLiteral("Profiles"), {device}, [](const QVariant& v) { PrintNumbered(v, "selected"); }};
        return count(2, 2);
    }
    if (command == QLatin1String("profile select")) {
        r = {QStringLiteral("SelectProfile"), {device, w.value(2)}, printName};
        return count(3, 3);
    }
    if (command == QLatin1String("profile create")) {
        // count(2,3) lets the name be absent. w.value(2) then yields an empty string, which is
        // sent as the name.
        r = {QStringLiteral("CreateProfile"), {device, w.value(2)}, printName};
        return count(2, 3);
    }
    if (command == QLatin1String("profile export")) {
        // An empty o.profile is sent when --profile was not given. The force flag is sent as a
        // boolean so Orvid Sync can refuse to overwrite an existing file.
        r = {QStringLiteral("ExportProfile"), {device, o.profile, Absolute(w.value(2)), o.force}, printName};
        return count(3, 3);
    }
    if (command == QLatin1String("profile import")) {
        r = {QStringLiteral("ImportProfile"), {device, Absolute(w.value(2))}, printName};
        return count(3, 3);
    }
    if (command == QLatin1String("profile rename")) {
        r = {QStringLiteral("RenameProfile"), {device, w.value(2), w.value(3)}, printName};
        return count(4, 4);
    }
    if (command == QLatin1String("light get")) {
        r = {QStringLiteral("GetLight"), {device}, [](const QVariant& v) { PrintMap(v.toMap(), {"modes"}); }};
        return count(2, 2);
    }
    if (command == QLatin1String("light modes")) {
        // Uses the same GetLight call as "light get" but prints only the modes list, with "* " on
        // the entry whose number equals the current mode.
        r = {QStringLiteral("GetLight"), {device}, [](const QVariant& v) {
                 const int current = v.toMap().value(QStringLiteral("mode")).toInt();
                 for (const QVariant& m : v.toMap().value(QStringLiteral("modes")).toList()) {
                     const QVariantMap mode = m.toMap();
                     const int n = mode.value(QStringLiteral("number")).toInt();
                     Out() << (n == current ? "* " : "  ") << n << '\t'
                           << mode.value(QStringLiteral("name")).toString() << '\n';
                 }
             }};
        return count(2, 2);
    }
    if (command == QLatin1String("dpi get")) {
        r = {QStringLiteral("GetDpi"), {device}, PrintDpi};
        return count(2, 2);
    }
    if (command == QLatin1String("dpi set")) {
        QVariantMap settings;
        // The count is checked first. With at least three words, SettingsOf always receives at
        // least one setting word.
        if (!count(3, 64) || !SettingsOf(w.mid(2), settings, problem)) {
            return false;
        }
        r = {QStringLiteral("SetDpi"), {device, settings}, PrintDpi};
        return true;
    }
    if (command == QLatin1String("light set") || command == QLatin1String("settings set")) {
        QVariantMap settings;
        if (!count(3, 64) || !SettingsOf(w.mid(2), settings, problem)) {
            return false;
        }
        // "light set" and "settings set" differ only in the method name; both print the returned
        // settings as name: value lines.
        r = {w.value(0) == QLatin1String("light") ? QStringLiteral("SetLight")
                                                  : QStringLiteral("SetSettings"),
             {device, settings},
             [](const QVariant& v) { PrintMap(v.toMap()); }};
        return true;
    }
    if (command == QLatin1String("key set")) {
        QVariantMap settings;
        // KEY is the third word, and the settings start at the fourth, so at least one setting is
        // required.
        if (!count(4, 64) || !SettingsOf(w.mid(3), settings, problem)) {
            return false;
        }
        // Prints the key name, its position, the function and the assignment string after a
        // literal "0x".
        r = {QStringLiteral("SetKey"), {device, w.value(2), settings}, [](const QVariant& v) {
                 const QVariantMap m = v.toMap();
                 Out() << m.value(QStringLiteral("key")).toString() << " ("
                       << m.value(QStringLiteral("position")).toInt()
                       << "): " << m.value(QStringLiteral("function")).toString() << " 0x"
                       << m.value(QStringLiteral("assignment")).toString() << '\n';
             }};
        return true;
    }
    if (command == QLatin1String("macro list")) {
        r = {QStringLiteral("Macros"), {device}, [](const QVariant& v) { PrintNumbered(v, "used"); }};
        return count(2, 2);
    }
    if (command == QLatin1String("macro download")) {
        r = {QStringLiteral("DownloadMacros"), {device}, [](const QVariant& v) {
                 Out() << v.toInt() << " macros sent\n";
             }};
        return count(2, 2);
    }
    if (command == QLatin1String("audio get") || command == QLatin1String("eq get")) {
        const bool eqOnly = w.value(0) == QLatin1String("eq");
        r = {QStringLiteral("GetAudio"), {device}, [eqOnly](const QVariant& v) { PrintAudio(v.toMap(), eqOnly); }};
        return count(2, 2);
    }
    if (command == QLatin1String("eq save") || command == QLatin1String("eq delete")) {
        // Sends a one-entry map, {save: NAME} or {delete: NAME}, through SetAudio and prints the
        // equaliser part of the answer.
        r = {QStringLiteral("SetAudio"), {device, QVariantMap{{w.value(1) == QLatin1String("save")
                                                                   ? QStringLiteral("save")
                                                                   : QStringLiteral("delete"),
                                                               w.value(2)}}},
             [](const QVariant& v) { PrintAudio(v.toMap(), true); }};
        return count(3, 3);
    }
    if (command == QLatin1String("eq set") || command == QLatin1String("mic set") ||
        command == QLatin1String("monitor set") || command == QLatin1String("voice set")) {
        QVariantMap given;
        // The checks run in order and stop at the first problem: argument count, SETTING=VALUE
        // syntax, then the names each command allows.
        if (!count(3, 64) || !SettingsOf(w.mid(2), given, problem) ||
            !AudioSettings(w.value(0), given, problem)) {
            return false;
        }
        const bool eqOnly = w.value(0) == QLatin1String("eq");
        r = {QStringLiteral("SetAudio"), {device, given},
             [eqOnly](const QVariant& v) { PrintAudio(v.toMap(), eqOnly); }};
        return true;
    }
    if (command == QLatin1String("shooting list")) {
        r = {QStringLiteral("Guns"), {device}, [](const QVariant& v) {
                 for (const QVariant& item : v.toList()) {
                     const QVariantMap m = item.toMap();
                     Out() << m.value(QStringLiteral("number")).toInt() << '\t'
                           << m.value(QStringLiteral("name")).toString() << '\t'
                           << m.value(QStringLiteral("bullets")).toInt() << " bullets\t"
                           << m.value(QStringLiteral("events")).toInt() << " events\n";
                 }
             }};
        return count(2, 2);
    }
    if (command == QLatin1String("shooting export")) {
        // The gun number is passed as the word given; its range 1 to 4 is checked by Orvid Sync.
        r = {QStringLiteral("ExportGun"), {device, w.value(2), Absolute(w.value(3)), o.force}, printName};
        return count(4, 4);
    }
    if (command == QLatin1String("shooting import")) {
        r = {QStringLiteral("ImportGun"), {device, w.value(2), Absolute(w.value(3))}, [](const QVariant& v) {
                 Out() << "gun " << v.toInt() << " imported\n";
             }};
        return count(4, 4);
    }
    if (command == QLatin1String("shooting write")) {
        r = {QStringLiteral("WriteGuns"), {device}, [](const QVariant& v) {
                 Out() << v.toInt() << " bytes of shooting data written\n";
             }};
        return count(2, 2);
    }
    if (command == QLatin1String("settings get")) {
        r = {QStringLiteral("GetSettings"), {device}, [](const QVariant& v) { PrintMap(v.toMap()); }};
        return count(2, 2);
    }
    // Reached when no branch matched, including a known command with an unknown verb such as
    // "profile delete".
    problem = w.isEmpty() ? QStringLiteral("no command given")
                          : QStringLiteral("unknown command '%1'").arg(command);
    return false;
}

// Blocks inside client.Watch, which calls the lambda once per event. Only "profile" events carry a
// profile. Output is flushed after each event so that a reader on a pipe sees it at once.
int Watch(const Options& o, SyncClient& client)
{
    const bool json = o.json;
    const bool stayed =
        client.Watch([json](const QString& kind, const QString& device, const QString& profile) {
            if (json) {
                QJsonObject line{{QStringLiteral("event"), kind}, {QStringLiteral("device"), device}};
                if (kind == QLatin1String("profile")) {
                    line.insert(QStringLiteral("profile"), profile);
                }
                Out() << QJsonDocument(line).toJson(QJsonDocument::Compact);
            } else {
                Out() << kind << ' ' << device;
                if (kind == QLatin1String("profile")) {
                    Out() << ' ' << profile;
                }
                Out() << '\n';
            }
            Out().flush();
        });
    // Reached only when client.Watch returns. Its result chooses between exit 0 and exit 4.
    Err() << "orvidctl: Orvid Sync left the bus\n";
    return stayed ? kExitDone : kExitUnreachable;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvidctl"));
    const QStringList args = QCoreApplication::arguments();
    // Help and version are found anywhere among the raw arguments, even after "--", and take
    // precedence over every other option and over usage errors.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        Out() << kHelp;
        return kExitDone;
    }
    if (args.contains(QStringLiteral("--version"))) {
        Out() << "orvidctl (Orvid Sync) " ORVID_VERSION "\n";
        return kExitDone;
    }
    Options o;
    QString problem;
    if (!ParseOptions(args, o, problem)) {
        return Usage(problem);
    }
    // "watch" skips Build and has no Request. Any extra word makes it a usage error.
    const bool watch = o.words.value(0) == QLatin1String("watch");
    Request request;
    if (watch ? o.words.size() != 1 : !Build(o, request, problem)) {
        return Usage(watch ? QStringLiteral("'watch' takes no arguments") : problem);
    }
    SyncClient client;
    QString error;
    // Connect is tried first, then EnsureReady, which may start Orvid Sync unless --no-start was
    // given and waits up to the timeout. Either failure exits with 4; with --json it also prints
    // an "Unreachable" error object.
    if (!client.Connect(&error) || !client.EnsureReady(o.start, o.timeoutMs, &error)) {
        if (o.json) {
            PrintJson(QVariantMap{{QStringLiteral("error"), QStringLiteral("Unreachable")},
                                  {QStringLiteral("message"), error}});
        }
        Err() << "orvidctl: " << error << '\n';
        return kExitUnreachable;
    }
    if (watch) {
        return Watch(o, client);
    }
    // The call uses the same timeout as the start-up wait. Report maps the result to the exit
    // code.
    const int code = Report(o, client.Call(request.method, request.args, o.timeoutMs), request.print);
    // The static streams buffer, so both are flushed before main returns the code.
    Out().flush();
    Err().flush();
    return code;
}
