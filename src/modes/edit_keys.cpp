#include "modes/edit_keys.h"

#include <algorithm>
#include <array>
#include <utility>

#include "control/continuation.h"
#include "control/mode_table.h"
#include "files/file_formats.h"
#include "files/record_file.h"
#include "input/setting_keys.h"
#include "modes/text_mode.h"
#include "raster/cursor_drawing.h"
#include "raster/pen_record.h"
#include "raster/video_mode.h"
#include "state/edit_modes.h"
#include "state/editor_state.h"

namespace chroma {

namespace {

using EditKeyAction = void (*)(Context&, KeyChoice);

void choose_mode(Context& ctx, KeyChoice key);
void toggle_fill(Context& ctx, KeyChoice key);
void next_width(Context& ctx, KeyChoice key);
void set_speed(Context& ctx, KeyChoice key);
void do_nothing(Context& ctx, KeyChoice key);
void next_precedence(Context& ctx, KeyChoice key);
void next_palette(Context& ctx, KeyChoice key);
void next_background(Context& ctx, KeyChoice key);
void undo(Context& ctx, KeyChoice key);
void accept(Context& ctx, KeyChoice key);
void drop_points(Context& ctx, KeyChoice key);
void choose_colour(Context& ctx, KeyChoice key);
void go_to_menu(Context& ctx, KeyChoice key);

struct EditKey {
    std::uint8_t key;
    EditKeyAction action;
};

// The edit screen's keys after the mode letters, each with what it does.
constexpr auto EDIT_KEYS = std::to_array<EditKey>({
    {'F', toggle_fill}, {'W', next_width},
    {'1', set_speed}, {'2', set_speed}, {'3', set_speed}, {'4', set_speed}, {'5', set_speed}, {'6', set_speed},
    {'7', set_speed}, {'8', set_speed}, {'9', set_speed},
    {KEY_SPACE, do_nothing},  // the Space bar confirms points through its held-key counter
    {'!', next_precedence},
    {KEY_F1, choose_colour}, {KEY_F2, choose_colour}, {KEY_F3, choose_colour}, {KEY_F4, choose_colour},
    {KEY_F7, choose_colour}, {KEY_F8, choose_colour}, {KEY_F9, choose_colour}, {KEY_F10, choose_colour},
    {'-', next_palette}, {'#', next_background}, {'+', go_to_menu},
    {KEY_BACKSPACE, undo}, {KEY_ENTER, accept}, {KEY_ESC, drop_points},
});
static_assert(EDIT_KEYS.size() == 27, "EDIT_KEYS: the 27 keys of the edit screen besides the mode letters");
static_assert(every_action_given(EDIT_KEYS), "EDIT_KEYS: every key does something");

// The keys the poll reads, in index order: the mode letters (their index is
// the mode), then EDIT_KEYS.
constexpr auto EDIT_KEY_LIST = mode_letters_then(EDIT_KEYS);

// Text mode: the character typed in this poll goes into the picture at the cursor.
void type_character(Context& ctx) { draw_character(ctx, ctx.state.typed_char); }

}  // namespace

void run_edit_key(Context& ctx, KeyChoice key) {
    if (key.index < LETTERED_MODE_COUNT) choose_mode(ctx, key);
    else if (key.index < EDIT_KEY_LIST.size()) EDIT_KEYS[key.index - LETTERED_MODE_COUNT].action(ctx, key);
}

PollKeys edit_screen_keys() { return {EDIT_KEY_LIST, run_edit_key, type_character}; }

namespace {

// The point collection so far is dropped and the chosen mode starts again.
// Block Load reads its file again from the start, where the block's size is.
[[noreturn]] void restart_mode(Context& ctx) {
    EditorState& s = ctx.state;
    if (s.selected_mode == MODE_BLOCK_LOAD) open_block_file(ctx);
    if (s.form_shown != FLAG_OFF) swap_form_buffer(ctx);
    s.current_mode = s.selected_mode;
    reset_stack(ctx);
    enter_mode(ctx);
}

// Swap is chosen only in the menu, which asks for its two colours; Form
// needs the form buffer. A Shift key held as the letter is typed (the last
// Shift event a make) turns Repeat on.
void choose_mode(Context& ctx, KeyChoice key) {
    EditorState& s = ctx.state;
    const std::uint8_t mode = key.index;
    if (mode == MODE_SWAP || (mode == MODE_FORM && s.form_buffer_segment == 0)) {
        beep(ctx);
        return;
    }
    s.repeat_flag = s.last_shift_scan;
    erase_all_markers(ctx);
    give_up_block_save(ctx);
    s.selected_mode = mode;
    restart_mode(ctx);
}

// The menu's fill setting leaves one of the two at Off, so the key switches
// between Off and the direction last chosen.
void toggle_fill(Context& ctx, KeyChoice) { std::swap(ctx.state.fill_direction, ctx.state.last_fill_direction); }

// The drawing bounds stay as they are until a mode recomputes them.
void next_width(Context& ctx, KeyChoice) { step_width(ctx.state); }

void set_speed(Context& ctx, KeyChoice key) { set_speed_of_key(ctx.state, key.key); }

void do_nothing(Context&, KeyChoice) {}

void next_precedence(Context& ctx, KeyChoice) {
    EditorState& s = ctx.state;
    step_precedence(s);
    s.pens[PEN_LIVE].draw_precedence = s.precedence[s.current_colour];
}

// Setting the mode clears the screen, so the picture goes through the undo
// copy, without the shapes, which come back afterwards. The form's own
// palette is not changed while it is shown.
void next_palette(Context& ctx, KeyChoice) {
    EditorState& s = ctx.state;
    if (s.form_shown != FLAG_OFF) return;
    step_palette(s);
    toggle_all_markers(ctx);
    save_undo_copy(ctx);
    set_video_mode(ctx);
    restore_undo_copy(ctx);
    toggle_all_markers(ctx);
}

void next_background(Context& ctx, KeyChoice) {
    step_background(ctx.state);
    select_background(ctx);
}

// The shapes went with the replaced picture.
void undo(Context& ctx, KeyChoice) {
    EditorState& s = ctx.state;
    if (s.form_shown != FLAG_OFF) swap_form_buffer(ctx);
    restore_undo_copy(ctx);
    for (PenSlot pen : {PEN_LIVE, PEN_NEWEST, PEN_PREVIOUS}) s.pens[pen].marker = MARKER_NONE;
    restart_mode(ctx);
}

// The picture as it stands becomes the one Backspace returns to.
void accept(Context& ctx, KeyChoice) {
    erase_all_markers(ctx);
    save_undo_copy(ctx);
    restart_mode(ctx);
}

void drop_points(Context& ctx, KeyChoice) {
    erase_all_markers(ctx);
    restart_mode(ctx);
}

// The cursor and the points already confirmed draw in the new colour.
void choose_colour(Context& ctx, KeyChoice key) {
    set_colour_of_key(ctx.state, key.key);
    for (PenSlot pen : {PEN_LIVE, PEN_NEWEST, PEN_PREVIOUS}) locate_pen(ctx, pen);
}

// No shape outlives the edit screen, and the menu keeps the picture, not the
// form. A Block Save waits there for its block.
void go_to_menu(Context& ctx, KeyChoice) {
    erase_all_markers(ctx);
    if (ctx.state.form_shown != FLAG_OFF) swap_form_buffer(ctx);
    enter_menu(ctx);
}

}  // namespace

}  // namespace chroma
