#include "modes/paint.h"

#include <algorithm>
#include <array>

#include "input/key_input.h"
#include "platform/bios_keyboard.h"
#include "raster/brush.h"
#include "raster/cursor_drawing.h"
#include "raster/pen_record.h"
#include "raster/settings_override.h"
#include "state/editor_state.h"

namespace chroma {

namespace {

// The directions of a walk, in the order it tries them. Paint uses the first
// four. A diagonal is two pen steps, the vertical one first.
enum WalkDirection : std::uint8_t {
    WALK_RIGHT = 0,
    WALK_LEFT = 1,
    WALK_DOWN = 2,
    WALK_UP = 3,
    WALK_UP_RIGHT = 4,
    WALK_UP_LEFT = 5,
    WALK_DOWN_LEFT = 6,
    WALK_DOWN_RIGHT = 7,
};

// Paint: four directions, precedence bounds the region, the brush plots.
struct PaintRules {
    static constexpr std::uint8_t DIRECTIONS = 4;
    static constexpr unsigned DIRECTION_SHIFT = 14;
    static bool seed_taken(Context& ctx) { return takes(ctx.state, ctx.state.pens[PEN_LIVE]); }
    static bool takes(const EditorState&, const PenRecord& p) { return p.under_precedence < p.draw_precedence; }
    static void plot(Context& ctx) { brush_plot(ctx, PEN_LIVE); }
};

// Repaint: eight directions, the seed's colour is the region, plotted whatever the precedences.
struct RepaintRules {
    static constexpr std::uint8_t DIRECTIONS = 8;
    static constexpr unsigned DIRECTION_SHIFT = 13;
    // A pattern's index (4..7) never equals a colour code: it always repaints.
    static bool seed_taken(Context& ctx) {
        EditorState& s = ctx.state;
        s.repaint_seed_colour = s.pens[PEN_LIVE].under_colour;
        return s.repaint_seed_colour != s.current_colour;
    }
    static bool takes(const EditorState& s, const PenRecord& p) { return p.under_colour == s.repaint_seed_colour; }
    static void plot(Context& ctx) { plot_point(ctx, PEN_LIVE); }
};

template <class Rules>
void fill_region(Context& ctx, std::uint16_t capacity);
void end_walk(Context& ctx);
template <class Rules>
void walk(Context& ctx, std::uint16_t capacity);

}  // namespace

void paint_handler(Context& ctx) { paint_walk(ctx, RUN_STACK_CAPACITY); }
void repaint_fill(Context& ctx) { repaint_walk(ctx, RUN_STACK_CAPACITY); }
void paint_fill(Context& ctx) { paint_walk(ctx, FIGURE_RUN_STACK_CAPACITY); }

void paint_walk(Context& ctx, std::uint16_t capacity) { fill_region<PaintRules>(ctx, capacity); }
void repaint_walk(Context& ctx, std::uint16_t capacity) { fill_region<RepaintRules>(ctx, capacity); }

namespace {

// The settings are the user's again before the ending draws the cursor.
template <class Rules>
void fill_region(Context& ctx, std::uint16_t capacity) {
    {
        const SettingsOverride walking(ctx, SINGLE_POINTS_ANYWHERE);
        // The pen walks as a single point; a block corner's steps would stop
        // short of the picture's edge. The ending gives it its cross-hair back.
        ctx.state.pens[PEN_LIVE].marker = MARKER_NONE;
        if (Rules::seed_taken(ctx)) {
            Rules::plot(ctx);
            walk<Rules>(ctx, capacity);
        }
    }
    end_walk(ctx);
}

// Also the way out when there was nothing to paint.
void end_walk(Context& ctx) {
    EditorState& s = ctx.state;
    s.pens[PEN_LIVE].marker = MARKER_CROSS;
    s.pens[PEN_NEWEST].marker = MARKER_NONE;
    s.pens[PEN_PREVIOUS].marker = MARKER_NONE;
    s.keep_cursor_image = 0;
    // An abandoned walk may stop within two points of the picture's edge, beyond
    // the bounds of a Medium or Large width. The cross-hair's drawing keeps to
    // the bounds, so beyond them it would not come off where it went on and
    // would leave points of itself behind: the cursor takes the nearest point
    // inside them instead.
    PenRecord& live = s.pens[PEN_LIVE];
    live.x = std::clamp(live.x, s.x_min, s.x_max);
    live.y = std::clamp(live.y, s.y_min, s.y_max);
    locate_pen(ctx, PEN_LIVE);
    toggle_marker(ctx, PEN_LIVE);
    s.points_needed = 1;
}

// The direction's steps, unless they would take the pen off the picture (the
// drawing bounds are the whole picture while a walk runs); false when refused.
bool step_towards(Context& ctx, const PenRecord& p, std::uint8_t direction) {
    const EditorState& s = ctx.state;
    const bool right = p.x < s.x_max, left = p.x > s.x_min, down = p.y < s.y_max, up = p.y > s.y_min;
    switch (direction) {
        case WALK_RIGHT:
            if (!right) return false;
            step_right(ctx, PEN_LIVE);
            return true;
        case WALK_LEFT:
            if (!left) return false;
            step_left(ctx, PEN_LIVE);
            return true;
        case WALK_DOWN:
            if (!down) return false;
            step_down(ctx, PEN_LIVE);
            return true;
        case WALK_UP:
            if (!up) return false;
            step_up(ctx, PEN_LIVE);
            return true;
        case WALK_UP_RIGHT:
            if (!up || !right) return false;
            step_up(ctx, PEN_LIVE);
            step_right(ctx, PEN_LIVE);
            return true;
        case WALK_UP_LEFT:
            if (!up || !left) return false;
            step_up(ctx, PEN_LIVE);
            step_left(ctx, PEN_LIVE);
            return true;
        case WALK_DOWN_LEFT:
            if (!down || !left) return false;
            step_down(ctx, PEN_LIVE);
            step_left(ctx, PEN_LIVE);
            return true;
        default:
            if (!down || !right) return false;
            step_down(ctx, PEN_LIVE);
            step_right(ctx, PEN_LIVE);
            return true;
    }
}

void step_back(Context& ctx, std::uint8_t direction) {
    switch (direction) {
        case WALK_RIGHT: step_left(ctx, PEN_LIVE); break;
        case WALK_LEFT: step_right(ctx, PEN_LIVE); break;
        case WALK_DOWN: step_up(ctx, PEN_LIVE); break;
        case WALK_UP: step_down(ctx, PEN_LIVE); break;
        case WALK_UP_RIGHT: step_down(ctx, PEN_LIVE); step_left(ctx, PEN_LIVE); break;
        case WALK_UP_LEFT: step_down(ctx, PEN_LIVE); step_right(ctx, PEN_LIVE); break;
        case WALK_DOWN_LEFT: step_up(ctx, PEN_LIVE); step_right(ctx, PEN_LIVE); break;
        default: step_up(ctx, PEN_LIVE); step_left(ctx, PEN_LIVE); break;
    }
}

// Esc, waiting in the BIOS's buffer, stops the walk; any other key is thrown away.
bool esc_pressed(Context& ctx) {
    if (!platform::bios_keyboard::key_status(ctx.pc)) return false;
    return platform::bios_keyboard::read_key(ctx.pc).character == KEY_ESC;
}

// The walk from the seed, which is plotted and under the pen. The way back is
// the current run (direction and points walked in it) on top of the finished
// runs; stepping back along them visits every point of the path again and
// tries there the directions not yet tried. The last direction leaves none to
// try, so a run of it is retraced at once. A finished walk ends on the seed.
template <class Rules>
void walk(Context& ctx, std::uint16_t capacity) {
    constexpr std::uint8_t LAST_DIRECTION = Rules::DIRECTIONS - 1;
    constexpr RunEntry LENGTH_MASK = (1u << Rules::DIRECTION_SHIFT) - 1;
    const EditorState& s = ctx.state;
    const PenRecord& pen = s.pens[PEN_LIVE];
    const std::uint16_t room = std::min(capacity, RUN_STACK_CAPACITY);

    // The end marker, then at most `room` runs.
    std::array<RunEntry, RUN_STACK_CAPACITY + 1> runs;
    std::uint16_t runs_held = 0;
    runs[0] = RUN_STACK_END;
    std::uint8_t run_direction = WALK_RIGHT;
    std::uint16_t run_length = 0;

    std::uint8_t next_try = 0;
    for (;;) {
        // Explore: the first direction, from next_try on, that leads to a point to paint.
        std::uint8_t d = next_try;
        for (; d < Rules::DIRECTIONS; ++d) {
            if (!step_towards(ctx, pen, d)) continue;
            if (Rules::takes(s, pen)) break;
            step_back(ctx, d);
        }
        if (d < Rules::DIRECTIONS) {
            Rules::plot(ctx);
            if (d == run_direction) {
                ++run_length;
            } else {
                if (run_length != 0) {
                    // A turn: the run goes on the stack, and the keyboard is looked at.
                    if (runs_held == room || esc_pressed(ctx)) {
                        beep(ctx);
                        return;
                    }
                    runs[++runs_held] = static_cast<RunEntry>((run_direction << Rules::DIRECTION_SHIFT) | run_length);
                }
                run_direction = d;
                run_length = 1;
            }
            next_try = 0;
            continue;
        }
        // Every direction tried: back one point along the way.
        for (;;) {
            if (run_length == 0) {
                const RunEntry top = runs[runs_held];
                if (top == RUN_STACK_END) return;
                --runs_held;
                run_direction = static_cast<std::uint8_t>(top >> Rules::DIRECTION_SHIFT);
                run_length = top & LENGTH_MASK;
            }
            if (run_direction != LAST_DIRECTION) break;
            for (; run_length != 0; --run_length) step_back(ctx, run_direction);
        }
        --run_length;
        step_back(ctx, run_direction);
        next_try = static_cast<std::uint8_t>(run_direction + 1);
    }
}

}  // namespace

}  // namespace chroma
