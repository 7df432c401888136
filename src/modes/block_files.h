#pragma once
// Blocks that come from outside the picture or leave it: Block Load places a
// block read from a block file as often as a place is confirmed, reading the
// file again each time; Block Save writes a block chosen on the picture and
// goes back to the menu; Form Xfer copies a block chosen on the form.

#include "control/context.h"
#include "state/pens.h"

namespace chroma {

// Block Load's set-up: the block's size from the open file, its outline
// centred on the picture as the cursor, and Place.
void block_load_setup(Context& ctx);

// At the Place point, the live pen the chosen top-left corner: the block laid
// there, the file opened again and the outline centred for the next copy.
[[noreturn]] void block_load_handler(Context& ctx);

// At the Place point: the block written to the file created in the menu, then
// the menu with Dot as the mode.
[[noreturn]] void block_save_handler(Context& ctx);

// At the Apply point, pen 2 the block's corner on the form and the live pen
// the destination: the form's block copied onto the picture; Apply again, so
// that every further point lays another copy.
void form_handler(Context& ctx);

// current_colour := the colour code the form buffer holds at the pen's point.
void read_form_colour(Context& ctx, PenSlot pen);

}  // namespace chroma
