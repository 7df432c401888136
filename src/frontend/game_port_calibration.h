#pragma once
// How the frontends' pointing devices map onto game-port counts, and the
// calibration written into the program's device block to match. A count is
// the number of port reads before an axis bit falls.

#include <cstdint>

namespace frontend {

// The absolute pad: 320 columns over 640 counts and 200 rows over 400. The
// program counts the read that sees an axis bit fall, one more than the
// axis's setting: a lifted pen (32) measures 33, exactly the offset, which the
// program takes as no position; column c is set to 33 + 2c and measures
// 1 + 2c past the offset, the middle of its two counts.
inline constexpr std::uint16_t PAD_X_RANGE = 640;
inline constexpr std::uint16_t PAD_Y_RANGE = 400;
inline constexpr std::uint16_t PAD_X_OFFSET = 33;
inline constexpr std::uint16_t PAD_Y_OFFSET = 33;
inline constexpr std::uint16_t PAD_OFF_COUNT = 32;

// The counts the pad gives at a point of the picture.
constexpr std::uint16_t pad_x_count(int column) { return static_cast<std::uint16_t>(PAD_X_OFFSET + 2 * column); }
constexpr std::uint16_t pad_y_count(int row) { return static_cast<std::uint16_t>(PAD_Y_OFFSET + 2 * row); }

// The joystick: counts 0 to 255, centred at 128, its middle zone from 64 to 191.
inline constexpr std::uint16_t STICK_LOW_THRESHOLD = 64;
inline constexpr std::uint16_t STICK_HIGH_THRESHOLD = 192;
inline constexpr std::uint16_t STICK_CENTRE = 128;
inline constexpr std::uint16_t STICK_MAX = 255;

// Game-port bits: buttons of stick A (bits 4 and 5), its x and y timers (bits 0 and 1).
inline constexpr std::uint8_t BUTTON_MASK = 0x30;
inline constexpr std::uint8_t X_AXIS_MASK = 0x01;
inline constexpr std::uint8_t Y_AXIS_MASK = 0x02;

}  // namespace frontend
