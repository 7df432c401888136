#pragma once
// The keys of the graphics edit screen: one key for every setting and mode,
// no menu needed. The input poll reads a key against the list and has it run
// here. Setting keys act at once and the point collection goes on; mode
// letters, Backspace, Enter and Esc start the chosen mode's first point again;
// "+" leaves for the menu.

#include "control/context.h"
#include "input/input_poll.h"
#include "input/key_input.h"

namespace chroma {

// Runs a key of the list; the keys that change or restart the mode, and "+",
// jump away instead of returning.
void run_edit_key(Context& ctx, KeyChoice key);

// What the edit screen's input poll makes of the keys.
PollKeys edit_screen_keys();

}  // namespace chroma
