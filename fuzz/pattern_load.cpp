// Pattern Load as the pattern editor runs it once the slot and the name are
// chosen: the input is a pattern file on drive A, read through DOS's record
// calls into each of the four fill patterns in turn; then every point of a
// pattern's 8 x 8 tile is drawn with that pattern's colour, as a fill does.

#include <cstddef>
#include <cstdint>
#include <span>

#include "files/file_formats.h"
#include "raster/pen_record.h"
#include "state/editor_state.h"
#include "state/shared_types.h"
#include "support/fuzz_pc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::DrivePc drive;
    drive.reset();
    drive.put_file("FUZZ", "PAT", std::span(data, size));
    chroma::EditorState& s = drive.ctx().state;
    for (std::uint8_t slot = 0; slot < chroma::FILL_PATTERN_COUNT; ++slot) {
        drive.run([&] { chroma::load_pattern_file(drive.ctx(), slot); });
        s.current_colour = static_cast<std::uint8_t>(chroma::FIRST_PATTERN_COLOUR + slot);
        for (std::uint8_t y = 0; y < 8; ++y)
            for (std::uint16_t x = 0; x < 8; ++x) {
                chroma::place_pen(drive.ctx(), chroma::PEN_LIVE, x, y);
                if (chroma::drawing_code(s, x, y) > chroma::COLOUR_CODE_MASK) fuzzing::fault("a colour code above 3");
            }
    }
    return 0;
}
