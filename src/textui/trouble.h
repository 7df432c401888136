#pragma once
// How the menu tells of an operation that failed: the prompt rows cleared,
// "Trouble - " in white on red where the prompts stand, the message after it
// in yellow, "Press A Key to Continue : " on the next row, and a key. A file
// error and a picture that could not be printed are shown the same way.

#include "control/context.h"
#include "textui/text_screen.h"

namespace chroma {

// Returns once the key is pressed; the caller draws the menu again.
void show_trouble(Context& ctx, ScreenText message);

}  // namespace chroma
