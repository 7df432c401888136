/*
 * Copies or clears a block by walking pens over it point by point. In a copy the colour under the
 * source pen becomes the current colour, and only then is the destination pen moved and plotted.
 * At the end of a row the coordinates are rewound directly, which leaves the pens' other fields
 * stale until locate_pen runs.
 */
#include "raster/block_transfer.h"

#include "raster/brush.h"
#include "raster/pen_record.h"
#include "raster/settings_override.h"
#include "state/editor_state.h"

namespace chroma {

namespace {

// The destination's colour fields follow the colour of the source point it
// stands for: the colour becomes the source's before the destination moves.
void take_source_colour(Context& ctx, PenSlot source) { ctx.state.current_colour = pen_at(ctx, source).under_colour; }

void write_by_precedence(Context& ctx, PenSlot destination) {
    const PenRecord& d = pen_at(ctx, destination);
    // Equal precedence still writes; only a strictly lower one leaves the point alone.
    if (ctx.state.precedence_off == FLAG_OFF && d.draw_precedence < d.under_precedence) return;
    plot_point(ctx, destination);
}

}  // namespace

void transfer_block(Context& ctx, PenSlot source, PenSlot destination, BlockOrientation orientation) {
    EditorState& s = ctx.state;
    const SettingsOverride single_points(ctx, SINGLE_POINTS);
    PenRecord& from = pen_at(ctx, source);
    PenRecord& to = pen_at(ctx, destination);
    int across = +1;
    int down = +1;
    if (orientation == BlockOrientation::upended) {
        down = -1;
        // The source starts on its last row and climbs: with y 10 and span_y 7 it reads rows 17
        // down to 10.
        from.y = static_cast<std::uint8_t>(from.y + s.span_y);
    } else if (orientation == BlockOrientation::mirrored) {
        across = -1;
        from.x = static_cast<std::uint16_t>(from.x + s.span_x);
    }
    locate_pen(ctx, source);
    take_source_colour(ctx, source);
    locate_pen(ctx, destination);
    for (unsigned rows = s.span_y + 1u;;) {
        // A span counts the steps between points, so 15 means 16 columns. Leaving before the step
        // keeps the pens on the row's last point, which the rewind below relies on.
        for (unsigned columns = s.span_x + 1u;;) {
            write_by_precedence(ctx, destination);
            if (--columns == 0) break;
            if (across > 0) step_right(ctx, source);
            else step_left(ctx, source);
            take_source_colour(ctx, source);
            step_right(ctx, destination);
        }
        if (--rows == 0) break;
        to.x = static_cast<std::uint16_t>(to.x - s.span_x);
        to.y = static_cast<std::uint8_t>(to.y + 1);
        // Undoes the row's walk in either direction. Mirrored from x 40 with span_x 15, the row
        // runs from 55 to 40, and 40 - (-1 * 15) is 55 again.
        from.x = static_cast<std::uint16_t>(from.x - across * s.span_x);
        from.y = static_cast<std::uint8_t>(from.y + down);
        locate_pen(ctx, source);
        take_source_colour(ctx, source);
        locate_pen(ctx, destination);
    }
}

void clear_block(Context& ctx, PenSlot pen) {
    EditorState& s = ctx.state;
    const SettingsOverride over_anything(ctx, POINTS_OVER_ANYTHING);
    s.current_colour = 0;
    PenRecord& p = pen_at(ctx, pen);
    locate_pen(ctx, pen);
    for (unsigned rows = s.span_y + 1u;;) {
        for (unsigned columns = s.span_x + 1u;;) {
            // Calls plot_point directly, so no precedence test or fill run takes place.
            plot_point(ctx, pen);
            if (--columns == 0) break;
            step_right(ctx, pen);
        }
        if (--rows == 0) break;
        p.x = static_cast<std::uint16_t>(p.x - s.span_x);
        p.y = static_cast<std::uint8_t>(p.y + 1);
        locate_pen(ctx, pen);
    }
}

}  // namespace chroma
