#pragma once
// Lines, box outlines and circles, walked by the live pen with the clamped
// steps, the brush applied at every point they visit; and the rectangle two
// confirmed points span. The first point of a figure is pen 2 (PEN_PREVIOUS),
// the second pen 1 (PEN_NEWEST).

#include "control/context.h"

namespace chroma {

// span_x, span_y: the distances between pen 2 and pen 1; dir_x, dir_y: +1 where
// pen 1 is not left of (above) pen 2, else -1. The live pen's x and y become
// the rectangle's top-left corner; it is not located.
void measure_span(Context& ctx);

// Walks the live pen from where it stands over span_x points in direction
// dir_x and span_y points in direction dir_y by a 16-bit fixed-point walk,
// brushing every point it visits (some twice). With both spans 0 it brushes
// the one point where the pen stands.
void trace_line(Context& ctx);

// The line from pen 2 to pen 1, or the one point where they coincide; the
// live pen ends on pen 1's point. The two directions of a line differ.
void draw_line(Context& ctx);

// After measure_span with both spans non-zero: the rectangle's four edges,
// clockwise from the top-left corner, where the live pen ends.
void draw_box_outline(Context& ctx);

// The circle about pen 2 through pen 1, in the picture's own proportions (a
// horizontal distance counts three quarters), traced by an incremental
// rotation and joined point to point by lines; parts beyond the bounds are
// left out. Pen 5 keeps the centre, the live pen ends on the last point drawn.
// False when the radius is 0: nothing is drawn, and the bell rings.
bool draw_circle(Context& ctx);

}  // namespace chroma
