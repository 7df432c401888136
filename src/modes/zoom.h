#pragma once
// Zoom: a piece of 26 x 20 points of the picture, chosen with an outline of
// that size, shown enlarged on the text screen and repainted cell by cell in
// the cell grid editor, then written back. Esc in the grid goes on to another
// piece; "+" goes to the menu.

// Its set-up and handler, zoom_setup and zoom_handler, are named with the
// table of the modes (control/mode_table.h).

#include "control/mode_table.h"
