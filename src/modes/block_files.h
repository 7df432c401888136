#pragma once
// Blocks that come from outside the picture or leave it: Block Load places a
// block read from a block file as often as a place is confirmed, reading the
// file again each time; Block Save writes a block chosen on the picture and
// goes back to the menu; Form Xfer copies a block chosen on the form.

#include "control/mode_table.h"
#include "state/pens.h"

namespace chroma {

// Block Load's set-up and handler, Block Save's handler and Form Xfer's are
// named with the table of the modes (control/mode_table.h).

// current_colour := the colour code the form buffer holds at the pen's point.
void read_form_colour(Context& ctx, PenSlot pen);

}  // namespace chroma
