/*
 * Packs a profile's light state, DPI stages, screen size and one correction entry into the mouse's
 * fixed settings block, and reads the light and active stage back out of such a block. The block
 * starts all zero, so any field left unwritten, such as missing stages or corrections, goes to the
 * mouse as 0. Both sides store the light mode as the device's mode number from the mode list and
 * the speed inverted, and the view undoes both.
 */
#include "devices/mouse_settings_block.h"

#include <algorithm>

namespace orvid {

namespace {

// Little-endian, clamped to 0..65535: 1600 becomes 0x40, 0x06 and 70000 becomes 0xFF, 0xFF.
void PutLe16(MouseSettingsBlock& block, std::size_t at, int value)
{
    const auto v = static_cast<uint16_t>(std::clamp(value, 0, 0xFFFF));
    block[at] = static_cast<uint8_t>(v & 0xFF);
    block[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Out of range falls back to 0, not to the last valid value.
int InRangeOrZero(int value, int count)
{
    return value >= 0 && value < count ? value : 0;
}

} // namespace

MouseSettingsBlock BuildMouseSettingsBlock(const MouseBlockSource& source)
{
    MouseSettingsBlock block{};
    using namespace mouse_byte;
    block[kProfile] = static_cast<uint8_t>(source.value);
    const int modeCount = std::min<int>(kMouseModeLimit, static_cast<int>(source.modeList.size()));
    const int mode = InRangeOrZero(source.light.selectItem, modeCount);
    // Writes the list entry the selection points at, not the selection; an empty list writes 0.
    block[kMode] = source.modeList.empty() ? 0 : static_cast<uint8_t>(source.modeList[static_cast<std::size_t>(mode)]);
    block[kLevel] = static_cast<uint8_t>(std::min<int>(source.light.light, kMouseMaxBrightness));
    // Stored inverted: speed 0 becomes the top speed value.
    block[kSpeed] = static_cast<uint8_t>(kMouseMaxSpeed - std::min<int>(source.light.speed, kMouseMaxSpeed));
    block[kFx] = source.light.fx;
    block[kColourful] = source.light.multiColor;
    block[kRed] = source.light.red;
    block[kGreen] = source.light.green;
    block[kBlue] = source.light.blue;
    block[kReportStage] = static_cast<uint8_t>(InRangeOrZero(source.reportStage, kMouseReportStages));
    block[kActiveStage] = static_cast<uint8_t>(InRangeOrZero(source.activeStage, kMouseDpiStages));
    // Only the first kMouseDpiStages stages are written, each kStageSize bytes from kStages.
    for (std::size_t i = 0; i < source.stages.size() && i < static_cast<std::size_t>(kMouseDpiStages); ++i) {
        const DpiStage& stage = source.stages[i];
        const std::size_t at = kStages + kStageSize * i;
        block[at] = stage.stageActive;
        block[at + 1] = stage.stageXY;
        PutLe16(block, at + 2, stage.dpiX);
        PutLe16(block, at + 4, stage.dpiY);
        block[at + 6] = stage.red;
        block[at + 7] = stage.green;
        block[at + 8] = stage.blue;
    }
    block[kThird] = static_cast<uint8_t>(source.third);
    PutLe16(block, kScreenWidth, source.screenWidth);
    PutLe16(block, kScreenHeight, source.screenHeight);
    // The first entry with a nonzero select wins; without one both bytes stay 0.
    for (const CorrectEntry& entry : source.corrections) {
        if (entry.select != 0) {
            block[kCorrectMinSq] = entry.minSq;
            block[kCorrectPixThresh] = entry.pixThresh;
            break;
        }
    }
    return block;
}

MouseSettingsView ViewOfMouseBlock(const MouseSettingsBlock& block, int profile, const std::vector<int>& modeList)
{
    using namespace mouse_byte;
    MouseSettingsView view;
    view.profile = profile;
    // A byte found in the list gives its index; otherwise a byte below the list size is taken as
    // the index itself, and any other byte leaves hasMode unset.
    const auto found = std::find(modeList.begin(), modeList.end(), block[kMode]);
    if (found != modeList.end()) {
        view.hasMode = true;
        view.mode = static_cast<int>(found - modeList.begin());
    } else if (block[kMode] < std::min<int>(kMouseModeLimit, static_cast<int>(modeList.size()))) {
        view.hasMode = true;
        view.mode = block[kMode];
    }
    view.level = std::min<uint8_t>(block[kLevel], kMouseMaxBrightness);
    view.speed = static_cast<uint8_t>(kMouseMaxSpeed - std::min<int>(block[kSpeed], kMouseMaxSpeed));
    view.colourful = block[kColourful];
    view.red = block[kRed];
    view.green = block[kGreen];
    view.blue = block[kBlue];
    // A stage byte past the stage count reads as stage 0 with hasActiveStage false.
    view.hasActiveStage = block[kActiveStage] < kMouseDpiStages;
    view.activeStage = view.hasActiveStage ? block[kActiveStage] : 0;
    return view;
}

} // namespace orvid
