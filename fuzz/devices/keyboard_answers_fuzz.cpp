// Input: byte 0 the key count of the information block, byte 1 the number of macros and whether
// (odd) the rest is also taken as macro events, then the bytes of a key table, a key-light table and
// a settings block (zero-filled when short). The rest is also read as the key indices remembered in
// the data folder (JSON text).
#include "devices/keyboard_key_map.h"
#include "devices/keyboard_key_memory.h"
#include "devices/keyboard_macro_area.h"
#include "devices/keyboard_settings_block.h"
#include "macros/macro_event.h"
#include "profiles/json_file_helper.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace orvid;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) {
        return 0;
    }
    const int keyCount = data[0];
    const bool macro = (data[1] & 1) != 0;
    std::vector<uint8_t> rest(data + 2, data + size);
    std::vector<uint8_t> bytes = rest;
    bytes.resize(2 * kKeyTableBufferSize + kKeyboardSettingsSize, 0);
    const uint8_t* keys = bytes.data();
    const uint8_t* lights = keys + kKeyTableBufferSize;
    const uint8_t* settings = lights + kKeyTableBufferSize;

    const KeyPositionMaps maps = BuildPositionMaps(keys, lights, keyCount);
    for (int k = 0; k < 256; ++k) {
        (void)PositionOfKeyIndex(maps, k);
    }
    if (KeyCountFits(keyCount)) {
        std::vector<uint8_t> table(keys, keys + 3 * keyCount);
        std::vector<KeyListEntry> list = DefaultKeyList();
        for (size_t p = 0; p < list.size(); ++p) {
            const uint8_t* b = lights + (3 * p) % (kKeyTableBufferSize - 3);
            list[p].current = {static_cast<uint16_t>(p), b[0], b[1], b[2]};
        }
        const KeyTableBuild build = BuildKeyTable(table, maps, list, data[1]);
        if (build.table.size() != table.size()) {
            __builtin_trap();
        }
        (void)CollectMacroNumbers(maps, list, data[1]);

        // The written table read back, with the key indices remembered in the input's text.
        std::optional<KeyIndexMemory> memory;
        Json::Value value;
        if (JsonFileHelper::ParseJsonText(std::string(rest.begin(), rest.end()), &value)) {
            memory = KeyIndexMemoryFromJson(value);
            if (memory && KeyIndexMemoryFromJson(KeyIndexMemoryToJson(*memory)) != memory) {
                __builtin_trap();
            }
        }
        const std::optional<RememberedIndices> remembered = RememberedKeyIndices(memory, lights, keyCount);
        const KeyPositionMaps again = BuildPositionMaps(build.table.data(), lights, keyCount, {list, data[1]},
                                                        remembered ? &remembered->keyIndex : nullptr);
        // As a load after an unfinished write takes them: the remembered indices as they are.
        const KeyPositionMaps taken =
            remembered ? MapsFromKeyIndices(remembered->keyIndex, lights, keyCount) : KeyPositionMaps();
        for (const KeyPositionMaps* built : {&again, &taken}) {
            for (int p = 0; p < kKeyboardKeyPositions; ++p) {
                const uint8_t k = built->keyIndex[static_cast<size_t>(p)];
                if (k != kNoKeyIndex && (k >= keyCount || built->light[static_cast<size_t>(p)] != lights[k])) {
                    __builtin_trap();
                }
                // Only keys coded alike share an index.
                for (int q = 0; q < p && k != kNoKeyIndex; ++q) {
                    const KeyCode& a = kDefaultKeyCodes[static_cast<size_t>(p)];
                    const KeyCode& b = kDefaultKeyCodes[static_cast<size_t>(q)];
                    if (built->keyIndex[static_cast<size_t>(q)] == k &&
                        (a.type != b.type || a.data1 != b.data1 || a.data2 != b.data2)) {
                        __builtin_trap();
                    }
                }
            }
        }
    }

    std::vector<int> modes;
    for (size_t i = 0; i < std::min<size_t>(rest.size(), 40); ++i) {
        modes.push_back(rest[i]);
    }
    const KeyboardSettingsBlock kept = KeepReadBlock(settings, data[1], modes);
    const KeyboardSettingsView view = ViewOf(kept);
    LightInfo light;
    light.selectItem = static_cast<uint8_t>(view.mode);
    light.speed = view.speed;
    const KeyboardSettingsBlock written = BlockToWrite(kept, light, KeyboardSettings{}, modes, 0);
    if (written[16] != 0 || written[0] != 0 || view.speed > 4) {
        __builtin_trap();
    }

    if (macro) {
        MacroEventList events;
        for (size_t i = 0; i + 4 <= rest.size() && events.size() < 250; i += 4) {
            MacroEvent event;
            event.delay = static_cast<uint16_t>(rest[i] | rest[i + 1] << 8);
            event.type = rest[i + 2] & 0x7F;
            event.action = (rest[i + 3] & 1) ? "down" : "up";
            event.button = rest[i + 3];
            events.push_back(event.DeviceForm());
        }
        const std::vector<MacroEventList> macros = {events, events};
        const std::vector<uint8_t> area = BuildMacroArea(macros);
        if (area.size() != MacroAreaLength(macros) || area[0] != 0xAA || area[1] != 0x55) {
            __builtin_trap();
        }
    }
    return 0;
}
