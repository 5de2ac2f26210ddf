// The mouse's settings block: 71 bytes of its parameter memory, the block of profile p at address
// 128 × p (address 0 holds the current profile number). Every block the program writes is built
// from zeros; nothing read from the mouse goes back to it.
//    0  the value argument (on reading: the current profile)
//    1  light mode: the entry of the mouse's mode list at the profile's mode
//    2  brightness 0-4          3  4 − speed (speed 0-4)      4  direction ("Fx")
//    5  colourful flag          6, 7, 8  red, green, blue     9, 10  0
//   11  report stage (polling-rate step 0-4)                 12  active DPI stage 0-4
//   13  0
//   14 + 9 × i  DPI stage i (0-4): enabled, XY flag, X steps (16 bits), Y steps (16 bits), red,
//               green, blue; zeros for a stage the profile does not have
//   59  the third argument (1)  60-61  screen width          62-63  screen height (little-endian)
//   64  minimum square of the first selected correction preset, 65 its pixel threshold (0 none)
//   66-70  0
#pragma once

#include "profiles/profile_records.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvid {

constexpr std::size_t kMouseSettingsSize = 71;
constexpr uint16_t kMouseSettingsStride = 128;
constexpr int kMouseDpiStages = 5;
constexpr int kMouseReportStages = 5;
// The mouse's brightness levels run 0-4, as its speeds do.
constexpr int kMouseMaxBrightness = 4;
constexpr int kMouseMaxSpeed = 4;
// A profile's mode at or above this counts as mode 0.
constexpr int kMouseModeLimit = 12;

using MouseSettingsBlock = std::array<uint8_t, kMouseSettingsSize>;

namespace mouse_byte {
constexpr std::size_t kProfile = 0, kMode = 1, kLevel = 2, kSpeed = 3, kFx = 4, kColourful = 5, kRed = 6,
                      kGreen = 7, kBlue = 8, kReportStage = 11, kActiveStage = 12, kStages = 14,
                      kStageSize = 9, kThird = 59, kScreenWidth = 60, kScreenHeight = 62, kCorrectMinSq = 64,
                      kCorrectPixThresh = 65;
}

// What a block is built from.
struct MouseBlockSource
{
    LightInfo light;
    std::vector<int> modeList; // the mouse's light mode list (the "value" list of its default lights)
    int reportStage = 0;
    int activeStage = 0;
    std::vector<DpiStage> stages;
    std::vector<CorrectEntry> corrections;
    int value = 0;
    int third = 1;
    int screenWidth = 0;
    int screenHeight = 0;
};

// The block to write. Values outside their range are never sent as they are: a mode outside the
// list or at 12 and above sends the list's first entry, a speed or brightness above 4 counts as 4,
// an active stage or report stage outside 0-4 as 0, and stages beyond the fifth are left out.
MouseSettingsBlock BuildMouseSettingsBlock(const MouseBlockSource& source);

// What a block read from the mouse says, in the program's terms. A byte outside its range says
// nothing (`has…` false): the program keeps what it had.
struct MouseSettingsView
{
    int profile = 0;
    bool hasMode = false;
    int mode = 0; // index into the mode list
    uint8_t level = 0, speed = 0, colourful = 0, red = 0, green = 0, blue = 0;
    bool hasActiveStage = false;
    int activeStage = 0;
};
MouseSettingsView ViewOfMouseBlock(const MouseSettingsBlock& block, int profile, const std::vector<int>& modeList);

} // namespace orvid
