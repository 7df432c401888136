#pragma once
// The brush: what a plot does to the picture. A point is written only where
// the precedence rule lets the current colour cover the colour already there;
// the brush covers a square of 1, 3 or 5 points by the width, and from every
// point it writes the colour can run on in the fill direction over colours of
// lower precedence. Every drawing of the program reaches the picture here.
//
// The three plotting flags of the record (precedence_off, single_point,
// xor_plot) are off except while the cursor's shapes, text, block clears and
// Zoom's write-back draw; those turn them on for their drawing through a
// settings override (settings_override.h), which turns them off again.

#include "control/context.h"
#include "state/pens.h"

namespace chroma {

// Writes the pen's point whatever the precedences: its colour bits, or with
// xor_plot an inversion (code c becomes 3 - c). Afterwards the pen reports its
// own drawing colour and precedence as what lies under it, until it is refreshed.
void plot_point(Context& ctx, PenSlot pen);

// The precedence rule at the pen's point (drawing precedence not lower than the
// one under it), the plot, and then the fill run in the fill direction over
// points of strictly lower precedence, up to a bound. The pen ends where it began.
void plot_with_fill(Context& ctx, PenSlot pen);

// The brush centred on the pen: one point with width Small or single_point,
// else a square of 3 or 5 rows written from the top, odd rows left to right and
// even rows right to left, every point through plot_with_fill. Near a bound the
// clamped steps push and shear the square inward. The pen ends where it began.
void brush_plot(Context& ctx, PenSlot pen);

// The drawing bounds for the width: `width` points in from every edge.
void set_drawing_bounds(Context& ctx);

}  // namespace chroma
