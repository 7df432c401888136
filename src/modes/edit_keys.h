#pragma once
// The keys of the graphics edit screen: one key for every setting and mode,
// no menu needed. The input poll reads a key against the list and has it run
// here. Setting keys act at once and the point collection goes on; mode
// letters, Backspace, Enter and Esc start the chosen mode's first point again;
// "+" leaves for the menu.

#include <array>
#include <cstdint>

#include "control/context.h"
#include "input/input_poll.h"
#include "input/key_input.h"

namespace chroma {

inline constexpr std::size_t EDIT_KEY_COUNT = 42;

// In index order: the fifteen mode letters (their index is the mode), F, W,
// the speeds 1..9, space, the precedence, F1..F4 and F7..F10, the palette,
// the background, the menu, Backspace, Enter and Esc.
inline constexpr std::array<std::uint8_t, EDIT_KEY_COUNT> EDIT_KEY_LIST{
    'D', 'L', 'B', 'C', 'T', 'P', 'R', 'Y', 'X', 'U', 'M', 'S', 'E', '/', 'Z',
    'F', 'W', '1', '2', '3', '4', '5', '6', '7', '8', '9', KEY_SPACE, '!',
    KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F7, KEY_F8, KEY_F9, KEY_F10,
    '-', '#', '+', KEY_BACKSPACE, KEY_ENTER, KEY_ESC,
};

// Runs a key of the list; the keys that change or restart the mode, and "+",
// jump away instead of returning.
void run_edit_key(Context& ctx, KeyChoice key);

// What the edit screen's input poll makes of the keys.
PollKeys edit_screen_keys();

}  // namespace chroma
