#pragma once
// Blocks of span_x + 1 by span_y + 1 points, named by their top-left corner:
// copied point by point, upright, upended or mirrored, under the precedence
// rule of a brush point; and cleared to colour 0.

#include <cstdint>

#include "control/context.h"
#include "state/pens.h"

namespace chroma {

enum class BlockOrientation : std::uint8_t {
    upright = 0,
    upended = 1,   // the source's rows in reverse order
    mirrored = 2,  // the source's columns in reverse order
};

// Each source point in its own colour code onto the destination, row by row
// from the top and left to right, reading and writing in one pass, so that
// where the two overlap a point may be read after it has been written. A
// source colour whose precedence is below the destination's leaves that
// destination point alone. The width, fill direction and colour are as before.
void transfer_block(Context& ctx, PenSlot source, PenSlot destination, BlockOrientation orientation);

// Every point of the block at the pen to colour 0, whatever its precedence.
// The pen ends on the block's bottom-right corner.
void clear_block(Context& ctx, PenSlot pen);

}  // namespace chroma
