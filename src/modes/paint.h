#pragma once
// Paint and Repaint: a connected region around the live pen's point, the seed,
// coloured with the current colour.
//
// Paint covers what the precedence rule lets the current colour cover,
// reached from the seed by steps right, left, down and up; anything of a
// colour whose precedence is not lower bounds it. Repaint covers the seed's own
// colour, reached in all eight directions, whatever the precedences.
//
// Both are one depth-first walk that keeps its way back as a stack of straight
// runs, one word a change of direction, so that a walk fits in the program's
// 2 KB stack. The room is fixed: a walk that needs more is abandoned with the
// beep, and so is one the user stops with Esc, which is looked for only when
// the walk turns. What has been painted stays; the cursor then stands on the
// last painted point (or the nearest point inside the bounds of a wider brush,
// which the walk does not keep to), while a finished walk brings it back to
// the seed. Either way the mode then waits for a new seed.

#include <cstdint>

#include "control/context.h"
#include "control/mode_table.h"

namespace chroma {

// A finished straight run of a walk: its direction in the top bits (two for
// Paint, three for Repaint) and the number of points walked below them.
using RunEntry = std::uint16_t;
// Lies under the first run. No run can equal it: no straight run on the
// picture is longer than 319 points.
inline constexpr RunEntry RUN_STACK_END = 0xFFFF;

// The runs share the program's stack with the calls that lead to the walk:
// the edit loop's call of the mode leaves room for 1,011 of them, and Box or
// Circle, one call deeper, for one less. Which fills complete depends on these.
inline constexpr std::uint16_t RUN_STACK_CAPACITY = 1011;
inline constexpr std::uint16_t FIGURE_RUN_STACK_CAPACITY = 1010;

// Paint's and Repaint's handlers, paint_handler and repaint_fill, are named
// with the table of the modes (control/mode_table.h).

// The inside of a figure Box or Circle has just drawn, from the live pen,
// which they have put inside it; it ends as Paint mode does.
void paint_fill(Context& ctx);

// The walks, with room for `capacity` runs (at most RUN_STACK_CAPACITY), and
// their ending: the settings back, the cross-hair on the pen, one point needed.
void paint_walk(Context& ctx, std::uint16_t capacity);
void repaint_walk(Context& ctx, std::uint16_t capacity);

}  // namespace chroma
