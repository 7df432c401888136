#pragma once
// The main menu's continuations, as the trampoline runs them.

#include "control/context.h"

namespace chroma {

// Stores the picture in the undo copy and shows the menu.
[[noreturn]] void run_enter_menu(Context& ctx);
[[noreturn]] void run_redraw_menu(Context& ctx);
[[noreturn]] void run_refresh_menu_prompt(Context& ctx);

}  // namespace chroma
