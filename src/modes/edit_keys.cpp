#include "modes/edit_keys.h"

#include <utility>

#include "control/continuation.h"
#include "files/file_formats.h"
#include "files/record_file.h"
#include "input/cursor.h"
#include "modes/text_mode.h"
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

// What each key of EDIT_KEY_LIST does, in the same order.
constexpr std::array<EditKeyAction, EDIT_KEY_COUNT> EDIT_KEY_ACTIONS{
    // D L B C T P R Y X U M S E / Z
    choose_mode, choose_mode, choose_mode, choose_mode, choose_mode, choose_mode, choose_mode, choose_mode,
    choose_mode, choose_mode, choose_mode, choose_mode, choose_mode, choose_mode, choose_mode,
    toggle_fill,  // F
    next_width,   // W
    // 1 .. 9
    set_speed, set_speed, set_speed, set_speed, set_speed, set_speed, set_speed, set_speed, set_speed,
    do_nothing,       // space: the Space bar confirms points through its held-key counter
    next_precedence,  // !
    // F1 .. F4, F7 .. F10
    choose_colour, choose_colour, choose_colour, choose_colour, choose_colour, choose_colour, choose_colour,
    choose_colour,
    next_palette,     // -
    next_background,  // #
    go_to_menu,       // +
    undo,             // Backspace
    accept,           // Enter
    drop_points,      // Esc
};
static_assert(EDIT_KEY_ACTIONS.size() == EDIT_KEY_LIST.size());
static_assert(EDIT_KEY_LIST[MODE_ZOOM] == MODE_LETTERS[MODE_ZOOM] && EDIT_KEY_LIST[MODE_DOT] == MODE_LETTERS[MODE_DOT],
              "a mode letter's index is its mode");

// Text mode: the character typed in this poll goes into the picture at the cursor.
void type_character(Context& ctx) { draw_character(ctx, ctx.state.typed_char); }

}  // namespace

void run_edit_key(Context& ctx, KeyChoice key) {
    if (key.index < EDIT_KEY_ACTIONS.size()) EDIT_KEY_ACTIONS[key.index](ctx, key);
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
void next_width(Context& ctx, KeyChoice) {
    ctx.state.width = static_cast<std::uint8_t>((ctx.state.width + 1) % WIDTH_COUNT);
}

void set_speed(Context& ctx, KeyChoice key) { ctx.state.speed = static_cast<std::uint8_t>(key.key - '1'); }

void do_nothing(Context&, KeyChoice) {}

void next_precedence(Context& ctx, KeyChoice) {
    EditorState& s = ctx.state;
    std::uint8_t& precedence = s.precedence[s.current_colour];
    precedence = static_cast<std::uint8_t>((precedence + 1) & 3);
    s.pens[PEN_LIVE].draw_precedence = precedence;
}

// Setting the mode clears the screen, so the picture goes through the undo
// copy, without the shapes, which come back afterwards. The form's own
// palette is not changed while it is shown.
void next_palette(Context& ctx, KeyChoice) {
    EditorState& s = ctx.state;
    if (s.form_shown != FLAG_OFF) return;
    s.palette = static_cast<std::uint8_t>((s.palette + 1) % PALETTE_COUNT);
    toggle_all_markers(ctx);
    save_undo_copy(ctx);
    set_video_mode(ctx);
    restore_undo_copy(ctx);
    toggle_all_markers(ctx);
}

void next_background(Context& ctx, KeyChoice) {
    ctx.state.background = static_cast<std::uint8_t>((ctx.state.background + 1) % BACKGROUND_COUNT);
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

// F1..F4 are the colours 0..3, F7..F10 the fill patterns 4..7. The cursor and
// the points already confirmed draw in the new colour.
void choose_colour(Context& ctx, KeyChoice key) {
    auto colour = static_cast<std::uint8_t>(key.key - KEY_F1);
    if (colour >= 4) colour = static_cast<std::uint8_t>(colour - (KEY_F7 - KEY_F5));
    ctx.state.current_colour = colour;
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
