#pragma once
// Where the picture's points lie in the bytes of the colour adapter's frame
// buffer, as every copy of the picture holds them: the screen, the undo copy,
// the form buffer and a picture file's image.
//
// The picture is 320 x 200 points of 2-bit colour codes, four points a byte,
// the leftmost in bits 7-6. Even rows lie in the bank at offset 0, odd rows in
// the bank at ODD_BANK_OFFSET; each bank holds its 100 rows of ROW_BYTES one
// after the other, and the 192 bytes after each bank's rows hold no points.
// The same bytes serve the 640 x 200 two-colour mode, where each 2-bit code
// shows as two device pixels.

#include <cstdint>

namespace chroma {

inline constexpr std::uint16_t ROW_BYTES = 80;
inline constexpr std::uint16_t ODD_BANK_OFFSET = 0x2000;
inline constexpr std::uint8_t POINTS_PER_BYTE = 4;
inline constexpr std::uint8_t LEFTMOST_PIXEL_MASK = 0xC0;
inline constexpr std::uint8_t RIGHTMOST_PIXEL_MASK = 0x03;
inline constexpr std::uint8_t LAST_PIXEL_INDEX = POINTS_PER_BYTE - 1;

constexpr std::uint16_t picture_byte_offset(std::uint16_t x, std::uint16_t y) {
    return static_cast<std::uint16_t>((y % 2) * ODD_BANK_OFFSET + ROW_BYTES * (y / 2) + x / POINTS_PER_BYTE);
}
constexpr std::uint8_t pixel_index_of(std::uint16_t x) { return static_cast<std::uint8_t>(x % POINTS_PER_BYTE); }
constexpr std::uint8_t pixel_mask_of(std::uint8_t pixel_index) {
    return static_cast<std::uint8_t>(LEFTMOST_PIXEL_MASK >> (2 * pixel_index));
}
// How far the point's code is shifted up from bits 1-0.
constexpr std::uint8_t pixel_shift(std::uint8_t pixel_index) { return static_cast<std::uint8_t>(6 - 2 * pixel_index); }

}  // namespace chroma
