/*
 * Adapts the macro area helpers to the mouse's recoil area and runs its whole write: the capacity
 * comes from the information block, length and overflow follow the macro area's rules, and the
 * write sends begin, the area and end after a link query and a capacity check.
 */
#include "devices/mouse_shooting_area.h"

#include "device_io/command_channel.h"
#include "device_io/command_set.h"
#include "platform/trace.h"

#include <algorithm>
#include <array>

namespace orvid {

std::size_t ShootingCapacity(const std::uint8_t* infoBlock)
{
    const std::size_t units = infoBlock[kShootingCapacityByte];
    // A zero byte states no capacity, so only the 16-bit limit applies; 32 units give 32 × 128 =
    // 4,096 bytes.
    return units == 0 ? kShootingAreaLimit : std::min(units * kShootingAreaUnit, kShootingAreaLimit);
}

std::size_t ShootingAreaLength(const std::vector<MacroEventList>& guns)
{
    return MacroAreaLength(guns);
}

int ShootingAreaOverflow(std::size_t length, std::size_t capacity)
{
    // Capping here also bounds a capacity that did not come from ShootingCapacity.
    return MacroAreaOverflow(length, std::min(capacity, kShootingAreaLimit));
}

std::vector<std::uint8_t> BuildShootingArea(const std::vector<MacroEventList>& guns)
{
    return BuildMacroArea(guns);
}

ShootingWrite WriteShootingSequence(CommandChannel& channel, const std::vector<std::uint8_t>& area)
{
    if (!queryLink(channel)) {
        return ShootingWrite::NotLinked;
    }
    std::array<std::uint8_t, kInfoBlockSize> info{};
    if (readInfoBlock(channel, info.data()) != kResultOk) {
        return ShootingWrite::InfoFailed;
    }
    const std::size_t capacity = ShootingCapacity(info.data());
    if (ShootingAreaOverflow(area.size(), capacity) != 0) {
        platform::tracef("鼠标: 压枪数据 %zu 字节, 超出容量 %zu 字节", area.size(), capacity);
        return ShootingWrite::TooLarge;
    }
    if (!queryLink(channel)) {
        return ShootingWrite::NotLinked;
    }
    if (sendBegin(channel) != kResultOk) {
        return ShootingWrite::Failed;
    }
    const bool linked = queryLink(channel);
    const bool written = linked && writeShootingArea(channel, area.data(), area.size()) == kResultOk;
    // The end is sent even after a failed write, so a begun sequence is closed while the link
    // answers.
    const bool ended = queryLink(channel) && sendEnd(channel) == kResultOk;
    // A link lost before the write is reported as NotLinked, even when the end went through.
    if (!linked) {
        return ShootingWrite::NotLinked;
    }
    return written && ended ? ShootingWrite::Written : ShootingWrite::Failed;
}

} // namespace orvid
