#include "app/main_wnd_defs.h"

#include <algorithm>

namespace orvid {

int ChooseMonitorDpi(int monitorWidth, int monitorHeight)
{
    return monitorWidth > 1500 && monitorHeight > 960 ? 144 : 96;
}

std::array<std::uint8_t, kWorkToolBlockBytes> BuildWorkToolBlock(std::span<const WorkToolDeviceRow> rows)
{
    constexpr std::size_t kValues = kWorkToolBlockBytes / 4;
    constexpr std::size_t kHead = 5;
    std::array<std::uint32_t, kValues> values{};
    values[0] = 2;
    values[1] = 3;
    values[2] = 0;
    values[3] = 2;
    const std::size_t fit = std::min(rows.size(), (kValues - kHead) / 3);
    values[4] = static_cast<std::uint32_t>(fit);
    for (std::size_t i = 0; i < fit; ++i) {
        values[kHead + 3 * i] = rows[i].vendorId;
        values[kHead + 3 * i + 1] = rows[i].productId;
        values[kHead + 3 * i + 2] = rows[i].kind;
    }
    std::array<std::uint8_t, kWorkToolBlockBytes> block{};
    for (std::size_t i = 0; i < kValues; ++i) { // little-endian 32-bit values
        for (std::size_t b = 0; b < 4; ++b)
            block[4 * i + b] = static_cast<std::uint8_t>(values[i] >> (8 * b));
    }
    return block;
}

bool ApplyGameLightToRecord(std::span<std::uint8_t> record, std::uintptr_t w, std::intptr_t mode)
{
    if (record.size() < 14 || w > 2)
        return false;
    // The mode in use is kept as it is, whichever it is, so that the end of the effect gives it
    // back (a mode past 20 is no reason to come back in mode 1).
    if (w == 0)
        record[13] = record[0];
    record[0] = static_cast<std::uint8_t>(mode);
    return true;
}

bool RestoreGameLightRecord(std::span<std::uint8_t> record)
{
    if (record.size() < 14)
        return false;
    record[0] = record[13];
    return true;
}

TrayMenuPlacement PlaceTrayMenu(int cursorX, int cursorY, int panelLeft, int panelTop, int panelRight,
                                int panelBottom)
{
    TrayMenuPlacement p{cursorX, cursorY, 6};
    const int width = panelRight - panelLeft;
    const int height = panelBottom - panelTop;
    if (panelLeft == 0 && panelTop == 0) {
        if (height < width) { // panel along the top
            p.y = height + 1;
            p.alignment = 12;
        } else if (height > width) { // panel along the left
            p.x = width + 1;
            p.alignment = 18;
        }
    } else if (panelLeft == 0 && panelTop > 0) { // panel along the bottom
        p.y = panelTop - 20;
        p.alignment = 24;
    } else if (panelLeft > 0 && panelTop == 0) { // panel along the right
        p.x = panelLeft - 1;
        p.alignment = 24;
    }
    return p;
}

} // namespace orvid
