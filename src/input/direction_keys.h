#pragma once
// The direction keys and the Space bar, whose held-key counters the keyboard
// interrupt keeps, and the direction each of the first eight stands for.

#include <array>
#include <cstdint>

#include "input/keyboard_scan_codes.h"
#include "state/direction_code.h"
#include "state/editor_state.h"

namespace chroma {

inline constexpr std::array<std::uint8_t, HELD_KEY_COUNT> DIRECTION_KEY_SCANS{
    SCAN_HOME, SCAN_UP, SCAN_PAGE_UP, SCAN_LEFT, SCAN_RIGHT, SCAN_END, SCAN_DOWN, SCAN_PAGE_DOWN, SCAN_SPACE,
};
inline constexpr std::uint8_t SPACE_KEY_INDEX = 8;
static_assert(DIRECTION_KEY_SCANS[SPACE_KEY_INDEX] == SCAN_SPACE);

// The direction of each of the eight direction keys, in the order of their scan codes above.
inline constexpr std::array<std::uint8_t, SPACE_KEY_INDEX> DIRECTION_CODES{
    DIRECTION_UP_LEFT, DIRECTION_UP,   DIRECTION_UP_RIGHT, DIRECTION_LEFT,
    DIRECTION_RIGHT,   DIRECTION_DOWN_LEFT, DIRECTION_DOWN, DIRECTION_DOWN_RIGHT,
};

}  // namespace chroma
