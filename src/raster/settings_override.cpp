/*
 * Saves the drawing settings, applies a temporary change and undoes it when the object is
 * destroyed. The constructor copies every setting before altering one, and the destructor chooses
 * how much to put back by whether an exception is unwinding the scope. Nested overrides work
 * because the inner one ends first and restores what the outer had in force.
 */
#include "raster/settings_override.h"

#include <exception>

#include "raster/brush.h"
#include "state/editor_state.h"

namespace chroma {

namespace {

void turn_on(std::uint8_t& flag, bool on) {
    // A false leaves the flag alone, so one already on stays on.
    if (on) flag = FLAG_ON;
}

}  // namespace

SettingsOverride::SettingsOverride(Context& ctx, const SettingsChange& change)
    : ctx_(ctx),
      bounds_of_width_(change.bounds_of_width),
      exceptions_on_entry_(std::uncaught_exceptions()),
      current_colour_(ctx.state.current_colour),
      fill_direction_(ctx.state.fill_direction),
      width_(ctx.state.width),
      precedence_off_(ctx.state.precedence_off),
      single_point_(ctx.state.single_point),
      xor_plot_(ctx.state.xor_plot) {
    EditorState& s = ctx.state;
    if (change.fill_off) s.fill_direction = FILL_OFF;
    if (change.width_small) s.width = WIDTH_SMALL;
    // Has to follow the change of width, from which the bounds are computed.
    if (bounds_of_width_) set_drawing_bounds(ctx);
    turn_on(s.precedence_off, change.precedence_off);
    turn_on(s.single_point, change.single_point);
    turn_on(s.xor_plot, change.xor_plot);
}

// One exception more under way than on entry: a jump (or the end of the run)
// is abandoning the operation.
SettingsOverride::~SettingsOverride() {
    EditorState& s = ctx_.state;
    s.precedence_off = precedence_off_;
    s.single_point = single_point_;
    s.xor_plot = xor_plot_;
    // Counts are compared, not tested against zero, so an override created during unwinding (1 on
    // entry, 1 on exit) still ends normally.
    if (std::uncaught_exceptions() > exceptions_on_entry_) return;
    s.width = width_;
    s.fill_direction = fill_direction_;
    s.current_colour = current_colour_;
    if (bounds_of_width_) set_drawing_bounds(ctx_);
}

}  // namespace chroma
