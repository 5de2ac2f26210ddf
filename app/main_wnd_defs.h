// Fixed values of the main window: its timers, the tray icon's mouse messages and the layout of
// the block exported to the WorkTool companion.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace orvid {

// Timers of the main window.
inline constexpr int kTimerFitToMonitor = 1011; // 100 ms after initialisation, once
inline constexpr int kTimerTrayMenu = 1032;     // 10 ms after a right click on the tray icon
inline constexpr int kTimerProfileApply = 1055; // 400 ms after a profile was chosen
inline constexpr int kTimerGameLight = 1066;    // 5000 ms after a game message

// The window's size at DPI 96.
inline constexpr int kMainWidth = 1000;
inline constexpr int kMainHeight = 640;

// The DPI for a monitor of the given size: 144 above 1500 × 960, else 96.
int ChooseMonitorDpi(int monitorWidth, int monitorHeight);

// One device-type row as the WorkTool block lists it.
struct WorkToolDeviceRow
{
    std::uint32_t vendorId;
    std::uint32_t productId;
    std::uint32_t kind;
};

inline constexpr int kWorkToolBlockBytes = 1024;
// The state block: 32-bit values 2, 3, 0, 2; the row count; then vendor, product and kind of
// each row. Rows that would run past the block's end are left out (the count says how many are in).
std::array<std::uint8_t, kWorkToolBlockBytes> BuildWorkToolBlock(std::span<const WorkToolDeviceRow> rows);

// A game message applied to a device's light record: w = 0 saves the mode in use (byte 0) into
// byte 13; for w = 0, 1 or 2 byte 0 becomes `mode`; other w leave the record.
// Returns whether the record changed. Records shorter than 14 bytes are left alone.
bool ApplyGameLightToRecord(std::span<std::uint8_t> record, std::uintptr_t w, std::intptr_t mode);
// When the game light ends: byte 0 := byte 13.
bool RestoreGameLightRecord(std::span<std::uint8_t> record);

// Where the tray menu opens: the anchor point and the alignment flags, from the cursor and the
// panel (taskbar) rectangle given as left, top, right, bottom (right and bottom exclusive).
struct TrayMenuPlacement
{
    int x;
    int y;
    unsigned alignment;
};
TrayMenuPlacement PlaceTrayMenu(int cursorX, int cursorY, int panelLeft, int panelTop, int panelRight,
                                int panelBottom);

} // namespace orvid
