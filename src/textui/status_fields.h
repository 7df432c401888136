#pragma once
// The drawing state as the text screens show it: the main menu's mode field
// (the mode's name, a block mode's " BLK", Repeat's " (RPT) "), the colour
// bar at the foot of the menu and of the grid screens (the palette's colours,
// the background, the four patterns, each with its precedence mark under its
// function key's label) and the arrow above it over the current colour. Each
// is redrawn whole from the record whenever what it shows changes.

#include <array>
#include <cstdint>

#include "control/context.h"
#include "state/editor_state.h"
#include "state/shared_types.h"
#include "textui/text_screen.h"

namespace chroma {

// The text attribute that shows each colour code 1..3 of each palette (code
// 0 is the background, shown by the background colour itself).
inline constexpr std::array<std::array<std::uint8_t, 4>, PALETTE_COUNT> PALETTE_ATTRIBUTES{{
    {0x00, 0x0A, 0x0C, 0x0E},
    {0x00, 0x0B, 0x0D, 0x0F},
    {0x00, 0x07, 0x07, 0x0F},
}};

// Precedence 0..3 as a mark: blank, "-", "=" and the triple bar 0xF0.
inline constexpr ScreenTextList PRECEDENCE_MARKS = " $-$=$\xF0$$";

inline constexpr TextPos MODE_FIELD_POSITION{15, 59};
inline constexpr std::uint8_t COLOUR_ARROW_ROW = 22;
inline constexpr std::uint8_t COLOUR_BAR_LABEL_ROW = 23;
inline constexpr std::uint8_t COLOUR_BAR_ROW = 24;

// The column of colour index c's precedence mark in the colour bar.
constexpr std::uint8_t precedence_mark_column(std::uint8_t colour) { return static_cast<std::uint8_t>(10 * colour + 7); }

// Redraws the 19 cells of the mode field; returns the position after what it printed.
TextPos show_mode_field(Context& ctx);
// Redraws the colour bar's two rows.
void draw_colour_bar(Context& ctx);
// Redraws the arrow's row with the arrow over the current colour.
void show_colour_arrow(Context& ctx);
// Redraws one precedence mark of the colour bar, for colour index `colour`.
void show_precedence_mark(Context& ctx, std::uint8_t colour);

}  // namespace chroma
