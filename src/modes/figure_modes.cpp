#include "modes/figure_modes.h"

#include "modes/paint.h"
#include "raster/brush.h"
#include "raster/cursor_drawing.h"
#include "raster/figures.h"
#include "raster/pen_record.h"
#include "raster/settings_override.h"
#include "state/editor_state.h"

namespace chroma {

namespace {

// Bit 7 of the Shift event copied when the mode was chosen: clear while Shift was held.
bool repeat_on(const EditorState& s) { return (s.repeat_flag & 0x80) == 0; }

// The figure's outline is drawn without the colour running on; its inside is
// painted afterwards if the fill is on.
constexpr SettingsChange OUTLINE_ONLY{.fill_off = true};

void draw_cursor(Context& ctx) {
    pen_at(ctx, PEN_LIVE).marker = MARKER_CROSS;
    toggle_marker(ctx, PEN_LIVE);
}

}  // namespace

// With the pad, the dots of one stroke (points confirmed in successive passes)
// are joined by lines, so that a fast pen leaves no gaps; the keyboard and the
// joystick lay one brush a point.
void dot_handler(Context& ctx) {
    EditorState& s = ctx.state;
    if (s.pad_x == NONE_WORD) {
        s.stroke_open = FLAG_OFF;
    } else if (s.stroke_open != FLAG_OFF) {
        line_handler(ctx);
        s.points_needed = 1;
        return;
    } else {
        s.stroke_open = FLAG_ON;
    }
    brush_plot(ctx, PEN_LIVE);
    draw_cursor(ctx);
    s.points_needed = 1;
}

// Repeat chains the lines: the end of this one is the start of the next, and
// the cursor's drawing there also marks it.
void line_handler(Context& ctx) {
    EditorState& s = ctx.state;
    draw_line(ctx);
    pen_at(ctx, PEN_PREVIOUS).marker = MARKER_NONE;
    if (repeat_on(s)) {
        toggle_marker(ctx, PEN_LIVE);
        --s.keep_cursor_image;
        pen_at(ctx, PEN_NEWEST).marker = MARKER_CROSS;
        s.points_needed = 1;
        return;
    }
    draw_cursor(ctx);
    pen_at(ctx, PEN_NEWEST).marker = MARKER_NONE;
    s.points_needed = 2;
}

// Two opposite corners, in any order. A box without height or width is a
// line. Repeat keeps the first corner for every further box.
void box_handler(Context& ctx) {
    EditorState& s = ctx.state;
    measure_span(ctx);
    if (s.span_x == 0 || s.span_y == 0) {
        copy_pen(ctx, PEN_LIVE, PEN_NEWEST);
        pen_at(ctx, PEN_LIVE).marker = MARKER_CROSS;
        const SettingsOverride outline_only(ctx, OUTLINE_ONLY);
        line_handler(ctx);
        return;
    }
    {
        const SettingsOverride outline_only(ctx, OUTLINE_ONLY);
        pen_at(ctx, PEN_PREVIOUS).marker = MARKER_NONE;
        copy_pen(ctx, PEN_HOLD, PEN_NEWEST);
        draw_box_outline(ctx);
    }
    // The seed one point in from the top-left corner; with a wide brush it
    // lies on the outline, and nothing is painted.
    if (s.fill_direction != FILL_OFF) {
        step_down(ctx, PEN_LIVE);
        step_right(ctx, PEN_LIVE);
        paint_fill(ctx);
        toggle_marker(ctx, PEN_LIVE);
    }
    copy_pen(ctx, PEN_LIVE, PEN_HOLD);
    draw_cursor(ctx);
    if (!repeat_on(s)) {
        s.points_needed = 2;
        return;
    }
    copy_pen(ctx, PEN_NEWEST, PEN_PREVIOUS);
    pen_at(ctx, PEN_NEWEST).marker = MARKER_CROSS;
    toggle_marker(ctx, PEN_NEWEST);
    s.points_needed = 1;
}

// The first point is the centre, the second lies on the circle. Repeat keeps
// the centre for circles about it. A circle of radius 0 draws nothing but the bell.
void circle_handler(Context& ctx) {
    EditorState& s = ctx.state;
    bool drawn = false;
    {
        const SettingsOverride outline_only(ctx, OUTLINE_ONLY);
        drawn = draw_circle(ctx);
    }
    copy_pen(ctx, PEN_LIVE, PEN_CENTRE);
    if (drawn && s.fill_direction != FILL_OFF) {
        // The circle may have covered the centre: the seed's colours are read afresh.
        locate_pen(ctx, PEN_LIVE);
        paint_fill(ctx);
    } else {
        pen_at(ctx, PEN_NEWEST).marker = MARKER_NONE;
        pen_at(ctx, PEN_PREVIOUS).marker = MARKER_NONE;
        s.keep_cursor_image = 0;
        draw_cursor(ctx);
    }
    if (!repeat_on(s)) {
        s.points_needed = 2;
        return;
    }
    push_point_history(ctx);
    pen_at(ctx, PEN_NEWEST).marker = MARKER_CROSS;
    --s.keep_cursor_image;
    s.points_needed = 1;
}

}  // namespace chroma
