#pragma once
// The colour adapter's address layout of the picture.
//
// The picture is 320 x 200 points of 2-bit colour codes in the frame buffer,
// four points a byte, the leftmost in bits 7-6. Even rows lie in the bank at
// offset 0, odd rows in the bank at ODD_BANK_OFFSET; each bank holds its 100
// rows of ROW_BYTES one after the other, and the 192 bytes after each bank's
// rows hold no points. The same bytes serve the 640 x 200 two-colour mode,
// where each 2-bit code shows as two device pixels.

#include <cstdint>

#include "platform/cga.h"
#include "platform/pc.h"
#include "state/shared_types.h"

namespace chroma {

inline constexpr std::uint16_t PICTURE_SCREEN_SEGMENT = platform::cga::FRAME_BUFFER_SEGMENT;
// The whole frame buffer, the two gaps behind the banks included.
inline constexpr std::uint16_t PICTURE_SCREEN_BYTES = platform::cga::FRAME_BUFFER_BYTES;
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
constexpr platform::FarPtr picture_address(std::uint16_t byte_offset) { return {PICTURE_SCREEN_SEGMENT, byte_offset}; }

}  // namespace chroma
