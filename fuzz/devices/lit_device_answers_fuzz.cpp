// Input: a settings block as a mouse pad or a headset answers it (byte 0 the profile number, then
// the block, zero-filled when short), then light list entries of 11 bytes each. The block is decoded
// as the device object takes it, and its mode, speed and brightness drive a light engine of each
// kind for a few passes with the light list, whatever their values.
#include "devices/light_engine.h"
#include "devices/light_settings_block.h"

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace orvid;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    std::vector<uint8_t> read(data + 1, data + std::min(size, 1 + kLightSettingsSize));
    read.resize(kLightSettingsSize, 0);
    const std::vector<int> modeValues{0, 1, 2, 3, 4, 5, 6, 7, 8};
    const LightSettingsBlock block = DecodeLightSettingsBlock(data[0], read.data(), modeValues);

    std::vector<LightListEntry> list;
    for (size_t at = 1 + kLightSettingsSize; at + 11 <= size && list.size() < 400; at += 11) {
        LightListEntry e;
        e.ledRegMode = data[at];
        e.ledBrightness = data[at + 1];
        e.ledSpeed = data[at + 2];
        e.ledDirection = data[at + 3];
        e.ledMultiColor = data[at + 4];
        e.red = data[at + 5];
        e.green = data[at + 6];
        e.blue = data[at + 7];
        e.present = data[at + 8];
        list.push_back(e);
    }
    LedEffect step;
    step.ledRegMode = block[4];
    step.ledSpeed = block[9];
    step.ledBrightness = block[10];
    step.time = block[11];
    for (LightEngineKind kind : {LightEngineKind::Headset, LightEngineKind::Pad}) {
        LightEngine engine(kind, kind == LightEngineKind::Headset ? 13 : 15);
        LightEngineState state;
        state.mode = block[kBlockMode];
        state.level = block[kBlockLevel];
        state.speed = block[kBlockSpeed];
        state.direction = block[12];
        state.colourful = block[kBlockColourful];
        state.red = block[kBlockRed];
        engine.SetState(state);
        engine.SetLightList(list);
        engine.SetEffectList({step, step});
        for (uint32_t pass = 0; pass < 300; ++pass) {
            engine.Pass(pass * 16);
        }
    }
    return 0;
}
