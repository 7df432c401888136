#pragma once
// The edit screen, as the trampoline enters it: the graphics screen with the
// picture back from the undo copy, the current mode set up from its start,
// and the loop that moves the cursor, collects the mode's points and hands
// them to the mode's handler.

#include "control/context.h"

namespace chroma {

[[noreturn]] void run_enter_edit_screen(Context& ctx);

// The current mode from its start: its own set-up, then the loop.
[[noreturn]] void run_enter_mode(Context& ctx);

// What the loop does once the mode's points are in: the current mode's
// handler. The block operations' last step hands over to its operation here.
void run_current_mode_handler(Context& ctx);

}  // namespace chroma
