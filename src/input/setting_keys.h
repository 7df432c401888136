#pragma once
// The setting keys the menu and the edit screen share, and what each makes
// of the record: the next width, the current colour's next precedence, the
// next palette and background, a speed from the digits, a colour from the
// function keys. Each screen then shows the change in its own way.

#include <cstdint>

#include "state/editor_state.h"

namespace chroma {

void step_width(EditorState& s);       // W: Small, Medium, Large, Small ...
void step_precedence(EditorState& s);  // !: the current colour's, 0 to 3 and round
void step_palette(EditorState& s);     // -: palette 0, 1, the two-colour mode, 0 ...
void step_background(EditorState& s);  // #: 0 to 15 and round
// '1' .. '9': the speeds 0 .. 8.
void set_speed_of_key(EditorState& s, std::uint8_t key);
// F1 .. F4: the colours 0 .. 3; F7 .. F10: the fill patterns 4 .. 7.
void set_colour_of_key(EditorState& s, std::uint8_t key);

}  // namespace chroma
