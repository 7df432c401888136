#pragma once
// The block operations of the edit screen. A block is a rectangle of points
// named by its top-left corner, span_x + 1 columns by span_y + 1 rows; the
// operations on it run as a chain of modes:
//
//   Select: two opposite corners, in any order, give the block's size;
//   Place:  the cursor is the block's outline, and its point fixes the block's
//           place: Swap and Erase (and the block files) run there at once, the
//           copying operations take it as the source and go on to
//   Apply:  the outline again, its point the destination, and the operation runs.
//
// selected_mode names the operation all along; Place and Apply hand over to
// it through run_selected_operation. Copy, Xfer, Upend and Mirror copy the
// block to another place (Xfer then clears the source; Upend reverses the
// rows, Mirror the columns); with Repeat the last destination is the next
// source. Swap changes one colour for another inside the block, Erase clears it.

#include <cstdint>

#include "control/context.h"

namespace chroma {

// Edit mode 15: the two corners are in pens 2 and 1.
void select_handler(Context& ctx);
// Edit mode 16: the live pen is the block's top-left corner.
void place_handler(Context& ctx);
// Edit mode 17: the live pen is the destination's top-left corner.
void apply_handler(Context& ctx);

// selected_mode becomes the running mode and its handler runs now, on the
// block at the live pen, with the picture kept for Backspace as it stands.
void run_selected_operation(Context& ctx);

// Edit modes 7 to 10: the block at pen 2 onto the block at the live pen.
void copy_handler(Context& ctx);
// Edit mode 11: in the block at the live pen, current_colour becomes swap_to_colour.
void swap_handler(Context& ctx);
// Edit mode 12: the block at the live pen becomes colour 0.
void erase_handler(Context& ctx);

// The live pen at (x, y), as a pointing device puts it. While the cursor is a
// block's outline the corner is moved to the nearest place where the whole
// block lies inside the drawing bounds, as the pen's own steps keep it.
void place_live_pen(Context& ctx, std::uint16_t x, std::uint8_t y);

}  // namespace chroma
