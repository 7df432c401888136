#pragma once
// Zoom: a piece of 26 x 20 points of the picture, chosen with an outline of
// that size, shown enlarged on the text screen and repainted cell by cell in
// the cell grid editor, then written back. Esc in the grid goes on to another
// piece; "+" goes to the menu.

#include "control/context.h"

namespace chroma {

// The set-up of Zoom: width Small, and the outline, up and to the left of
// the cursor's point and held on the picture, as the cursor of Apply.
void zoom_setup(Context& ctx);

// At the Apply point, the live pen the block's top-left corner. Returns to
// the edit loop with the outline on the piece just edited (after Esc), or
// jumps to the menu (after "+").
void zoom_handler(Context& ctx);

}  // namespace chroma
