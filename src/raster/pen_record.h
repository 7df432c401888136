#pragma once
// Pens on the picture and the colour adapter's address layout.
//
// The picture is 320 x 200 points of 2-bit colour codes in the frame buffer,
// four points a byte, the leftmost in bits 7-6. Even rows lie in the bank at
// offset 0, odd rows in the bank at ODD_BANK_OFFSET; each bank holds its 100
// rows of ROW_BYTES one after the other. A pen is placed once by coordinates
// and then stepped one point at a time: a step updates the address without a
// multiplication and refuses, silently, to leave the drawing bounds. After
// every placement and every move the pen's colour fields describe the current
// colour and the picture at its point.
//
// Every operation takes a pen slot (PEN_LIVE..PEN_UNDO) of the record's pens.

#include <cstdint>

#include "platform/cga.h"
#include "platform/pc.h"
#include "state/context.h"
#include "state/editor_state.h"
#include "state/pen_record.h"

namespace chroma {

inline constexpr std::uint16_t PICTURE_SCREEN_SEGMENT = platform::cga::FRAME_BUFFER_SEGMENT;
// The whole frame buffer, the two gaps behind the banks included.
inline constexpr std::uint16_t PICTURE_SCREEN_BYTES = platform::cga::FRAME_BUFFER_BYTES;
inline constexpr std::uint16_t PICTURE_WIDTH = 320;
inline constexpr std::uint16_t PICTURE_HEIGHT = 200;
inline constexpr std::uint16_t ROW_BYTES = 80;
inline constexpr std::uint16_t ODD_BANK_OFFSET = 0x2000;
inline constexpr std::uint8_t POINTS_PER_BYTE = 4;
inline constexpr std::uint8_t LEFTMOST_PIXEL_MASK = 0xC0;
inline constexpr std::uint8_t RIGHTMOST_PIXEL_MASK = 0x03;
inline constexpr std::uint8_t LAST_PIXEL_INDEX = POINTS_PER_BYTE - 1;

// --- the address layout ---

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

// The code that the current colour draws at (x, y): the colour itself, or the
// pattern's entry for that point (its two low bits only, so that a damaged
// pattern cannot disturb the neighbouring points).
std::uint8_t drawing_code(const EditorState& state, std::uint16_t x, std::uint16_t y);

// --- pens ---

PenRecord& pen_at(Context& ctx, PenSlot pen);

// Computes the address fields from x and y, then refreshes the colour fields.
void locate_pen(Context& ctx, PenSlot pen);
// Sets x and y, then locate_pen.
void place_pen(Context& ctx, PenSlot pen, std::uint16_t x, std::uint8_t y);
void refresh_pen_colours(Context& ctx, PenSlot pen);

// One point in one direction, or nothing at all at the bound.
void step_up(Context& ctx, PenSlot pen);
void step_down(Context& ctx, PenSlot pen);
void step_left(Context& ctx, PenSlot pen);
void step_right(Context& ctx, PenSlot pen);
// The horizontal part of the code first, then the vertical part, each refused
// at its own bound; codes outside 1..9 move nowhere.
void step_direction(Context& ctx, PenSlot pen, std::uint8_t code);

void copy_pen(Context& ctx, PenSlot to, PenSlot from);
// A point is confirmed: the newest point becomes the previous one, the live pen the newest.
void push_point_history(Context& ctx);
void save_scratch_pen(Context& ctx, PenSlot pen);
void restore_scratch_pen(Context& ctx, PenSlot pen);

// --- the point under a pen ---

// The colour code the picture holds at the pen's point now.
std::uint8_t read_pen_point(Context& ctx, PenSlot pen);
// Puts the pen's write_bits into its point, leaving the byte's other points alone.
void write_pen_point(Context& ctx, PenSlot pen);
// Inverts the pen's point: code c becomes 3 - c.
void invert_pen_point(Context& ctx, PenSlot pen);

}  // namespace chroma
