// Factory contents of the simulated devices' key tables.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace orvid::devsim {

using KeyCode = std::array<uint8_t, 3>;

// The keyboard's default key codes by key position 0-125.
const std::vector<KeyCode>& KeyboardDefaultCodes();
// The keyboard's key indices: entry k is the key position whose default code key index k holds.
// The keyboard numbers its keys by matrix column, so the order differs from the position order.
const std::vector<int>& KeyboardKeyIndexOrder();
// The keyboard's light number of key index k.
int KeyboardLightOfKeyIndex(int keyIndex);

// The mouse's default button codes by position 0-10, and the positions in key index order.
const std::vector<KeyCode>& MouseDefaultCodes();
const std::vector<int>& MouseKeyIndexOrder();

} // namespace orvid::devsim
