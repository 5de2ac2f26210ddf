/*
 * Shows the simulated keyboard as it is lit. LightKeyboard finds each picture key's colour in the
 * device's Frame region: first its key index from the factory index order, then its light number
 * from the KeyLight region. PictureText and PictureData turn those lit keys into text or JSON.
 * WritePicturePng reads only the JSON form and draws it as an RGB PNG, writing the chunks itself
 * and compressing the pixel rows with zlib.
 */
#include "tools/devsim/keyboard_picture.h"

#include "tools/devsim/factory_tables.h"
#include "tools/devsim/sim_device.h"

#include "profiles/json_numbers.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace orvid::devsim {

namespace {

// One key unit is drawn as 32 pixels; the JSON also reports this as "unit".
constexpr int kPixelsPerUnit = 32;
// No keyboard is wider or deeper than this many key units.
constexpr double kMaxUnits = 64.0;
// Margin in pixels on every side of the picture.
constexpr int kBorder = 12;
constexpr uint8_t kCase[3] = {0x1B, 0x1D, 0x22};     // the keyboard's case
constexpr uint8_t kUnlitCap[3] = {0x33, 0x36, 0x3D}; // a key whose light is off

// Six lower-case hex digits; the buffer holds them plus the terminating NUL.
std::string Hex(uint8_t r, uint8_t g, uint8_t b)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x%02x", r, g, b);
    return text;
}

} // namespace

// Only the first keyCount key indices count, with keyCount taken from Info byte 5; positions
// reached only by later indices stay unlit (light -1).
std::vector<LitKey> LightKeyboard(SimDevice& device)
{
    const std::vector<uint8_t>& frame = device.RegionAt(RegionId::Frame).bytes;
    const std::vector<uint8_t>& keyLight = device.RegionAt(RegionId::KeyLight).bytes;
    // Reads Info byte 5 directly, so the Info region must hold at least six bytes.
    const int keyCount = device.RegionAt(RegionId::Info).bytes[5];
    std::map<int, int> keyIndexOf; // key position -> key index
    const std::vector<int>& order = KeyboardKeyIndexOrder();
    for (int k = 0; k < keyCount && k < int(order.size()); ++k) {
        // emplace keeps the first key index if a position appeared twice in the order.
        keyIndexOf.emplace(order[size_t(k)], k);
    }
    std::vector<LitKey> keys;
    for (const PictureKey& key : KeyboardPictureKeys()) {
        LitKey lit{key};
        const auto found = keyIndexOf.find(key.position);
        if (found != keyIndexOf.end() && size_t(found->second) < keyLight.size()) {
            const int light = keyLight[size_t(found->second)];
            // The frame stores 3 bytes per light, so light 10 takes its red, green and blue from
            // frame bytes 30, 31 and 32; a light past the end of the frame leaves the key unlit.
            if (size_t(light) * 3 + 2 < frame.size()) {
                lit.light = light;
                lit.red = frame[size_t(light) * 3];
                lit.green = frame[size_t(light) * 3 + 1];
                lit.blue = frame[size_t(light) * 3 + 2];
            }
        }
        keys.push_back(lit);
    }
    return keys;
}

// Keys are printed in the picture's order, and a new line starts whenever the row number changes,
// so keys must arrive grouped by row for one line per row.
std::string PictureText(const std::vector<LitKey>& keys)
{
    std::ostringstream text;
    int row = -1;
    for (const LitKey& k : keys) {
        if (k.key.row != row) {
            if (row >= 0) {
                text << "\n";
            }
            row = k.key.row;
        } else {
            text << " ";
        }
        // A key with an empty legend is printed as "Space".
        text << (k.key.legend[0] ? k.key.legend : "Space") << ":"
             << (k.light < 0 ? std::string("-") : Hex(k.red, k.green, k.blue));
    }
    text << "\n";
    return text.str();
}

Json::Value PictureData(const std::vector<LitKey>& keys)
{
    Json::Value data(Json::objectValue);
    Json::Value& list = data["keys"] = Json::Value(Json::arrayValue);
    for (const LitKey& k : keys) {
        Json::Value key(Json::objectValue);
        key["position"] = k.key.position;
        key["legend"] = k.key.legend;
        key["light"] = k.light;
        // An unlit key gets an empty rgb string, which WritePicturePng draws in the unlit cap
        // colour.
        key["rgb"] = k.light < 0 ? "" : Hex(k.red, k.green, k.blue);
        key["x"] = k.key.x;
        key["y"] = k.key.y;
        key["w"] = k.key.w;
        key["h"] = k.key.h;
        list.append(key);
    }
    data["unit"] = kPixelsPerUnit;
    return data;
}

