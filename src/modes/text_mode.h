#pragma once
// Text mode: characters typed into the picture in the current font. The
// picture is a grid of character cells the size of the font's, twice as wide
// with brush width Medium and twice as wide and high with Large. Entering the
// mode snaps the cursor to the grid, the keyboard's direction keys move it a
// whole cell, and every printable key draws its glyph at the cursor and moves
// it one cell on. Glyph points are single points under the precedence rule:
// the glyph's background is transparent, and colours of higher precedence
// show through its points.

#include <cstdint>

#include "control/context.h"
#include "control/mode_table.h"
#include "state/pens.h"

namespace chroma {

// The largest cell the grid takes: one column across the whole picture, and
// a height the grid's byte-wide fields still hold with a row below it. A font
// of larger cells (or of no width or height) is laid out on a grid of cells
// clamped to 1..TEXT_CELL_MAX_WIDTH by 1..TEXT_CELL_MAX_HEIGHT.
inline constexpr std::uint16_t TEXT_CELL_MAX_WIDTH = 320;
inline constexpr std::uint8_t TEXT_CELL_MAX_HEIGHT = 127;

// The mode's set-up, setup_text_grid, and its handler, text_handler, are
// named with the table of the modes (control/mode_table.h).

// The keyboard's cursor move: one cell in each part of the direction code,
// each part refused on its own where the cell would not fit whole (or would
// cross the left or top edge). A pen off the grid keeps its offset from it.
void step_text_cell(Context& ctx, PenSlot pen, std::uint8_t direction);

// The glyph of `character` drawn with its top-left corner at the cursor, then
// the cursor one cell to the right, back to the left edge after the last
// column. The space (and anything below it) only moves the cursor. No fill
// run follows the glyph's points; the fill direction is kept.
void draw_character(Context& ctx, std::uint8_t character);

}  // namespace chroma
