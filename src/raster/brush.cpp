/*
 * Puts the current colour into the picture, from one point up to a brush square with its fill
 * runs. brush_plot walks the square, plot_with_fill applies the precedence rule at each point, and
 * plot_point changes the byte. They communicate through the pen record, whose under fields tell
 * the rule what is there and are overwritten by each plot.
 */
#include "raster/brush.h"

#include <array>

#include "platform/memory.h"
#include "raster/pen_record.h"
#include "state/editor_state.h"
#include "state/table_checks.h"

namespace chroma {

namespace {

using PenStep = void (*)(Context&, PenSlot);

void no_step(Context&, PenSlot) {}

// The step a fill run makes, by fill direction; Off makes none (and runs none).
constexpr auto FILL_STEPS = std::to_array<PenStep>({no_step, step_up, step_down, step_right, step_left});
static_assert(FILL_STEPS.size() == FILL_DIRECTION_COUNT, "FILL_STEPS: one step for every fill direction");
static_assert(none_null(FILL_STEPS, [](PenStep step) { return step; }), "FILL_STEPS: every fill direction has its step");

bool plotting_flag_on(std::uint8_t flag) { return flag != FLAG_OFF; }

void run_fill(Context& ctx, PenSlot pen, PenStep step);
void plot_row(Context& ctx, PenSlot pen, int points, PenStep step);

}  // namespace

void plot_point(Context& ctx, PenSlot pen) {
    PenRecord& p = pen_at(ctx, pen);
    const platform::FarPtr at = picture_address(p.byte_offset);
    const std::uint8_t old_byte = platform::memory::read8(ctx.pc, at);
    // With mask 0x30 and old byte 0x1B, xor gives 0x2B, turning code 1 into 2; a plain write with
    // bits 0x30 gives 0x3B. Neighbouring points in the byte keep their bits.
    const auto new_byte = plotting_flag_on(ctx.state.xor_plot)
                              ? static_cast<std::uint8_t>(old_byte ^ p.pixel_mask)
                              : static_cast<std::uint8_t>((old_byte & ~p.pixel_mask) | p.write_bits);
    platform::memory::write8(ctx.pc, at, new_byte);
    p.under_colour = ctx.state.current_colour;
    p.under_precedence = p.draw_precedence;
}

void plot_with_fill(Context& ctx, PenSlot pen) {
    const EditorState& s = ctx.state;
    const bool rule_applies = !plotting_flag_on(s.precedence_off);
    const PenRecord& p = pen_at(ctx, pen);
    if (rule_applies && p.draw_precedence < p.under_precedence) return;
    plot_point(ctx, pen);
    // With the precedence rule off there is no fill, since a run needs that rule to know where to
    // stop. The size test keeps an out-of-range direction from indexing past the table.
    if (!rule_applies || s.fill_direction == FILL_OFF || s.fill_direction >= FILL_STEPS.size()) return;
    run_fill(ctx, pen, FILL_STEPS[s.fill_direction]);
}

void brush_plot(Context& ctx, PenSlot pen) {
    const EditorState& s = ctx.state;
    if (plotting_flag_on(s.single_point) || s.width == WIDTH_SMALL) {
        plot_with_fill(ctx, pen);
        return;
    }
    // A copy, not a reference, because the steps below change the record and the start is needed
    // at the end.
    const PenRecord start = pen_at(ctx, pen);
    for (int i = 0; i < s.width; ++i) {
        step_up(ctx, pen);
        step_left(ctx, pen);
    }
    const int side = 2 * s.width + 1;
    // Rows go in pairs, right then left, and side is odd, so the exit always falls after a
    // rightward row: for side 3 the count runs 3, 2, 1, 0.
    for (int rows = side;;) {
        plot_row(ctx, pen, side, step_right);
        if (--rows == 0) break;
        step_down(ctx, pen);
        // plot_row has stepped one point past the row, so one step back puts the pen on the next
        // row's first point.
        step_left(ctx, pen);
        plot_row(ctx, pen, side, step_left);
        --rows;
        step_down(ctx, pen);
        step_right(ctx, pen);
    }
    place_pen(ctx, pen, start.x, start.y);
}

void set_drawing_bounds(Context& ctx) {
    EditorState& s = ctx.state;
    // Width 2 gives bounds 2 and PICTURE_WIDTH - 3, room for a 5-point square. They follow the
    // width only when this is called again.
    s.x_min = s.width;
    s.x_max = static_cast<std::uint16_t>(PICTURE_WIDTH - 1 - s.width);
    s.y_min = s.width;
    s.y_max = static_cast<std::uint8_t>(PICTURE_HEIGHT - 1 - s.width);
}

namespace {

// The pen is parked while the run walks on from its point, so that it comes
// back with the fields it had. A step refused at a bound leaves the pen on the
// point just written, whose precedences are now equal: the run ends there too.
void run_fill(Context& ctx, PenSlot pen, PenStep step) {
    save_scratch_pen(ctx, pen);
    const PenRecord& p = pen_at(ctx, pen);
    for (;;) {
        step(ctx, pen);
        // p refers to the live record, so this compares the fields as the step left them.
        if (p.draw_precedence <= p.under_precedence) break;
        plot_point(ctx, pen);
    }
    restore_scratch_pen(ctx, pen);
}

void plot_row(Context& ctx, PenSlot pen, int points, PenStep step) {
    for (int i = 0; i < points; ++i) {
        plot_with_fill(ctx, pen);
        step(ctx, pen);
    }
}

}  // namespace

}  // namespace chroma
