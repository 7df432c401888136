#include "menu/main_menu.h"

#include <array>

#include "control/continuation.h"
#include "files/file_formats.h"
#include "files/record_file.h"
#include "input/key_input.h"
#include "menu/menu_dialogs.h"
#include "menu/menu_screen.h"
#include "menu/print_picture.h"
#include "platform/bios_video.h"
#include "raster/video_mode.h"
#include "state/edit_modes.h"
#include "textui/confirmation.h"
#include "textui/status_fields.h"
#include "textui/text_screen.h"

namespace chroma {

namespace {

// The keys the menu takes, in index order; a mode letter's index is its mode.
inline constexpr std::size_t MENU_KEY_COUNT = 43;
constexpr std::array<std::uint8_t, MENU_KEY_COUNT> MENU_KEY_LIST{
    'D', 'L', 'B', 'C', 'T', 'P', 'R', 'Y', 'X', 'U', 'M', 'S', 'E', '/', 'Z', 'F', 'I', 'W', 'N', KEY_ESC,
    '1', '2', '3', '4', '5', '6', '7', '8', '9', KEY_SPACE, '!', '-', '#',
    KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F7, KEY_F8, KEY_F9, KEY_F10, '+', '?',
};
constexpr std::uint8_t FIRST_SPEED_KEY = 20;
constexpr std::uint8_t FIRST_COLOUR_KEY = 33;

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

// What each key of MENU_KEY_LIST does, in the same order. The actions that
// return leave the menu waiting for the next key.
constexpr std::array<MenuKeyAction, MENU_KEY_COUNT> MENU_KEY_ACTIONS{
    // D L B C T P R Y X U M S E / Z
    choose_mode, choose_mode, choose_mode, choose_mode, choose_mode, choose_mode, choose_mode, choose_mode,
    choose_mode, choose_mode, choose_mode, choose_mode, choose_mode, choose_mode, choose_mode,
    open_fill_dialog,  // F
    open_io_dialog,    // I
    next_width,        // W
    ask_new_picture,   // N
    ask_end,           // Esc
    // 1 .. 9
    set_speed, set_speed, set_speed, set_speed, set_speed, set_speed, set_speed, set_speed, set_speed,
    next_colour,      // Space
    next_precedence,  // !
    next_palette,     // -
    next_background,  // #
    // F1 .. F4, F7 .. F10
    choose_colour, choose_colour, choose_colour, choose_colour, choose_colour, choose_colour, choose_colour,
    choose_colour,
    go_to_edit_screen,  // +
    print_the_picture,  // ?
};
static_assert(MENU_KEY_ACTIONS.size() == MENU_KEY_LIST.size());
static_assert(MENU_KEY_LIST[MODE_ZOOM] == MODE_LETTERS[MODE_ZOOM] && MENU_KEY_LIST[FIRST_SPEED_KEY] == '1' &&
              MENU_KEY_LIST[FIRST_COLOUR_KEY] == KEY_F1);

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
        const KeyChoice key = choose_key(ctx, MENU_KEY_LIST);
        MENU_KEY_ACTIONS[key.index](ctx, key);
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
    ctx.state.width = static_cast<std::uint8_t>((ctx.state.width + 1) % WIDTH_COUNT);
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
    ctx.state.speed = static_cast<std::uint8_t>(key.index - FIRST_SPEED_KEY);
    show_speed_setting(ctx);
}

// The settings change in the record only; the edit screen takes the palette
// and the background when it sets its graphics mode.
void next_colour(Context& ctx, KeyChoice) {
    ctx.state.current_colour = static_cast<std::uint8_t>((ctx.state.current_colour + 1) % COLOUR_INDEX_COUNT);
    show_colour_arrow(ctx);
}

void next_precedence(Context& ctx, KeyChoice) {
    EditorState& s = ctx.state;
    std::uint8_t& precedence = s.precedence[s.current_colour];
    precedence = static_cast<std::uint8_t>((precedence + 1) & 3);
    show_precedence_mark(ctx, s.current_colour);
}

void next_palette(Context& ctx, KeyChoice) {
    ctx.state.palette = static_cast<std::uint8_t>((ctx.state.palette + 1) % PALETTE_COUNT);
    draw_colour_bar(ctx);
}

void next_background(Context& ctx, KeyChoice) {
    ctx.state.background = static_cast<std::uint8_t>((ctx.state.background + 1) % BACKGROUND_COUNT);
    draw_colour_bar(ctx);
}

void choose_colour(Context& ctx, KeyChoice key) {
    ctx.state.current_colour = static_cast<std::uint8_t>(key.index - FIRST_COLOUR_KEY);
    show_colour_arrow(ctx);
}

void go_to_edit_screen(Context& ctx, KeyChoice) { enter_edit_screen(ctx); }

// A page that could not be written is reported as a file error is: on the
// prompt rows, until a key is pressed.
void print_the_picture(Context& ctx, KeyChoice) {
    give_up_block_save(ctx);
    const PrintReport report = print_picture(ctx);
    if (report.outcome == PrintOutcome::printed) refresh_menu_prompt(ctx);
    constexpr std::string_view trouble = "Trouble - ";
    clear_prompt_area(ctx);
    ScreenText message = report.message;
    TextPos at = PROMPT_POSITION;
    if (message.starts_with(trouble)) {
        at = print_at(ctx, at, 0xCF, "Trouble - $");
        message.remove_prefix(trouble.size());
    }
    print_at(ctx, at, 0x0E, message);
    print_at(ctx, {19, 8}, PLAIN_ATTRIBUTE, "Press A Key to Continue : $");
    read_key(ctx);
    redraw_menu(ctx);
}

}  // namespace

}  // namespace chroma