namespace {

void PutBig32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(uint8_t(v >> shift));
    }
}

// A PNG chunk is length, four-byte type, body, then a CRC-32 that covers the type and body but not
// the length.
void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body)
{
    PutBig32(out, uint32_t(body.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    PutBig32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

// A key's place or size in key units, as the simulator's dump gives it; anything that is not a
// number within a keyboard's reach counts as 0.
double Units(const Json::Value& key, const char* member)
{
    return key.isObject() ? JsonNumberIn(key[member], 0.0, kMaxUnits).value_or(0.0) : 0.0;
}

} // namespace

// The picture's size comes from the furthest key edge. For example, a right edge at 22.5 units
// gives ceil(22.5 × 32) + 24 = 744 pixels of width.
bool WritePicturePng(const Json::Value& data, const std::string& path)
{
    // Without any keys there is nothing to size the picture from, so nothing is written.
    if (!data.isObject() || !data["keys"].isArray()) {
        return false;
    }
    const Json::Value& keys = data["keys"];
    if (keys.empty()) {
        return false;
    }
    double right = 0, bottom = 0;
    for (const Json::Value& k : keys) {
        right = std::max(right, Units(k, "x") + Units(k, "w"));
        bottom = std::max(bottom, Units(k, "y") + Units(k, "h"));
    }
    const int width = int(std::ceil(right * kPixelsPerUnit)) + 2 * kBorder;
    const int height = int(std::ceil(bottom * kPixelsPerUnit)) + 2 * kBorder;
    // Each PNG row starts with a filter-type byte; the vector is zero-filled, so every row uses
    // filter 0 (none).
    const size_t stride = size_t(width) * 3 + 1; // a filter byte, then RGB
    std::vector<uint8_t> pixels(stride * size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::copy(kCase, kCase + 3, pixels.begin() + long(size_t(y) * stride + 1 + size_t(x) * 3));
        }
    }
    for (const Json::Value& k : keys) {
        uint8_t colour[3] = {kUnlitCap[0], kUnlitCap[1], kUnlitCap[2]};
        const std::string rgb = k.isObject() && k["rgb"].isString() ? k["rgb"].asString() : std::string();
        unsigned r = 0, g = 0, b = 0;
        // Only exactly six hex digits count, and "000000" is drawn as an unlit cap rather than
        // black.
        if (rgb.size() == 6 && std::sscanf(rgb.c_str(), "%2x%2x%2x", &r, &g, &b) == 3 && (r | g | b) != 0) {
            colour[0] = uint8_t(r);
            colour[1] = uint8_t(g);
            colour[2] = uint8_t(b);
        }
        // Each cap is inset 2 pixels on every side, so neighbouring keys are separated by a
        // 4-pixel strip of case colour.
        const int x0 = kBorder + int(std::lround(Units(k, "x") * kPixelsPerUnit)) + 2;
        const int y0 = kBorder + int(std::lround(Units(k, "y") * kPixelsPerUnit)) + 2;
        const int x1 =
            kBorder + int(std::lround((Units(k, "x") + Units(k, "w")) * kPixelsPerUnit)) - 2;
        const int y1 =
            kBorder + int(std::lround((Units(k, "y") + Units(k, "h")) * kPixelsPerUnit)) - 2;
        // The clamps keep a rounded edge from writing outside the pixel buffer.
        for (int y = std::max(y0, 0); y < std::min(y1, height); ++y) {
            for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) {
                std::copy(colour, colour + 3, pixels.begin() + long(size_t(y) * stride + 1 + size_t(x) * 3));
            }
        }
    }
    uLongf packedSize = compressBound(uLong(pixels.size()));
    std::vector<uint8_t> packed(packedSize);
    // compress() produces the zlib stream that IDAT expects; packedSize is updated to the real
    // compressed length.
    if (compress(packed.data(), &packedSize, pixels.data(), uLong(pixels.size())) != Z_OK) {
        return false;
    }
    packed.resize(packedSize);
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBig32(header, uint32_t(width));
    PutBig32(header, uint32_t(height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    // The picture is written beside the target and renamed into place, so the target is replaced
    // only by a fully written file.
    const std::string temporary = path + ".part";
    {
        // The inner scope closes the stream, flushing it before the rename.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()))) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

} // namespace orvid::devsim
