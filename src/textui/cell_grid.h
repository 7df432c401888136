#pragma once
// An enlarged view of a small array of colour codes on the text screen, one
// byte per cell, each cell three characters wide and one row high in the
// colour it stands for, and the editing of its bytes in place: a cell cursor
// steered by the keys, the joystick or the pad, and the Space bar or the
// button painting the cell under it in the current colour. Pattern Edit and
// Block Zoom both edit through it.
//
// The caller sets the grid fields of the record first (grid_first_col ..
// grid_last_col at most 26, grid rows at most 21, the cursor inside, and
// grid_cells the offset in the record's segment of the first cell) and keeps
// current_colour a solid colour 0..3.

#include <cstdint>

#include "control/context.h"
#include "state/shared_types.h"
#include "textui/text_screen.h"

namespace chroma {

inline constexpr std::uint8_t GRID_LAST_COLUMN_ON_SCREEN = 26;

// The screen column of a grid column's first character cell.
constexpr std::uint8_t grid_screen_column(std::uint8_t column) { return static_cast<std::uint8_t>(3 * column - 2); }

// The text attribute of a cell of colour code `code`: the colour it shows on
// the edit screen as the background, its complement as the foreground.
std::uint8_t cell_attribute(std::uint8_t palette, std::uint8_t background, std::uint8_t code);

// The screen the grid editor runs on: colour text with blinking off, so that
// the bright backgrounds show; `title` (80 characters) on row 0 in 0x1F; the
// colour bar; a pattern as the current colour replaced by colour 1; the arrow.
void show_grid_screen(Context& ctx, ScreenText title);

// Runs until "+" or Esc and returns which (KEY_ESC or '+'). The cells are
// changed in place; grid_cursor_col and grid_cursor_row hold the last cursor
// cell and current_colour the last colour chosen with F1..F4.
std::uint8_t edit_cell_grid(Context& ctx);

}  // namespace chroma
