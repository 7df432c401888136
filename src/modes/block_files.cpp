#include "modes/block_files.h"

#include <algorithm>

#include "control/continuation.h"
#include "files/file_formats.h"
#include "platform/memory.h"
#include "raster/brush.h"
#include "raster/cursor_drawing.h"
#include "raster/pen_record.h"
#include "raster/picture_layout.h"
#include "raster/settings_override.h"
#include "state/edit_modes.h"
#include "state/editor_state.h"

namespace chroma {

namespace {

// Where the block's corner goes to centre it, kept so that the whole block
// lies inside the bounds; a block larger than the drawing bounds of the width
// in force is kept inside the picture instead.
std::uint16_t centred_corner(std::uint16_t middle, std::uint16_t span, std::uint16_t low, std::uint16_t high,
                             std::uint16_t picture_last) {
    if (span > high - low) {
        low = 0;
        high = picture_last;
    }
    const int corner = int{middle} - span / 2;
    return static_cast<std::uint16_t>(std::clamp(corner, int{low}, int{high} - int{span}));
}

}  // namespace

void block_load_setup(Context& ctx) {
    EditorState& s = ctx.state;
    read_block_header(ctx);
    PenRecord& live = pen_at(ctx, PEN_LIVE);
    live.x = centred_corner(PICTURE_WIDTH / 2, s.span_x, s.x_min, s.x_max, PICTURE_WIDTH - 1);
    live.y = static_cast<std::uint8_t>(centred_corner(PICTURE_HEIGHT / 2, s.span_y, s.y_min, s.y_max, PICTURE_HEIGHT - 1));
    locate_pen(ctx, PEN_LIVE);
    toggle_block_outline(ctx, PEN_LIVE);
    s.current_mode = MODE_PLACE;
    s.points_needed = 1;
    s.keep_cursor_image = 0;
}

void block_load_handler(Context& ctx) {
    EditorState& s = ctx.state;
    {
        const SettingsOverride plotting(ctx, SINGLE_POINTS_ANYWHERE);
        skip_block_lead_in(ctx);
        s.current_colour = read_block_colour(ctx);
        locate_pen(ctx, PEN_LIVE);
        for (std::uint16_t row = 0; row <= s.span_y; ++row) {
            for (std::uint16_t column = 0; column <= s.span_x; ++column) {
                brush_plot(ctx, PEN_LIVE);
                const bool last = row == s.span_y && column == s.span_x;
                if (last) break;
                // The colour first, so that the step gives the pen the point's colour bits.
                s.current_colour = read_block_colour(ctx);
                if (column < s.span_x) step_right(ctx, PEN_LIVE);
                else start_next_block_row(ctx, PEN_LIVE);
            }
        }
    }
    open_block_file(ctx);
    s.current_mode = MODE_BLOCK_LOAD;
    reset_stack(ctx);
    enter_mode(ctx);
}

// Whatever becomes of the file, the menu comes back with Dot.
void block_save_handler(Context& ctx) {
    EditorState& s = ctx.state;
    s.selected_mode = MODE_DOT;
    write_block_header(ctx);
    locate_pen(ctx, PEN_LIVE);
    for (std::uint16_t row = 0; row <= s.span_y; ++row)
        for (std::uint16_t column = 0; column <= s.span_x; ++column) {
            write_block_colour(ctx, pen_at(ctx, PEN_LIVE).under_colour);
            if (column < s.span_x) step_right(ctx, PEN_LIVE);
            else if (row < s.span_y) start_next_block_row(ctx, PEN_LIVE);
        }
    close_block_file(ctx);
    s.current_mode = MODE_DOT;
    enter_menu(ctx);
}

void read_form_colour(Context& ctx, PenSlot pen) {
    const PenRecord& p = pen_at(ctx, pen);
    const std::uint8_t byte = platform::memory::read8(ctx.pc, {ctx.state.form_buffer_segment, p.byte_offset});
    ctx.state.current_colour = static_cast<std::uint8_t>((byte & p.pixel_mask) >> pixel_shift(p.pixel_index));
}

// Pen 1 keeps the form's corner, so the next point in Apply copies the same
// block again, whatever Repeat says.
void form_handler(Context& ctx) {
    EditorState& s = ctx.state;
    copy_pen(ctx, PEN_HOLD, PEN_PREVIOUS);
    copy_pen(ctx, PEN_SCRATCH, PEN_LIVE);
    {
        const SettingsOverride plotting(ctx, SINGLE_POINTS_ANYWHERE);
        locate_pen(ctx, PEN_PREVIOUS);
        read_form_colour(ctx, PEN_PREVIOUS);
        locate_pen(ctx, PEN_LIVE);
        for (std::uint16_t row = 0; row <= s.span_y; ++row)
            for (std::uint16_t column = 0; column <= s.span_x; ++column) {
                brush_plot(ctx, PEN_LIVE);
                if (column < s.span_x) {
                    step_right(ctx, PEN_PREVIOUS);
                    read_form_colour(ctx, PEN_PREVIOUS);
                    step_right(ctx, PEN_LIVE);
                } else if (row < s.span_y) {
                    // The colour before the live pen moves, so that its step takes it.
                    start_next_block_row(ctx, PEN_PREVIOUS);
                    read_form_colour(ctx, PEN_PREVIOUS);
                    start_next_block_row(ctx, PEN_LIVE);
                }
            }
    }
    copy_pen(ctx, PEN_NEWEST, PEN_HOLD);
    copy_pen(ctx, PEN_LIVE, PEN_SCRATCH);
    pen_at(ctx, PEN_NEWEST).marker = MARKER_NONE;
    pen_at(ctx, PEN_PREVIOUS).marker = MARKER_NONE;
    s.current_mode = MODE_APPLY;
    s.points_needed = 1;
    toggle_block_outline(ctx, PEN_LIVE);
    s.keep_cursor_image = 0;
}

}  // namespace chroma
