/*
 * Copies the picture into the scratch PC and erases the shapes there, working from a copy of the
 * record.
 */
#include "frontend/clean_picture.h"

#include <algorithm>

#include "control/context.h"
#include "raster/cursor_drawing.h"

namespace frontend {

const machine::Memory& CleanPicture::of(const machine::Memory& memory, const chroma::EditorState& record) {
    const auto shown = memory.frame_buffer();
    // Only the frame buffer is copied: the rest of the returned memory is the scratch PC's own.
    std::copy(shown.begin(), shown.end(), scratch_.memory().frame_buffer().begin());
    chroma::EditorState copy = record;
    chroma::Context ctx{platform::Pc(scratch_), copy, {}};
    chroma::erase_all_markers(ctx);
    return scratch_.memory();
}

}  // namespace frontend
