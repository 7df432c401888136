#pragma once
// Small values shared by every part of the program: flags, "none" markers,
// the picture's size, colour indices and positions on the text page.

#include <cstdint>

namespace chroma {

// A flag is a whole byte, so that an interrupt handler and the foreground can
// share it without locks: each write replaces it at once.
inline constexpr std::uint8_t FLAG_OFF = 0x00;
inline constexpr std::uint8_t FLAG_ON = 0xFF;

inline constexpr std::uint8_t NONE_BYTE = 0xFF;
inline constexpr std::uint16_t NONE_WORD = 0xFFFF;

// Colour indices: 0..3 are the picture's four 2-bit colour codes, 4..7 the
// four fill patterns. Each index has its own entry in the precedence table.
inline constexpr std::uint8_t COLOUR_CODE_COUNT = 4;
inline constexpr std::uint8_t COLOUR_CODE_MASK = 0x03;
inline constexpr std::uint8_t FIRST_PATTERN_COLOUR = 4;
inline constexpr std::uint8_t COLOUR_INDEX_COUNT = 8;

constexpr bool is_pattern_colour(std::uint8_t colour_index) { return colour_index >= FIRST_PATTERN_COLOUR; }
// The entry of the fill patterns that a pattern colour index draws with.
constexpr std::uint8_t pattern_number(std::uint8_t colour_index) {
    return static_cast<std::uint8_t>(colour_index - FIRST_PATTERN_COLOUR);
}

// The picture: 320 x 200 points, each a 2-bit colour code.
inline constexpr std::uint16_t PICTURE_WIDTH = 320;
inline constexpr std::uint8_t PICTURE_HEIGHT = 200;

// A place on the 80 x 25 text page, both 0-based.
struct TextPos {
    std::uint8_t row = 0;
    std::uint8_t column = 0;

    constexpr bool operator==(const TextPos&) const = default;
};

}  // namespace chroma
