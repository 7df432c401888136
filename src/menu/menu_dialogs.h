#pragma once
// The dialogs the main menu opens in its prompt area.

#include "control/context.h"

namespace chroma {

// The colour to replace and the colour to put in its place, each chosen with
// a function key. Returns once both are chosen (Swap is then the selected
// mode); Esc goes back to the mode chosen before and redraws the menu.
void choose_swap_colours(Context& ctx);

// Off, Up, Down, Left or Right; ends by refreshing the menu's prompt area.
[[noreturn]] void fill_dialog(Context& ctx);

// The I/O options: pictures, patterns, blocks, the form and fonts. Never
// returns: each branch ends in the menu or on the edit screen.
[[noreturn]] void io_dialog(Context& ctx);

// The end of the I/O branches that stay in the menu: the blinking "I" stops
// and the menu's prompt area shows the help lines again.
[[noreturn]] void leave_io_dialog(Context& ctx);

}  // namespace chroma
