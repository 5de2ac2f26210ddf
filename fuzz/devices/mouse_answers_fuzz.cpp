// The mouse's device answers as the mouse object takes them: the information block (its DPI scale),
// the key table (the button map, and the table written back) and a settings block (read, and a
// block built from values taken from the same bytes).
// Input: 34 bytes of information block, a key table of 3 × (byte 5) bytes, 71 bytes of settings
// block (zero-filled when short).
#include "devices/keyboard_key_map.h"
#include "devices/mouse_button_table.h"
#include "devices/mouse_dpi_scale.h"
#include "devices/mouse_settings_block.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

using namespace orvid;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    bytes.resize(34 + kKeyTableBufferSize + kMouseSettingsSize, 0);
    const uint8_t* info = bytes.data();
    const uint8_t* keys = info + 34;
    const uint8_t* settings = keys + kKeyTableBufferSize;

    const MouseDpiScale scale = DpiScaleOfInfo(info, 34);
    for (int v : {0, 1, 47, 48, 49, scale.steps, scale.steps + 1, 65535}) {
        const int dpi = scale.DpiOfSteps(v);
        const std::optional<int> back = scale.StepsOfDpi(dpi);
        // A DPI a step shows converts back to that step.
        if (scale.Known() && v <= scale.steps && back != v) {
            __builtin_trap();
        }
    }

    const int keyCount = info[5];
    const std::vector<uint8_t> noLights(kKeyTableBufferSize, 0);
    const KeyPositionMaps maps =
        BuildPositionMaps(keys, noLights.data(), keyCount, {}, nullptr, kMousePositionSet);
    for (int p = kMouseButtons; p < kKeyboardKeyPositions; ++p) {
        if (maps.keyIndex[static_cast<size_t>(p)] != kNoKeyIndex) {
            __builtin_trap();
        }
    }
    if (KeyCountFits(keyCount)) {
        const std::vector<uint8_t> table(keys, keys + 3 * keyCount);
        const KeyTableBuild build =
            BuildKeyTable(table, maps, DefaultKeyList(kMousePositionSet), info[6], kMousePositionSet);
        if (build.table != table) {
            __builtin_trap(); // every button at its default: the table stays as the mouse holds it
        }
    }

    MouseSettingsBlock block{};
    std::memcpy(block.data(), settings, block.size());
    const std::vector<int> modes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const MouseSettingsView view = ViewOfMouseBlock(block, info[0], modes);
    if (view.hasMode && (view.mode < 0 || view.mode >= static_cast<int>(modes.size()))) {
        __builtin_trap();
    }
    MouseBlockSource source;
    source.light.selectItem = settings[1];
    source.light.light = settings[2];
    source.light.speed = settings[3];
    source.modeList = std::vector<int>(modes.begin(), modes.begin() + info[7] % 13);
    source.reportStage = static_cast<int8_t>(settings[11]);
    source.activeStage = static_cast<int8_t>(settings[12]);
    for (size_t i = 0; i < settings[13] % 9; ++i) {
        source.stages.push_back({settings[14 + i], 0, static_cast<uint16_t>(settings[15 + i] << 8), 1, 0, 0, 0});
    }
    const MouseSettingsBlock built = BuildMouseSettingsBlock(source);
    if (built[mouse_byte::kReportStage] >= kMouseReportStages || built[mouse_byte::kActiveStage] >= kMouseDpiStages ||
        built[mouse_byte::kSpeed] > kMouseMaxSpeed || built[mouse_byte::kLevel] > kMouseMaxBrightness) {
        __builtin_trap();
    }
    return 0;
}
