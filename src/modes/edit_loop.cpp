#include "modes/edit_loop.h"

#include <chrono>
#include <stdexcept>
#include <string>

#include "control/continuation.h"
#include "control/mode_table.h"
#include "input/device_config.h"
#include "input/input_poll.h"
#include "modes/block_modes.h"
#include "modes/edit_keys.h"
#include "modes/text_mode.h"
#include "platform/cpu.h"
#include "raster/brush.h"
#include "raster/cursor_drawing.h"
#include "raster/pen_record.h"
#include "raster/video_mode.h"
#include "state/edit_modes.h"
#include "state/editor_state.h"

namespace chroma {

namespace {

// The tables the loop reads, made from the one table of the modes, mode 0
// first. The set-ups of Text, Form, Zoom and Block Load and the handlers
// themselves set points_needed directly.
constexpr auto POINTS_NEEDED = mode_column<&EditModeEntry::points>();
constexpr auto MODE_SET_UPS = mode_column<&EditModeEntry::set_up>();
constexpr auto MODE_HANDLERS = mode_column<&EditModeEntry::handler>();

// About 50 ms a pass, the rate at which the cursor moves and Dot lays its dots.
constexpr auto PASS_PAUSE = std::chrono::milliseconds(50);

[[noreturn]] void edit_loop(Context& ctx);
void move_cursor(Context& ctx);
void collect_point(Context& ctx);

void draw_cross_hair(Context& ctx) {
    ctx.state.keep_cursor_image = 0;
    toggle_marker(ctx, PEN_LIVE);
}

}  // namespace

void run_enter_edit_screen(Context& ctx) {
    set_video_mode(ctx);
    ctx.state.edit_screen_active = FLAG_ON;
    restore_undo_copy(ctx);
    run_enter_mode(ctx);
}

void run_enter_mode(Context& ctx) {
    EditorState& s = ctx.state;
    if (s.current_mode >= EDIT_MODE_COUNT)
        throw std::logic_error("the edit screen has no mode " + std::to_string(s.current_mode));
    s.pens[PEN_LIVE].marker = MARKER_CROSS;
    s.held_key_index = NONE_WORD;
    MODE_SET_UPS[s.current_mode](ctx);
    edit_loop(ctx);
}

void run_current_mode_handler(Context& ctx) { MODE_HANDLERS.at(ctx.state.current_mode)(ctx); }

void own_points_setup(Context& ctx) {
    ctx.state.points_needed = POINTS_NEEDED[ctx.state.current_mode];
    draw_cross_hair(ctx);
}

void block_selection_setup(Context& ctx) {
    ctx.state.current_mode = MODE_SELECT;
    ctx.state.points_needed = POINTS_NEEDED[MODE_SELECT];
    draw_cross_hair(ctx);
}

// The block is selected on the form, which takes the picture's place.
void form_setup(Context& ctx) {
    swap_form_buffer(ctx);
    block_selection_setup(ctx);
}

namespace {

// Left only by the jumps of the keys and the handlers.
void edit_loop(Context& ctx) {
    const PollKeys keys = edit_screen_keys();
    for (;;) {
        poll_input(ctx, keys);
        move_cursor(ctx);
        collect_point(ctx);
        platform::cpu::pause(ctx.pc, PASS_PAUSE);
    }
}

// One point a pass while a point is being confirmed, so that Dot lays its
// dots one point apart; speed + 1 otherwise.
void step_cursor(Context& ctx, std::uint8_t direction) {
    EditorState& s = ctx.state;
    hide_cursor(ctx, PEN_LIVE);
    const int steps = s.point_confirmed != FLAG_OFF ? 1 : s.speed + 1;
    for (int i = 0; i < steps; ++i) step_direction(ctx, PEN_LIVE, direction);
    toggle_marker(ctx, PEN_LIVE);
}

void move_cursor_to_pad(Context& ctx) {
    EditorState& s = ctx.state;
    if (s.pad_x == NONE_WORD) return;
    hide_cursor(ctx, PEN_LIVE);
    place_live_pen(ctx, s.pad_x, s.pad_y);
    toggle_marker(ctx, PEN_LIVE);
}

// Text mode's direction keys move the cursor a whole character cell a pass.
void step_cursor_by_cell(Context& ctx, std::uint8_t direction) {
    hide_cursor(ctx, PEN_LIVE);
    step_text_cell(ctx, PEN_LIVE, direction);
    toggle_marker(ctx, PEN_LIVE);
}

// The joystick and the pad move the cursor point by point in every mode.
void move_cursor(Context& ctx) {
    EditorState& s = ctx.state;
    if (s.device_active == FLAG_OFF) {
        if (s.key_direction == DIRECTION_NONE) return;
        if (s.current_mode == MODE_TEXT) step_cursor_by_cell(ctx, s.key_direction);
        else step_cursor(ctx, s.key_direction);
        return;
    }
    if (device_config_of(ctx).device_type != DEVICE_JOYSTICK) {
        move_cursor_to_pad(ctx);
        return;
    }
    if (s.joystick_direction != DIRECTION_NONE) step_cursor(ctx, s.joystick_direction);
}

// While more points are needed the cross-hair stays where the point was
// confirmed, as that point's marker. With the last one in, every shape comes
// off the picture, the picture is kept for Backspace (not for each dot) and
// the mode's handler runs.
void collect_point(Context& ctx) {
    EditorState& s = ctx.state;
    if (s.point_confirmed == FLAG_OFF) {
        s.stroke_open = FLAG_OFF;
        return;
    }
    push_point_history(ctx);
    --s.points_needed;
    if (s.points_needed != 0) {
        --s.keep_cursor_image;
        return;
    }
    s.pens[PEN_NEWEST].marker = MARKER_NONE;
    erase_all_markers(ctx);
    if (s.current_mode != MODE_DOT) save_undo_copy(ctx);
    MODE_HANDLERS[s.current_mode](ctx);
}

}  // namespace

}  // namespace chroma
