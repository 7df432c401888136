#pragma once
// The direction keys and the Space bar, whose held-key counters the keyboard
// interrupt keeps, and the direction each of the first eight stands for.

#include <array>
#include <cstdint>

namespace chroma {

// Home, Up, PgUp, Left, Right, End, Down, PgDn, Space.
inline constexpr std::array<std::uint8_t, 9> DIRECTION_KEY_SCANS{0x47, 0x48, 0x49, 0x4B, 0x4D, 0x4F, 0x50, 0x51, 0x39};
inline constexpr std::uint8_t SPACE_KEY_INDEX = 8;
inline constexpr std::array<std::uint8_t, 8> DIRECTION_CODES{1, 4, 7, 2, 8, 3, 6, 9};

}  // namespace chroma
