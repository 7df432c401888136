/*
 * Builds the program's font by copying a run of glyphs out of the BIOS graphics character set,
 * where each glyph's place follows from its character code.
 */
#include "startup/built_in_font.h"

#include <algorithm>

#include "platform/bios_video.h"

namespace chroma {

Font built_in_font() {
    namespace video = platform::bios_video;
    Font font;
    font.cell_width = BUILT_IN_CELL_SIDE;
    font.cell_height = BUILT_IN_CELL_SIDE;
    font.spare = BUILT_IN_FONT_SPARE;
    static_assert(BUILT_IN_LAST_CHARACTER < video::GRAPHICS_CHARACTER_COUNT);
    const auto set = video::graphics_character_set();
    const auto first = set.begin() + FONT_FIRST_CHARACTER * video::GRAPHICS_GLYPH_BYTES;
    // One glyph past the last character, because std::copy leaves out its end.
    const auto end = set.begin() + (BUILT_IN_LAST_CHARACTER + 1) * video::GRAPHICS_GLYPH_BYTES;
    std::copy(first, end, font.glyphs.begin());
    return font;
}

}  // namespace chroma
