// The simulated keyboard as a person would see it lit: every key of the keyboard picture in the
// colour its light shows in the last light frame (the frame holds 3 bytes per light number; the
// key-light table gives each key index its light number).
#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orvid::devsim {

class SimDevice;

struct PictureKey
{
    int position; // the keyboard's key position
    int row;      // 0 top - 5 bottom
    const char* legend;
    float x, y, w, h; // key units
};

const std::vector<PictureKey>& KeyboardPictureKeys();

// One key of the picture with its light and colour.
struct LitKey
{
    PictureKey key;
    int light = -1; // -1: the key has no light
    uint8_t red = 0, green = 0, blue = 0;
};

// The picture keys lit from the device's last frame and key-light table.
std::vector<LitKey> LightKeyboard(SimDevice& device);

// Text: one line per row, "legend:rrggbb" per key ("legend:-" for a key without a light).
std::string PictureText(const std::vector<LitKey>& keys);
// JSON: {"keys": [{"position", "legend", "light", "rgb", "x", "y", "w", "h"}], "unit": pixels}.
Json::Value PictureData(const std::vector<LitKey>& keys);

// Writes the picture described by PictureData as a PNG file; false when it can't be written.
bool WritePicturePng(const Json::Value& data, const std::string& path);

} // namespace orvid::devsim
