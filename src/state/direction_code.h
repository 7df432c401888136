#pragma once
// Direction codes number a 3 x 3 grid of moves by columns:
// code = 1 + 3 x horizontal + vertical, so 1..3 go left, 7..9 go right,
// 1, 4, 7 go up and 3, 6, 9 go down. 5 (no move) is never stored; a byte
// holding no direction holds DIRECTION_NONE.

#include <cstdint>

namespace chroma {

inline constexpr std::uint8_t HORIZONTAL_LEFT = 0;
inline constexpr std::uint8_t HORIZONTAL_NONE = 1;
inline constexpr std::uint8_t HORIZONTAL_RIGHT = 2;
inline constexpr std::uint8_t VERTICAL_UP = 0;
inline constexpr std::uint8_t VERTICAL_NONE = 1;
inline constexpr std::uint8_t VERTICAL_DOWN = 2;

inline constexpr std::uint8_t DIRECTION_NONE = 0xFF;

constexpr std::uint8_t direction_code(std::uint8_t horizontal, std::uint8_t vertical) {
    return static_cast<std::uint8_t>(1 + 3 * horizontal + vertical);
}

inline constexpr std::uint8_t DIRECTION_UP_LEFT = direction_code(HORIZONTAL_LEFT, VERTICAL_UP);        // 1
inline constexpr std::uint8_t DIRECTION_LEFT = direction_code(HORIZONTAL_LEFT, VERTICAL_NONE);         // 2
inline constexpr std::uint8_t DIRECTION_DOWN_LEFT = direction_code(HORIZONTAL_LEFT, VERTICAL_DOWN);    // 3
inline constexpr std::uint8_t DIRECTION_UP = direction_code(HORIZONTAL_NONE, VERTICAL_UP);             // 4
inline constexpr std::uint8_t DIRECTION_STILL = direction_code(HORIZONTAL_NONE, VERTICAL_NONE);        // 5
inline constexpr std::uint8_t DIRECTION_DOWN = direction_code(HORIZONTAL_NONE, VERTICAL_DOWN);         // 6
inline constexpr std::uint8_t DIRECTION_UP_RIGHT = direction_code(HORIZONTAL_RIGHT, VERTICAL_UP);      // 7
inline constexpr std::uint8_t DIRECTION_RIGHT = direction_code(HORIZONTAL_RIGHT, VERTICAL_NONE);       // 8
inline constexpr std::uint8_t DIRECTION_DOWN_RIGHT = direction_code(HORIZONTAL_RIGHT, VERTICAL_DOWN);  // 9

// Codes 1..9; 5 among them, which moves nowhere.
constexpr bool is_direction_code(std::uint8_t code) { return code >= DIRECTION_UP_LEFT && code <= DIRECTION_DOWN_RIGHT; }
constexpr std::uint8_t horizontal_part(std::uint8_t code) { return static_cast<std::uint8_t>((code - 1) / 3); }
constexpr std::uint8_t vertical_part(std::uint8_t code) { return static_cast<std::uint8_t>((code - 1) % 3); }

}  // namespace chroma
