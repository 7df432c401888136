#pragma once
// The main menu's screen: every option with its key box, the setting fields,
// the plus sign that leads to the edit screen, the help lines of the prompt
// area and the colour bar.

#include "control/context.h"

namespace chroma {

// Spaces in light grey over the whole 4 KB page.
void clear_text_page(Context& ctx);
// Everything from the title bar down, the prompt area excepted.
void draw_menu_screen(Context& ctx);
// The three help lines that fill the prompt area while no dialog runs.
void draw_help_lines(Context& ctx);

}  // namespace chroma
