#include "modes/block_modes.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <utility>

#include "input/key_input.h"
#include "modes/edit_loop.h"
#include "raster/block_transfer.h"
#include "raster/brush.h"
#include "raster/cursor_drawing.h"
#include "raster/figures.h"
#include "raster/pen_record.h"
#include "raster/settings_override.h"
#include "raster/video_mode.h"
#include "state/edit_modes.h"
#include "state/editor_state.h"

namespace chroma {

namespace {

// How each copying operation lays the source onto the destination, Copy first.
constexpr auto BLOCK_ORIENTATION = std::to_array<BlockOrientation>({
    BlockOrientation::upright,   // Copy
    BlockOrientation::upright,   // Xfer
    BlockOrientation::upended,   // Upend
    BlockOrientation::mirrored,  // Mirror
});
static_assert(BLOCK_ORIENTATION.size() == MODE_MIRROR - MODE_COPY + 1,
              "BLOCK_ORIENTATION: one orientation for each of Copy, Xfer, Upend and Mirror");

// Bit 7 of the Shift event copied when the mode was chosen: clear while Shift was held.
bool repeat_on(const EditorState& s) { return (s.repeat_flag & 0x80) == 0; }

// The cross-hair alone at the live pen, and two new corners to select.
void select_again(Context& ctx) {
    EditorState& s = ctx.state;
    s.pens[PEN_LIVE].marker = MARKER_CROSS;
    s.pens[PEN_NEWEST].marker = MARKER_NONE;
    s.pens[PEN_PREVIOUS].marker = MARKER_NONE;
    s.current_mode = MODE_SELECT;
    s.points_needed = 2;
    locate_pen(ctx, PEN_LIVE);
    toggle_marker(ctx, PEN_LIVE);
}

// The outline at the live pen, drawn now, also marks pen 1's block: the next
// move of the cursor leaves it on the picture. The next point is the
// destination.
void outline_marks_and_apply(Context& ctx) {
    EditorState& s = ctx.state;
    s.pens[PEN_NEWEST].marker = MARKER_BLOCK;
    s.pens[PEN_PREVIOUS].marker = MARKER_NONE;
    toggle_block_outline(ctx, PEN_LIVE);
    --s.keep_cursor_image;
    s.current_mode = MODE_APPLY;
    s.points_needed = 1;
}

// Form Xfer's block was chosen on the form: at its Place point the picture
// comes back onto the screen, and the outline, at the same place on it, is
// moved to where the copy goes.
void take_form_block_to_picture(Context& ctx) {
    EditorState& s = ctx.state;
    swap_form_buffer(ctx);
    s.pens[PEN_NEWEST].marker = MARKER_NONE;
    s.pens[PEN_PREVIOUS].marker = MARKER_NONE;
    toggle_block_outline(ctx, PEN_LIVE);
    s.current_mode = MODE_APPLY;
    s.points_needed = 1;
}

std::uint16_t clamped(int value, int low, int high) {
    return static_cast<std::uint16_t>(std::max(low, std::min(value, high)));
}

}  // namespace

// A block without width or height cannot be copied or placed: the bell, and
// the cross-hair on the corner from which the selection starts again.
void select_handler(Context& ctx) {
    EditorState& s = ctx.state;
    measure_span(ctx);
    s.pens[PEN_NEWEST].marker = MARKER_NONE;
    s.pens[PEN_PREVIOUS].marker = MARKER_NONE;
    locate_pen(ctx, PEN_LIVE);
    if (s.span_x == 0 || s.span_y == 0) {
        beep(ctx);
        s.points_needed = 2;
        s.pens[PEN_LIVE].marker = MARKER_CROSS;
        toggle_marker(ctx, PEN_LIVE);
        return;
    }
    s.current_mode = MODE_PLACE;
    s.points_needed = 1;
    toggle_block_outline(ctx, PEN_LIVE);
}

// The operations that change the block in place, and the block files, run on
// the block where it now stands; the copying ones keep it as their source.
void place_handler(Context& ctx) {
    switch (ctx.state.selected_mode) {
    case MODE_SWAP:
    case MODE_ERASE:
    case MODE_BLOCK_LOAD:
    case MODE_BLOCK_SAVE: run_selected_operation(ctx); return;
    case MODE_FORM: take_form_block_to_picture(ctx); return;
    default: outline_marks_and_apply(ctx); return;
    }
}

void apply_handler(Context& ctx) { run_selected_operation(ctx); }

// The chain's own modes are never an operation: one of them here would hand
// over to itself for ever.
void run_selected_operation(Context& ctx) {
    EditorState& s = ctx.state;
    if (s.selected_mode >= MODE_SELECT && s.selected_mode <= MODE_APPLY)
        throw std::logic_error("the block chain cannot run mode " + std::to_string(s.selected_mode));
    s.current_mode = s.selected_mode;
    save_undo_copy(ctx);
    run_current_mode_handler(ctx);
}

// Pen 2 is the source's corner, the live pen the destination's. Xfer clears
// the source after the copy, so where the two overlap the copy is cleared
// too. With Repeat the destination is the next source, and the outline stays
// on it; without, the cross-hair stands where the walk over the block ended.
void copy_handler(Context& ctx) {
    EditorState& s = ctx.state;
    if (s.current_mode < MODE_COPY || s.current_mode > MODE_MIRROR)
        throw std::logic_error("mode " + std::to_string(s.current_mode) + " copies no block");
    copy_pen(ctx, PEN_SCRATCH, PEN_LIVE);
    copy_pen(ctx, PEN_HOLD, PEN_PREVIOUS);
    transfer_block(ctx, PEN_PREVIOUS, PEN_LIVE, BLOCK_ORIENTATION[s.current_mode - MODE_COPY]);
    if (s.current_mode == MODE_XFER) {
        copy_pen(ctx, PEN_LIVE, PEN_HOLD);
        clear_block(ctx, PEN_LIVE);
    }
    if (!repeat_on(s)) {
        select_again(ctx);
        return;
    }
    copy_pen(ctx, PEN_LIVE, PEN_SCRATCH);
    push_point_history(ctx);
    outline_marks_and_apply(ctx);
}

// The points of the colour to replace are written in the new colour, a
// pattern's code at each; nothing else is touched. A pattern never lies on
// the picture as such, so a pattern to replace matches no point.
void swap_handler(Context& ctx) {
    EditorState& s = ctx.state;
    std::swap(s.current_colour, s.swap_to_colour);
    {
        const SettingsOverride single_points(ctx, SINGLE_POINTS);
        PenRecord& live = s.pens[PEN_LIVE];
        locate_pen(ctx, PEN_LIVE);
        for (unsigned rows = s.span_y + 1u;;) {
            for (unsigned columns = s.span_x + 1u;;) {
                if (live.under_colour == s.swap_to_colour) plot_point(ctx, PEN_LIVE);
                if (--columns == 0) break;
                step_right(ctx, PEN_LIVE);
            }
            if (--rows == 0) break;
            live.x = static_cast<std::uint16_t>(live.x - s.span_x);
            live.y = static_cast<std::uint8_t>(live.y + 1);
            locate_pen(ctx, PEN_LIVE);
        }
    }
    // The dialog's choice stays for the next block.
    std::swap(s.current_colour, s.swap_to_colour);
    select_again(ctx);
}

// Whatever the precedences; the cross-hair ends on the block's bottom-right corner.
void erase_handler(Context& ctx) {
    clear_block(ctx, PEN_LIVE);
    select_again(ctx);
}

void place_live_pen(Context& ctx, std::uint16_t x, std::uint8_t y) {
    const EditorState& s = ctx.state;
    if (s.pens[PEN_LIVE].marker == MARKER_BLOCK) {
        x = clamped(x, s.x_min, std::max<int>(s.x_min, s.x_max - s.span_x));
        y = static_cast<std::uint8_t>(clamped(y, s.y_min, std::max<int>(s.y_min, s.y_max - s.span_y)));
    }
    place_pen(ctx, PEN_LIVE, x, y);
}

}  // namespace chroma
