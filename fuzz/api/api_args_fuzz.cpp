// The device API's argument parsers over what another program on the bus may send: the input is
// "name=value" lines (a line without '=' is a bare value); every parser sees the map and each
// value, and a key function that parses is encoded as the key page would.
#include "app/device_api_args.h"
#include "app/device_api_audio_args.h"
#include "app/device_api_mouse_args.h"

#include <QString>

#include <cstddef>
#include <cstdint>

using namespace orvid;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    platform::ApiArgs args;
    QStringList bare;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) {
            bare << line;
        } else {
            args.insert(line.left(eq), line.mid(eq + 1));
        }
    }
    const std::vector<QString> modes = {QStringLiteral("light_mode_none"), QStringLiteral("light_mode_wave"),
                                        QStringLiteral("light_mode_static"),
                                        QStringLiteral("light_mode_snake")};
    const std::vector<int> visible = {0, 1, 1, 1};
    const std::vector<QString> macros = {QStringLiteral("burst"), QStringLiteral("宏 2")};
    (void)ParseLightArgs(args, modes, visible);
    (void)ParseSettingsArgs(args);
    (void)ParseAudioArgs(args);
    (void)ParseLightArgs(args, modes, visible, 4);
    (void)ParseMousePollingArgs(args);
    // A mouse's DPI changes against the simulated mouse's scale and one never reported.
    const MouseDpiScale scale{kTwoRangeSensor, 50, 165, 50};
    const Parsed<DpiRequest> dpi = ParseDpiArgs(args, scale);
    if (dpi.ok() && dpi.value->dpi && !scale.StepsOfDpi(*dpi.value->dpi)) {
        __builtin_trap(); // a DPI taken is one the mouse can hold
    }
    (void)ParseDpiArgs(args, MouseDpiScale{});
    const Parsed<KeyPageState> key = ParseKeyFunction(args, macros);
    if (key.ok()) {
        const KeyAssignmentBytes working{7, 0x20, 0x00, 0x04};
        (void)EncodeKeyPage(*key.value, working, working, static_cast<int>(macros.size()));
    }
    for (const QString& value : bare + args.values()) {
        (void)ParseKeyPosition(value);
        (void)ParseMouseButton(value);
        (void)ParseProfileChoice(value, macros);
        (void)ParseProfileName(value);
        (void)ParseColour(value);
        (void)CheckCallerFile(value, true, false);
        (void)CheckCallerFile(value, false, false);
    }
    return 0;
}
