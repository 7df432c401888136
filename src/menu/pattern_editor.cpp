#include "menu/pattern_editor.h"

#include <array>

#include "control/continuation.h"
#include "control/key_table.h"
#include "files/file_formats.h"
#include "files/file_name_entry.h"
#include "input/key_input.h"
#include "menu/menu_dialogs.h"
#include "platform/bios_video.h"
#include "platform/memory.h"
#include "state/editor_state.h"
#include "textui/cell_grid.h"
#include "textui/text_screen.h"

namespace chroma {

namespace {

constexpr TextPos PATTERNS_KEY_CELL{3, 64};
constexpr TextPos PATTERN_LOAD_KEY_CELL{4, 68};
constexpr TextPos PATTERN_EDIT_KEY_CELL{5, 68};
constexpr TextPos PATTERN_SAVE_KEY_CELL{6, 68};

constexpr ScreenText PATTERNS_PROMPT = "Enter a Pattern Option (L,E,S) : $";
constexpr ScreenText PATTERN_LOAD_TITLE = "     Pattern Load     $";
constexpr ScreenText PATTERN_EDIT_TITLE = "    Pattern Edit    $";
constexpr ScreenText PATTERN_SAVE_TITLE = "     Pattern Save     $";
constexpr ScreenText SLOT_PROMPT = "Press Function Keys 7, 8, 9 or 10 to choose pattern to $";
constexpr ScreenText LOAD_VERB = "Load : $";
constexpr ScreenText EDIT_VERB = "Edit : $";
constexpr ScreenText SAVE_VERB = "Save : $";
constexpr std::uint8_t TITLE_ATTRIBUTE = 0x5F;

constexpr ScreenText PATTERN_EDIT_SCREEN_TITLE =
    "                              *** Pattern Edit ***                              $";

constexpr std::array<std::uint8_t, 5> SLOT_KEYS{KEY_ESC, KEY_F7, KEY_F8, KEY_F9, KEY_F10};
constexpr std::uint8_t ESC_INDEX = 0;

// The 8 x 8 grid in the middle of the screen: cell column 10 + c and cell
// row 7 + r show the pattern's row r, column c; the cursor starts near the middle.
constexpr std::uint8_t PATTERN_GRID_FIRST_COLUMN = 10;
constexpr std::uint8_t PATTERN_GRID_FIRST_ROW = 7;
constexpr std::uint8_t PATTERN_GRID_START_COLUMN = 13;
constexpr std::uint8_t PATTERN_GRID_START_ROW = 10;

// A branch that stays in the menu: the letters stop blinking and the help lines come back.
[[noreturn]] void leave_pattern_branch(Context& ctx, TextPos branch_key_cell) {
    unhighlight_cell(ctx, branch_key_cell);
    unhighlight_cell(ctx, PATTERNS_KEY_CELL);
    leave_io_dialog(ctx);
}

[[noreturn]] void leave_patterns_prompt(Context& ctx) {
    unhighlight_cell(ctx, PATTERNS_KEY_CELL);
    leave_io_dialog(ctx);
}

// The branch's letter blinks and its title stands in the prompt area.
void begin_branch(Context& ctx, TextPos key_cell, ScreenText title) {
    highlight_cell(ctx, key_cell);
    clear_prompt_area(ctx);
    print_at(ctx, PROMPT_POSITION, TITLE_ATTRIBUTE, title);
}

void edit_pattern_slot(Context& ctx, std::uint8_t slot) {
    EditorState& s = ctx.state;
    // The menu clock keeps off this screen.
    s.edit_screen_active = FLAG_ON;
    show_grid_screen(ctx, PATTERN_EDIT_SCREEN_TITLE);
    s.grid_first_col = PATTERN_GRID_FIRST_COLUMN;
    s.grid_last_col = static_cast<std::uint8_t>(PATTERN_GRID_FIRST_COLUMN + PATTERN_SIDE - 1);
    s.grid_first_row = PATTERN_GRID_FIRST_ROW;
    s.grid_last_row = static_cast<std::uint8_t>(PATTERN_GRID_FIRST_ROW + PATTERN_SIDE - 1);
    s.grid_cursor_col = PATTERN_GRID_START_COLUMN;
    s.grid_cursor_row = PATTERN_GRID_START_ROW;
    s.grid_cells = platform::memory::address_of_field(ctx.state_address, s, s.fill_patterns[slot]).offset;
    // Esc and "+" both end the editing; the pattern keeps every change.
    edit_cell_grid(ctx);
    // Blinking back on, as the menu has it.
    platform::bios_video::set_mode(ctx.pc, platform::bios_video::MODE_TEXT_80X25);
    s.edit_screen_active = FLAG_OFF;
}

}  // namespace

std::uint8_t ask_pattern_slot(Context& ctx, std::string_view verb) {
    const TextPos after = print_at(ctx, {PROMPT_POSITION.row + 1, 0}, PLAIN_ATTRIBUTE, SLOT_PROMPT);
    print_at(ctx, after, PLAIN_ATTRIBUTE, verb);
    const KeyChoice key = choose_key(ctx, SLOT_KEYS);
    return key.index == ESC_INDEX ? PATTERN_SLOT_ESC : static_cast<std::uint8_t>(key.index - 1);
}

namespace {

// Load and Save: a slot, a file name, then the file between them; the menu
// again, with or without a slot chosen.
[[noreturn]] void pattern_file_branch(Context& ctx, TextPos key_cell, ScreenText title, std::string_view verb,
                                      void (*file_operation)(Context&, std::uint8_t slot)) {
    ctx.state.shown_extension = PATTERN_EXTENSION;
    begin_branch(ctx, key_cell, title);
    const std::uint8_t slot = ask_pattern_slot(ctx, verb);
    if (slot != PATTERN_SLOT_ESC) {
        enter_file_name(ctx);
        file_operation(ctx, slot);
    }
    leave_pattern_branch(ctx, key_cell);
}

}  // namespace

void io_patterns_dialog(Context& ctx) {
    struct Branch {
        std::uint8_t key;
        void (*action)(Context&);
    };
    static constexpr auto BRANCHES = std::to_array<Branch>({
        {KEY_ESC, leave_patterns_prompt}, {'L', pattern_load}, {'E', pattern_edit}, {'S', pattern_save},
    });
    static_assert(BRANCHES.size() == 4, "BRANCHES: Esc, Load, Edit and Save");
    static_assert(every_action_given(BRANCHES), "BRANCHES: every branch does something");
    static constexpr auto BRANCH_KEYS = keys_of(BRANCHES);
    highlight_cell(ctx, PATTERNS_KEY_CELL);
    clear_prompt_area(ctx);
    print_at(ctx, PROMPT_POSITION, PLAIN_ATTRIBUTE, PATTERNS_PROMPT);
    BRANCHES[choose_key(ctx, BRANCH_KEYS).index].action(ctx);
    // Every branch jumps away.
    redraw_menu(ctx);
}

void pattern_load(Context& ctx) {
    pattern_file_branch(ctx, PATTERN_LOAD_KEY_CELL, PATTERN_LOAD_TITLE, LOAD_VERB, load_pattern_file);
}

void pattern_edit(Context& ctx) {
    begin_branch(ctx, PATTERN_EDIT_KEY_CELL, PATTERN_EDIT_TITLE);
    const std::uint8_t slot = ask_pattern_slot(ctx, EDIT_VERB);
    if (slot != PATTERN_SLOT_ESC) edit_pattern_slot(ctx, slot);
    redraw_menu(ctx);
}

void pattern_save(Context& ctx) {
    pattern_file_branch(ctx, PATTERN_SAVE_KEY_CELL, PATTERN_SAVE_TITLE, SAVE_VERB, save_pattern_file);
}

}  // namespace chroma
