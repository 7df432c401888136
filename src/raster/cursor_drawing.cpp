#include "raster/cursor_drawing.h"

#include "raster/brush.h"
#include "raster/pen_record.h"
#include "raster/settings_override.h"

namespace chroma {

namespace {

// The plotting flags a shape draws with: a 'p' then inverts exactly one point,
// whatever the width, the fill direction and the precedences.
constexpr SettingsChange SHAPE_PLOTTING{.precedence_off = true, .single_point = true, .xor_plot = true};

// The moves refused at the bounds and not yet paid back, one count a direction.
struct RefusedMoves {
    int up = 0, down = 0, left = 0, right = 0;
};

using PenStep = void (*)(Context&, PenSlot);

// One move of the walk: refused at the bound (and counted), paid back against
// a refused move the other way, or made. True when it was refused.
bool walk_one(Context& ctx, PenSlot pen, bool at_bound, int& refused_this_way, int& refused_other_way, PenStep step) {
    if (at_bound) {
        ++refused_this_way;
        return true;
    }
    if (refused_other_way > 0) {
        --refused_other_way;
        return false;
    }
    step(ctx, pen);
    return false;
}

void place_and_run(Context& ctx, PenSlot pen, std::uint16_t x, std::uint8_t y, std::string_view script) {
    place_pen(ctx, pen, x, y);
    run_shape_script(ctx, pen, script);
}

}  // namespace

void run_shape_script(Context& ctx, PenSlot pen, std::string_view script) {
    const EditorState& s = ctx.state;
    const PenRecord& p = pen_at(ctx, pen);
    RefusedMoves refused;
    for (std::size_t i = 0; i < script.size(); ++i) {
        bool was_refused = false;
        switch (script[i]) {
        case 'u': was_refused = walk_one(ctx, pen, p.y <= s.y_min, refused.up, refused.down, step_up); break;
        case 'd': was_refused = walk_one(ctx, pen, p.y >= s.y_max, refused.down, refused.up, step_down); break;
        case 'l': was_refused = walk_one(ctx, pen, p.x <= s.x_min, refused.left, refused.right, step_left); break;
        case 'r': was_refused = walk_one(ctx, pen, p.x >= s.x_max, refused.right, refused.left, step_right); break;
        case 'p': brush_plot(ctx, pen); break;
        case '$': return;
        default: break;
        }
        // Nothing is inverted for a point that lies beyond the bound.
        if (was_refused && i + 1 < script.size() && script[i + 1] == 'p') ++i;
    }
}

void toggle_marker(Context& ctx, PenSlot pen) {
    if (pen_at(ctx, pen).marker == MARKER_BLOCK) {
        toggle_block_outline(ctx, pen);
        return;
    }
    const SettingsOverride drawing(ctx, SHAPE_PLOTTING);
    run_shape_script(ctx, pen, CROSS_HAIR_SCRIPT);
    // The fields describe the picture under the cursor, not the last inverted point.
    refresh_pen_colours(ctx, pen);
}

// The pen walks as a plain pen while it draws, so that the scripts keep to the
// plain bounds; the callers keep the whole block inside them.
void toggle_block_outline(Context& ctx, PenSlot pen) {
    const SettingsOverride drawing(ctx, SHAPE_PLOTTING);
    PenRecord& p = pen_at(ctx, pen);
    p.marker = MARKER_NONE;
    const std::uint16_t left = p.x;
    const std::uint8_t top = p.y;
    const auto right = static_cast<std::uint16_t>(left + ctx.state.span_x);
    const auto bottom = static_cast<std::uint8_t>(top + ctx.state.span_y);
    run_shape_script(ctx, pen, TOP_LEFT_CORNER_SCRIPT);
    place_and_run(ctx, pen, left, bottom, BOTTOM_LEFT_CORNER_SCRIPT);
    place_and_run(ctx, pen, right, bottom, BOTTOM_RIGHT_CORNER_SCRIPT);
    place_and_run(ctx, pen, right, top, TOP_RIGHT_CORNER_SCRIPT);
    place_pen(ctx, pen, left, top);
    p.marker = MARKER_BLOCK;
}

void hide_cursor(Context& ctx, PenSlot pen) {
    if (ctx.state.keep_cursor_image == 0) {
        toggle_marker(ctx, pen);
        return;
    }
    ++ctx.state.keep_cursor_image;
}

// Pen 0's own marker is not consulted: whether the cursor's drawing is on the
// picture as its own is what keep_cursor_image says.
void erase_all_markers(Context& ctx) {
    for (PenSlot pen : {PEN_PREVIOUS, PEN_NEWEST}) {
        PenRecord& p = pen_at(ctx, pen);
        if (p.marker == MARKER_NONE) continue;
        toggle_marker(ctx, pen);
        p.marker = MARKER_NONE;
    }
    hide_cursor(ctx, PEN_LIVE);
    pen_at(ctx, PEN_LIVE).marker = MARKER_NONE;
}

void toggle_all_markers(Context& ctx) {
    for (PenSlot pen : {PEN_PREVIOUS, PEN_NEWEST, PEN_LIVE})
        if (pen_at(ctx, pen).marker != MARKER_NONE) toggle_marker(ctx, pen);
}

}  // namespace chroma
