#include "raster/figures.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "platform/bios_video.h"
#include "raster/brush.h"
#include "raster/pen_record.h"

namespace chroma {

namespace {

struct Span {
    std::uint16_t length;
    std::int16_t direction;  // +1 or -1
};

Span span_between(std::uint16_t from, std::uint16_t to);
bool add_with_carry(std::uint16_t& accumulator, std::uint16_t increment);
void trace_edge(Context& ctx, std::uint16_t span_x, std::uint16_t span_y, std::int16_t dir_x, std::int8_t dir_y);

}  // namespace

void measure_span(Context& ctx) {
    EditorState& s = ctx.state;
    const PenRecord& first = pen_at(ctx, PEN_PREVIOUS);
    const PenRecord& second = pen_at(ctx, PEN_NEWEST);
    const Span across = span_between(first.x, second.x);
    const Span down = span_between(first.y, second.y);
    s.span_x = across.length;
    s.dir_x = across.direction;
    s.span_y = down.length;
    s.dir_y = static_cast<std::int8_t>(down.direction);
    PenRecord& live = pen_at(ctx, PEN_LIVE);
    live.x = s.dir_x > 0 ? first.x : second.x;
    live.y = s.dir_y > 0 ? first.y : second.y;
}

// Both increments are scaled by one power of two until the larger has bit 15
// set; an axis steps whenever its accumulator carries out of 16 bits. The
// accumulators start at one half, so the steps fall in the middle of their
// stretches, and neither axis steps more often than its span.
void trace_line(Context& ctx) {
    const EditorState& s = ctx.state;
    locate_pen(ctx, PEN_LIVE);
    // With no span there is nothing to scale, and the scaling below would
    // never end: the walk is the one point.
    if (s.span_x == 0 && s.span_y == 0) {
        brush_plot(ctx, PEN_LIVE);
        return;
    }
    std::uint16_t x_steps_left = s.span_x;
    std::uint16_t y_steps_left = s.span_y;
    std::uint16_t x_increment = s.span_x;
    std::uint16_t y_increment = s.span_y;
    for (std::uint16_t larger = std::max(x_increment, y_increment); (larger & 0x8000) == 0;
         larger = static_cast<std::uint16_t>(larger << 1)) {
        x_increment = static_cast<std::uint16_t>(x_increment << 1);
        y_increment = static_cast<std::uint16_t>(y_increment << 1);
    }
    std::uint16_t x_accumulator = 0x8000;
    std::uint16_t y_accumulator = 0x8000;
    for (;;) {
        brush_plot(ctx, PEN_LIVE);
        if (add_with_carry(x_accumulator, x_increment)) {
            if (s.dir_x < 0) step_left(ctx, PEN_LIVE);
            else step_right(ctx, PEN_LIVE);
            --x_steps_left;
        }
        if (add_with_carry(y_accumulator, y_increment)) {
            if (s.dir_y < 0) step_up(ctx, PEN_LIVE);
            else step_down(ctx, PEN_LIVE);
            --y_steps_left;
        }
        if (x_steps_left == 0 && y_steps_left == 0) break;
    }
    brush_plot(ctx, PEN_LIVE);
}

void draw_line(Context& ctx) {
    measure_span(ctx);
    if (ctx.state.span_x + ctx.state.span_y == 0) {
        locate_pen(ctx, PEN_LIVE);
        brush_plot(ctx, PEN_LIVE);
        return;
    }
    PenRecord& live = pen_at(ctx, PEN_LIVE);
    const PenRecord& first = pen_at(ctx, PEN_PREVIOUS);
    live.x = first.x;
    live.y = first.y;
    trace_line(ctx);
}

void draw_box_outline(Context& ctx) {
    const std::uint16_t width = ctx.state.span_x;
    const std::uint16_t height = ctx.state.span_y;
    trace_edge(ctx, width, 0, +1, ctx.state.dir_y);           // top, left to right
    trace_edge(ctx, 0, height, ctx.state.dir_x, +1);          // right, downwards
    trace_edge(ctx, width, 0, -1, ctx.state.dir_y);           // bottom, right to left
    trace_edge(ctx, 0, height, +1, -1);                       // left, upwards
}

// The walk runs in y units, in which a horizontal distance counts 3/4, with
// X and Y fixed-point numbers of 8 fraction bits: the rotation x += e y,
// y -= e x with e = 2^-s and the new x in the second line turns the point
// counter-clockwise on the screen, from the through-point on. A budget of 8r
// changes of x and 8r of y covers between about 1.1 and 2 turns.
bool draw_circle(Context& ctx) {
    EditorState& s = ctx.state;
    copy_pen(ctx, PEN_CENTRE, PEN_PREVIOUS);
    measure_span(ctx);
    copy_pen(ctx, PEN_LIVE, PEN_NEWEST);
    const int radius = std::max<int>(3 * s.span_x / 4, s.span_y);
    if (radius == 0) {
        platform::bios_video::ring_bell(ctx.pc);
        return false;
    }
    int x_changes_left = 8 * radius;
    int y_changes_left = 8 * radius;
    const int shift = std::bit_width(static_cast<unsigned>(radius));
    push_point_history(ctx);
    push_point_history(ctx);

    const PenRecord centre = pen_at(ctx, PEN_CENTRE);
    const PenRecord through = pen_at(ctx, PEN_NEWEST);
    std::int32_t x = (3 * (int{through.x} - int{centre.x}) / 4) * 256;
    std::int32_t y = (int{through.y} - int{centre.y}) * 256;
    bool moved = false;
    bool gap = false;
    PenRecord& live = pen_at(ctx, PEN_LIVE);
    do {
        x += y >> shift;
        y -= x >> shift;
        const int screen_x = int{centre.x} + 4 * (x >> 8) / 3;
        const int screen_y = int{centre.y} + (y >> 8);
        if (static_cast<std::uint16_t>(screen_x) != live.x) {
            live.x = static_cast<std::uint16_t>(screen_x);
            --x_changes_left;
            moved = true;
        }
        if (static_cast<std::uint8_t>(screen_y) != live.y) {
            live.y = static_cast<std::uint8_t>(screen_y);
            --y_changes_left;
            moved = true;
        }
        if (!moved) continue;
        // Negative coordinates, taken unsigned, lie beyond the bounds too.
        if (static_cast<std::uint16_t>(screen_x) > s.x_max || static_cast<std::uint16_t>(screen_y) > s.y_max) {
            gap = true;
            continue;
        }
        locate_pen(ctx, PEN_LIVE);
        // After a part outside, the line starts afresh at the point of return.
        if (gap) push_point_history(ctx);
        push_point_history(ctx);
        draw_line(ctx);
        moved = false;
        gap = false;
        push_point_history(ctx);
    } while (x_changes_left + y_changes_left > 0);
    // A walk that ends outside has set the live pen's coordinates to a point
    // off the picture without locating it; the last point drawn (pen 1) is
    // where it stands.
    if (gap) copy_pen(ctx, PEN_LIVE, PEN_NEWEST);
    return true;
}

namespace {

Span span_between(std::uint16_t from, std::uint16_t to) {
    if (to >= from) return {static_cast<std::uint16_t>(to - from), +1};
    return {static_cast<std::uint16_t>(from - to), -1};
}

bool add_with_carry(std::uint16_t& accumulator, std::uint16_t increment) {
    const std::uint32_t sum = std::uint32_t{accumulator} + increment;
    accumulator = static_cast<std::uint16_t>(sum);
    return sum > 0xFFFF;
}

void trace_edge(Context& ctx, std::uint16_t span_x, std::uint16_t span_y, std::int16_t dir_x, std::int8_t dir_y) {
    EditorState& s = ctx.state;
    s.span_x = span_x;
    s.span_y = span_y;
    s.dir_x = dir_x;
    s.dir_y = dir_y;
    trace_line(ctx);
}

}  // namespace

}  // namespace chroma
