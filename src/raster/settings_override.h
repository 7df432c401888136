#pragma once
// The drawing settings changed for a while. An operation that draws its own
// way (one point a plot, no fill run, every point written whatever the
// precedences, points inverted) puts the change in force for as long as its
// override lives, and finds the user's settings again when it ends.
//
// When the operation ends as it should, the colour, fill direction and width
// it found come back, as the last step of each such operation puts them back;
// where the bounds followed the width, they are computed again for the width
// put back, which may narrow them. An operation abandoned by a jump never
// reaches that step and leaves the three as it had them. The plotting flags
// are off whenever nothing is being drawn with them, so they come back on
// every way out, a jump included.

#include <cstdint>

#include "control/context.h"

namespace chroma {

// What an operation puts in force while it draws; what it does not name stays
// as the user set it. The colour is not named: the operations that draw in
// colours of their own set it point by point, and it comes back all the same.
struct SettingsChange {
    bool fill_off = false;         // no fill run follows a plot
    bool width_small = false;      // the brush is one point
    bool bounds_of_width = false;  // the bounds computed for the width, on entry and on the way out
    bool precedence_off = false;   // every point written whatever the precedences, and no fill run
    bool single_point = false;     // the brush is one point whatever the width
    bool xor_plot = false;         // a plot inverts the point
};

// The changes that several operations make.
// One point a plot and no fill run: blocks copied and colours swapped.
inline constexpr SettingsChange SINGLE_POINTS{.fill_off = true, .width_small = true};
// The same, anywhere on the picture: walks over regions, and blocks laid from a file or the form.
inline constexpr SettingsChange SINGLE_POINTS_ANYWHERE{.fill_off = true, .width_small = true, .bounds_of_width = true};
// Single points written whatever the precedences: blocks cleared, and Zoom's piece written back.
inline constexpr SettingsChange POINTS_OVER_ANYTHING{.fill_off = true, .width_small = true, .precedence_off = true};

class SettingsOverride {
public:
    SettingsOverride(Context& ctx, const SettingsChange& change);
    ~SettingsOverride();
    SettingsOverride(const SettingsOverride&) = delete;
    SettingsOverride& operator=(const SettingsOverride&) = delete;

private:
    Context& ctx_;
    bool bounds_of_width_;
    int exceptions_on_entry_;
    std::uint8_t current_colour_, fill_direction_, width_;
    std::uint8_t precedence_off_, single_point_, xor_plot_;
};

}  // namespace chroma
