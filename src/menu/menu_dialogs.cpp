#include "menu/menu_dialogs.h"

#include <array>

#include "control/continuation.h"
#include "input/key_input.h"
#include "state/edit_modes.h"
#include "textui/status_fields.h"
#include "textui/text_screen.h"

namespace chroma {

namespace {

constexpr std::array<std::uint8_t, 9> SWAP_COLOUR_KEYS{KEY_ESC, KEY_F1, KEY_F2, KEY_F3, KEY_F4,
                                                      KEY_F7,  KEY_F8, KEY_F9, KEY_F10};
constexpr ScreenText SWAP_PROMPT = "Press a Function Key for the Color you wish to $";
constexpr std::uint8_t ESC_INDEX = 0;
constexpr std::uint8_t WHICH_COLOUR_ATTRIBUTE = 0x4F;

// The colour index a function key of the Swap list stands for, after Esc.
std::uint8_t colour_of(KeyChoice key) { return static_cast<std::uint8_t>(key.index - 1); }

// Esc keeps the colour chosen so far and goes back to the mode chosen before Swap.
KeyChoice swap_colour_key(Context& ctx, std::uint8_t prompt_attribute, ScreenText which) {
    clear_prompt_area(ctx);
    const TextPos after = print_at(ctx, PROMPT_POSITION, prompt_attribute, SWAP_PROMPT);
    print_at(ctx, after, WHICH_COLOUR_ATTRIBUTE, which);
    const KeyChoice key = choose_key(ctx, SWAP_COLOUR_KEYS);
    if (key.index == ESC_INDEX) {
        ctx.state.current_mode = ctx.state.selected_mode;
        redraw_menu(ctx);
    }
    return key;
}

constexpr std::array<std::uint8_t, 6> FILL_KEYS{KEY_ESC, 'O', 'U', 'D', 'R', 'L'};
constexpr std::array<std::uint8_t, 6> FILL_DIRECTION_OF_KEY{FILL_OFF, FILL_OFF, FILL_UP, FILL_DOWN, FILL_RIGHT, FILL_LEFT};
constexpr std::uint8_t FILL_OFF_INDEX = 1;

// "Set FILL - Off, Up, Down, Left, or Right : " with the initials on green.
struct PromptPiece {
    std::uint8_t attribute;
    ScreenText text;
};
constexpr std::array<PromptPiece, 11> FILL_PROMPT{{
    {0x07, "Set FILL - $"}, {0x2F, "O$"}, {0x0F, "ff, $"}, {0x2F, "U$"}, {0x0F, "p, $"}, {0x2F, "D$"},
    {0x0F, "own, $"}, {0x2F, "L$"}, {0x0F, "eft, or $"}, {0x2F, "R$"}, {0x0F, "ight : $"},
}};

}  // namespace

void choose_swap_colours(Context& ctx) {
    EditorState& s = ctx.state;
    s.current_colour = colour_of(swap_colour_key(ctx, 0x09, " Replace $"));
    show_colour_arrow(ctx);
    s.swap_to_colour = colour_of(swap_colour_key(ctx, 0x06, " Swap To $"));
    s.selected_mode = MODE_SWAP;
}

// Off remembers the direction that was on (Up when none was), so that the
// edit screen's F key brings it back; a direction forgets it.
void fill_dialog(Context& ctx) {
    EditorState& s = ctx.state;
    clear_prompt_area(ctx);
    TextPos at = PROMPT_POSITION;
    for (const PromptPiece& piece : FILL_PROMPT) at = print_at(ctx, at, piece.attribute, piece.text);
    const KeyChoice key = choose_key(ctx, FILL_KEYS);
    if (key.index == ESC_INDEX) refresh_menu_prompt(ctx);
    if (key.index == FILL_OFF_INDEX) {
        s.last_fill_direction = s.fill_direction == FILL_OFF ? FILL_UP : s.fill_direction;
        s.fill_direction = FILL_OFF;
    } else {
        s.fill_direction = FILL_DIRECTION_OF_KEY[key.index];
        s.last_fill_direction = FILL_OFF;
    }
    show_fill_setting(ctx);
    refresh_menu_prompt(ctx);
}

// The files and their dialogs are not here yet: the key leaves the menu as it was.
void io_dialog(Context&) {}

}  // namespace chroma
