#pragma once
// The colour adapter's 8x8 character set (code page 437): 8 bytes a glyph, top
// row first, most significant bit leftmost. Built from assets/cga-8x8.txt.

#include <array>
#include <cstdint>
#include <span>

namespace machine {

extern const std::array<std::uint8_t, 256 * 8> CGA_FONT;

inline std::span<const std::uint8_t, 8> glyph(std::uint8_t character) {
    return std::span<const std::uint8_t, 8>(CGA_FONT.data() + character * 8, 8);
}

}  // namespace machine
