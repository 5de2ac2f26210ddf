// The mouse's light engine driven by arbitrary settings, music input (the audio side's spectrum
// values, any 32-bit value), flashes and ticks: no step reads or writes past its layouts.
// Input: 12 bytes of settings (mode, level, levels, speed, direction, colourful, the two triple
// words), then operations of one byte each (0-3 ticks, 4 a flash, 5 a step, 6 and up nine music
// values of 4 bytes each taken from what follows). Every light's intensity stays 0-255.
#include "devices/mouse_light_engine.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace orvid;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 12) {
        return 0;
    }
    MouseLightSettings s;
    s.mode = data[0] % 20;
    s.level = int(int8_t(data[1]));
    s.levels = int(int8_t(data[2]));
    s.speed = int(int8_t(data[3]));
    s.fx = data[4] & 1;
    s.colourful = data[5] & 1;
    s.red = data[6];
    s.green = data[7];
    // The triple's words: style and background, effect colour and the music colourful flag.
    s.tripleFirst = int32_t(uint32_t(data[8]) | uint32_t(data[9]) << 8 | uint32_t(data[10]) << 16 |
                            uint32_t(data[11]) << 24);
    s.tripleSecond = int32_t(uint32_t(data[11]) | uint32_t(data[10]) << 8 | uint32_t(data[9]) << 16 |
                             uint32_t(data[8]) << 24);
    MouseLightEngine engine(data[0] | 1u);
    engine.SetSettings(s);
    size_t at = 12;
    while (at < size) {
        const uint8_t op = data[at++];
        if (op < 4) {
            engine.Tick(op);
        } else if (op == 4) {
            engine.Flash();
        } else if (op == 5) {
            engine.Step();
        } else {
            int32_t values[mslight::kMusicInputs] = {};
            const size_t n = std::min<size_t>((size - at) / 4, mslight::kMusicInputs);
            std::memcpy(values, data + at, n * 4);
            at += n * 4;
            engine.FeedSpectrum(values, int(op % 12));
        }
    }
    engine.GetColours();
    for (int light = 0; light < mslight::kLights; ++light) {
        if (engine.Intensity(light) < 0 || engine.Intensity(light) > 255) {
            std::abort();
        }
    }
    return 0;
}
