// The mouse's shooting area as `dump mouse shooting` shows it: the header, the offset of each gun
// record and each gun's events, decoded (button presses, left/right and up/down moves, pauses).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvid::devsim {

std::string ShootingView(const std::vector<uint8_t>& area);

} // namespace orvid::devsim
