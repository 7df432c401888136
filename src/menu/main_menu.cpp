#include "menu/main_menu.h"

#include <algorithm>
#include <array>

#include "control/continuation.h"
#include "control/mode_table.h"
#include "files/file_formats.h"
#include "files/record_file.h"
#include "input/key_input.h"
#include "input/setting_keys.h"
#include "menu/menu_dialogs.h"
#include "menu/menu_screen.h"
#include "menu/print_picture.h"
#include "platform/bios_video.h"
#include "raster/video_mode.h"
#include "state/edit_modes.h"
#include "textui/confirmation.h"
#include "textui/status_fields.h"
#include "textui/text_screen.h"
#include "textui/trouble.h"

namespace chroma {

namespace {

constexpr ScreenText ERASE_PICTURE_PROMPT = "Erase Picture - $";
constexpr ScreenText END_PROMPT = "End    The Chromatoscribe    - $";
// Over the final "." of the help line's second row, so that the text cursor
// rests just after it while the menu waits.
constexpr TextPos KEY_WAIT_CURSOR{19, 76};

using MenuKeyAction = void (*)(Context&, KeyChoice);

void choose_mode(Context& ctx, KeyChoice key);
void open_fill_dialog(Context& ctx, KeyChoice key);
void open_io_dialog(Context& ctx, KeyChoice key);
void next_width(Context& ctx, KeyChoice key);
void ask_new_picture(Context& ctx, KeyChoice key);
void ask_end(Context& ctx, KeyChoice key);
void set_speed(Context& ctx, KeyChoice key);
void next_colour(Context& ctx, KeyChoice key);
void next_precedence(Context& ctx, KeyChoice key);
void next_palette(Context& ctx, KeyChoice key);
void next_background(Context& ctx, KeyChoice key);
void choose_colour(Context& ctx, KeyChoice key);
void go_to_edit_screen(Context& ctx, KeyChoice key);
void print_the_picture(Context& ctx, KeyChoice key);

struct MenuKey {
    std::uint8_t key;
    MenuKeyAction action;
};

// The menu's keys after the mode letters, each with what it does. The actions
// that return leave the menu waiting for the next key.
constexpr auto MENU_KEYS = std::to_array<MenuKey>({
    {'F', open_fill_dialog}, {'I', open_io_dialog}, {'W', next_width}, {'N', ask_new_picture}, {KEY_ESC, ask_end},
    {'1', set_speed}, {'2', set_speed}, {'3', set_speed}, {'4', set_speed}, {'5', set_speed}, {'6', set_speed},
    {'7', set_speed}, {'8', set_speed}, {'9', set_speed},
    {KEY_SPACE, next_colour}, {'!', next_precedence}, {'-', next_palette}, {'#', next_background},
    {KEY_F1, choose_colour}, {KEY_F2, choose_colour}, {KEY_F3, choose_colour}, {KEY_F4, choose_colour},
    {KEY_F7, choose_colour}, {KEY_F8, choose_colour}, {KEY_F9, choose_colour}, {KEY_F10, choose_colour},
    {'+', go_to_edit_screen}, {'?', print_the_picture},
});
static_assert(MENU_KEYS.size() == 28, "MENU_KEYS: the 28 keys of the menu besides the mode letters");
static_assert(every_action_given(MENU_KEYS), "MENU_KEYS: every key does something");

// The keys the menu takes, in index order: the mode letters (their index is
// the mode), then MENU_KEYS.
constexpr auto MENU_KEY_LIST = mode_letters_then(MENU_KEYS);

void run_menu_key(Context& ctx, KeyChoice key) {
    if (key.index < LETTERED_MODE_COUNT) choose_mode(ctx, key);
    else MENU_KEYS[key.index - LETTERED_MODE_COUNT].action(ctx, key);
}

[[noreturn]] void menu_key_loop(Context& ctx);

}  // namespace

// A block placement is not resumed after the menu; the picture waits in the
// undo copy while the text screen is up.
void run_enter_menu(Context& ctx) {
    EditorState& s = ctx.state;
    if (s.selected_mode == MODE_BLOCK_LOAD) s.selected_mode = MODE_DOT;
    s.current_mode = s.selected_mode;
    reset_stack(ctx);
    save_undo_copy(ctx);
    platform::bios_video::set_mode(ctx.pc, platform::bios_video::MODE_TEXT_80X25);
    s.edit_screen_active = FLAG_OFF;
    run_redraw_menu(ctx);
}

void run_redraw_menu(Context& ctx) {
    ctx.state.esc_abort_armed = FLAG_OFF;
    clear_text_page(ctx);
    hide_cursor_shape(ctx);
    // The clock draws the date again at its next tick.
    ctx.state.clock_date = 0;
    draw_menu_screen(ctx);
    run_refresh_menu_prompt(ctx);
}

// A file error raised on the edit screen waits for the menu to show it.
void run_refresh_menu_prompt(Context& ctx) {
    if (ctx.state.file_error_code != ERR_NONE) show_file_error(ctx);
    clear_prompt_area(ctx);
    draw_help_lines(ctx);
    show_colour_arrow(ctx);
    menu_key_loop(ctx);
}

namespace {

void menu_key_loop(Context& ctx) {
    for (;;) {
        print_at(ctx, KEY_WAIT_CURSOR, PLAIN_ATTRIBUTE, " $");
        run_menu_key(ctx, choose_key(ctx, MENU_KEY_LIST));
    }
}

// A Shift key held as the letter is typed (the last Shift event a make)
// turns Repeat on. Form needs the form buffer; without one its letter is
// passed over in silence. Swap asks for its two colours first.
void choose_mode(Context& ctx, KeyChoice key) {
    EditorState& s = ctx.state;
    const std::uint8_t mode = key.index;
    if (mode == MODE_FORM && s.form_buffer_segment == 0) return;
    give_up_block_save(ctx);
    s.current_mode = mode;
    s.repeat_flag = s.last_shift_scan;
    show_mode_field(ctx);
    if (mode == MODE_SWAP) {
        choose_swap_colours(ctx);
        refresh_menu_prompt(ctx);
    }
    s.selected_mode = mode;
}

void open_fill_dialog(Context& ctx, KeyChoice) { fill_dialog(ctx); }
void open_io_dialog(Context& ctx, KeyChoice) { io_dialog(ctx); }

void next_width(Context& ctx, KeyChoice) {
    step_width(ctx.state);
    show_width_setting(ctx);
}

void ask_new_picture(Context& ctx, KeyChoice) {
    clear_prompt_area(ctx);
    print_at(ctx, PROMPT_POSITION, PLAIN_ATTRIBUTE, ERASE_PICTURE_PROMPT);
    if (confirm_yes_no(ctx)) {
        give_up_block_save(ctx);
        new_picture(ctx);
    }
    refresh_menu_prompt(ctx);
}

void ask_end(Context& ctx, KeyChoice) {
    clear_prompt_area(ctx);
    print_at(ctx, PROMPT_POSITION, PLAIN_ATTRIBUTE, END_PROMPT);
    if (confirm_yes_no(ctx)) {
        give_up_block_save(ctx);
        exit_program(ctx);
    }
    refresh_menu_prompt(ctx);
}

void set_speed(Context& ctx, KeyChoice key) {
    set_speed_of_key(ctx.state, key.key);
    show_speed_setting(ctx);
}

// The settings change in the record only; the edit screen takes the palette
// and the background when it sets its graphics mode.
void next_colour(Context& ctx, KeyChoice) {
    ctx.state.current_colour = static_cast<std::uint8_t>((ctx.state.current_colour + 1) % COLOUR_INDEX_COUNT);
    show_colour_arrow(ctx);
}

void next_precedence(Context& ctx, KeyChoice) {
    step_precedence(ctx.state);
    show_precedence_mark(ctx, ctx.state.current_colour);
}

void next_palette(Context& ctx, KeyChoice) {
    step_palette(ctx.state);
    draw_colour_bar(ctx);
}

void next_background(Context& ctx, KeyChoice) {
    step_background(ctx.state);
    draw_colour_bar(ctx);
}

void choose_colour(Context& ctx, KeyChoice key) {
    set_colour_of_key(ctx.state, key.key);
    show_colour_arrow(ctx);
}

void go_to_edit_screen(Context& ctx, KeyChoice) { enter_edit_screen(ctx); }

// A page that could not be written is reported as a file error is: on the
// prompt rows, until a key is pressed.
void print_the_picture(Context& ctx, KeyChoice) {
    give_up_block_save(ctx);
    const PrintReport report = print_picture(ctx);
    if (report.outcome == PrintOutcome::printed) refresh_menu_prompt(ctx);
    show_trouble(ctx, report.message);
    redraw_menu(ctx);
}

}  // namespace

}  // namespace chroma
