#pragma once
// Pens on the picture. A pen is placed once by coordinates and then stepped
// one point at a time: a step updates the address without a multiplication
// and refuses, silently, to leave the drawing bounds. After every placement
// and every move the pen's colour fields describe the current colour and the
// picture at its point.
//
// Every operation takes a pen slot (PEN_LIVE..PEN_UNDO) of the record's pens.

#include <cstdint>

#include "control/context.h"
#include "raster/picture_layout.h"
#include "state/editor_state.h"
#include "state/pens.h"

namespace chroma {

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

// The pen back by span_x points and one row down, located there: from the
// last point of a block's row to the first of the next.
void start_next_block_row(Context& ctx, PenSlot pen);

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
