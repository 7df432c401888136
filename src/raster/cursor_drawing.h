#pragma once
// The cross-hair cursor and the marks of confirmed points. The CGA has no
// cursor of its own in the graphics modes, so the shapes are drawn into the
// picture by inverting points: drawing a shape a second time at the same place
// restores the picture exactly.
//
// The cursor is the shape at the live pen. A confirmed point keeps a copy of
// the cursor's shape as its marker: pens 1 and 2 record in `marker` whether a
// shape of theirs is on the picture. keep_cursor_image counts, negated, the
// requests to take the cursor off that are to be skipped because its drawing
// has been handed over to pen 1 as that pen's marker.

#include <string_view>

#include "control/context.h"
#include "state/pens.h"

namespace chroma {

// The cross-hair: 20 points around the pen's point, which itself stays untouched.
inline constexpr std::string_view CROSS_HAIR_SCRIPT = "upupupupdddlpdplplplprrrdprpdpdpdpuuurpuprprprplllupld$";
// The block outline's corner marks, each 7 points.
inline constexpr std::string_view TOP_LEFT_CORNER_SCRIPT = "prprprpllldpdpdpuuu$";
inline constexpr std::string_view TOP_RIGHT_CORNER_SCRIPT = "plplplprrrdpdpdpuuu$";
inline constexpr std::string_view BOTTOM_LEFT_CORNER_SCRIPT = "pupupupdddrprprplll$";
inline constexpr std::string_view BOTTOM_RIGHT_CORNER_SCRIPT = "pupupupdddlplplprrr$";

// Walks a shape script from the pen's point: u d l r move one point, p inverts
// the point under the pen, $ ends. A move refused at a bound is counted; the
// 'p' right after it is passed over, and the next move the other way is paid
// back by standing still, so that near a bound the shape folds onto the points
// at the bound and still ends where it began. Other letters are passed over.
void run_shape_script(Context& ctx, PenSlot pen, std::string_view script);

// Draws the pen's shape once more: its block outline when the pen is in
// MARKER_BLOCK state, else the cross-hair. The marker is not changed.
void toggle_marker(Context& ctx, PenSlot pen);

// The block outline with the pen as its top-left corner (span_x by span_y
// apart); the pen ends at that corner in MARKER_BLOCK state.
void toggle_block_outline(Context& ctx, PenSlot pen);

// Takes the cursor off the picture, unless its drawing has been handed over.
void hide_cursor(Context& ctx, PenSlot pen);

// Every shape off the picture (pens 2 and 1, then the cursor) and the markers
// of pens 0, 1 and 2 cleared.
void erase_all_markers(Context& ctx);

// The shape of each of pens 2, 1 and 0 that has a marker, drawn once more; the
// markers stay. In pairs, around an operation that rebuilds the whole screen.
void toggle_all_markers(Context& ctx);

}  // namespace chroma
