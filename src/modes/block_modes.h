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
#include "control/mode_table.h"

namespace chroma {

// The handlers of Select, Place and Apply and of the block operations are
// named with the table of the modes (control/mode_table.h).

// selected_mode becomes the running mode and its handler runs now, on the
// block at the live pen, with the picture kept for Backspace as it stands.
void run_selected_operation(Context& ctx);

// The live pen at (x, y), as a pointing device puts it. While the cursor is a
// block's outline the corner is moved to the nearest place where the whole
// block lies inside the drawing bounds, as the pen's own steps keep it.
void place_live_pen(Context& ctx, std::uint16_t x, std::uint8_t y);

}  // namespace chroma
