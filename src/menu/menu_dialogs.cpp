#include "menu/menu_dialogs.h"

#include <array>

#include "control/continuation.h"
#include "control/key_table.h"
#include "files/file_formats.h"
#include "files/file_name_entry.h"
#include "input/key_input.h"
#include "menu/pattern_editor.h"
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
constexpr auto FILL_PROMPT = std::to_array<PromptPiece>({
    {0x07, "Set FILL - $"}, {0x2F, "O$"}, {0x0F, "ff, $"}, {0x2F, "U$"}, {0x0F, "p, $"}, {0x2F, "D$"},
    {0x0F, "own, $"}, {0x2F, "L$"}, {0x0F, "eft, or $"}, {0x2F, "R$"}, {0x0F, "ight : $"},
});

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

namespace {

constexpr TextPos IO_KEY_CELL{2, 50};
constexpr TextPos BLOCKS_KEY_CELL{7, 64};
constexpr TextPos LOAD_PICTURE_KEY_CELL{3, 41};
constexpr TextPos SAVE_PICTURE_KEY_CELL{4, 41};
constexpr TextPos FORM_LOAD_KEY_CELL{5, 41};
constexpr TextPos FONT_LOAD_KEY_CELL{6, 41};
constexpr TextPos BLOCK_LOAD_KEY_CELL{8, 68};
constexpr TextPos BLOCK_SAVE_KEY_CELL{9, 68};

constexpr ScreenText IO_PROMPT = "Enter an I/O Option (L,S,/,F,P,B) : $";
constexpr ScreenText BLOCKS_PROMPT = "Choose a Block I/O Option (L,S) : $";

constexpr std::array<std::uint8_t, 3> BLOCK_KEYS{KEY_ESC, 'L', 'S'};
constexpr std::uint8_t BLOCK_LOAD_INDEX = 1;

constexpr std::array<char, 3> PICTURE_TYPE{'B', 'S', 'V'};
constexpr std::array<char, 3> BLOCK_TYPE{'B', 'L', 'K'};
constexpr std::array<char, 3> FONT_TYPE{'F', 'N', 'T'};

// The option's key blinks, the name entry lists files of its type, and
// the name is asked for.
void ask_for_file(Context& ctx, TextPos key_cell, const std::array<char, 3>& type) {
    highlight_cell(ctx, key_cell);
    ctx.state.shown_extension = type;
    enter_file_name(ctx);
}

// The picture goes through a graphics screen and comes back in the menu's keeping.
[[noreturn]] void io_load_picture(Context& ctx) {
    ask_for_file(ctx, LOAD_PICTURE_KEY_CELL, PICTURE_TYPE);
    load_picture_file(ctx);
}

[[noreturn]] void io_save_picture(Context& ctx) {
    ask_for_file(ctx, SAVE_PICTURE_KEY_CELL, PICTURE_TYPE);
    save_picture_file(ctx);
    redraw_menu(ctx);
}

// Without a form buffer the key only shows the prompt again.
void io_form_load(Context& ctx) {
    if (ctx.state.form_buffer_segment == 0) return;
    ask_for_file(ctx, FORM_LOAD_KEY_CELL, PICTURE_TYPE);
    load_form_file(ctx);
    unhighlight_cell(ctx, FORM_LOAD_KEY_CELL);
    leave_io_dialog(ctx);
}

[[noreturn]] void io_font_load(Context& ctx) {
    ask_for_file(ctx, FONT_LOAD_KEY_CELL, FONT_TYPE);
    load_font_file(ctx);
    unhighlight_cell(ctx, FONT_LOAD_KEY_CELL);
    leave_io_dialog(ctx);
}

// The block is placed, or chosen, on the edit screen; the file is opened, or
// created (with its question about a file already there), here on the menu.
[[noreturn]] void io_block_file(Context& ctx, bool load) {
    EditorState& s = ctx.state;
    highlight_cell(ctx, load ? BLOCK_LOAD_KEY_CELL : BLOCK_SAVE_KEY_CELL);
    s.shown_extension = BLOCK_TYPE;
    clear_prompt_area(ctx);
    enter_file_name(ctx);
    if (load) open_block_file(ctx);
    else create_block_file(ctx);
    s.current_mode = s.selected_mode = load ? MODE_BLOCK_LOAD : MODE_BLOCK_SAVE;
    enter_edit_screen(ctx);
}

[[noreturn]] void io_blocks_dialog(Context& ctx) {
    highlight_cell(ctx, BLOCKS_KEY_CELL);
    clear_prompt_area(ctx);
    print_at(ctx, PROMPT_POSITION, PLAIN_ATTRIBUTE, BLOCKS_PROMPT);
    const KeyChoice key = choose_key(ctx, BLOCK_KEYS);
    if (key.index == ESC_INDEX) {
        unhighlight_cell(ctx, BLOCKS_KEY_CELL);
        leave_io_dialog(ctx);
    }
    io_block_file(ctx, key.index == BLOCK_LOAD_INDEX);
}

struct IoOption {
    std::uint8_t key;
    void (*action)(Context&);
};
// The I/O dialog's keys and what each does; an action that returns shows the prompt again.
constexpr auto IO_OPTIONS = std::to_array<IoOption>({
    {KEY_ESC, leave_io_dialog}, {'P', io_patterns_dialog}, {'B', io_blocks_dialog}, {'L', io_load_picture},
    {'S', io_save_picture}, {'/', io_form_load}, {'F', io_font_load},
});
static_assert(IO_OPTIONS.size() == 7, "IO_OPTIONS: Esc and the six options of the I/O dialog");
static_assert(every_action_given(IO_OPTIONS), "IO_OPTIONS: every option does something");
constexpr auto IO_KEYS = keys_of(IO_OPTIONS);

}  // namespace

// The branches that stay in the menu end here: the blinking "I" stops.
void leave_io_dialog(Context& ctx) {
    unhighlight_cell(ctx, IO_KEY_CELL);
    refresh_menu_prompt(ctx);
}

void io_dialog(Context& ctx) {
    for (;;) {
        highlight_cell(ctx, IO_KEY_CELL);
        clear_prompt_area(ctx);
        print_at(ctx, PROMPT_POSITION, PLAIN_ATTRIBUTE, IO_PROMPT);
        IO_OPTIONS[choose_key(ctx, IO_KEYS).index].action(ctx);
    }
}

}  // namespace chroma
