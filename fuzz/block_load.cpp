// Block Load as the block modes run it: the input is a block file on drive A,
// opened through DOS's record calls; the mode's start reads the spans and
// centres the block's outline, the placement reads the colour of every point
// from the nibble stream and draws it, then opens the file again for the next
// placement. The outline is centred at width Small and at width Large, whose
// drawing bounds differ; the block is placed at Large, the last.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "files/file_formats.h"
#include "modes/block_files.h"
#include "raster/brush.h"
#include "state/editor_state.h"
#include "state/shared_types.h"
#include "support/fuzz_pc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::DrivePc drive;
    drive.reset();
    drive.put_file("FUZZ", "BLK", std::span(data, size));
    chroma::Context& ctx = drive.ctx();
    chroma::EditorState& s = ctx.state;
    std::ranges::fill(drive.picture_screen(), std::uint8_t{0});
    s.current_colour = 1;
    for (std::uint8_t width : {chroma::WIDTH_SMALL, chroma::WIDTH_LARGE}) {
        s.width = width;
        chroma::set_drawing_bounds(ctx);
        drive.run([&] { chroma::open_block_file(ctx); });
        drive.run([&] { chroma::block_load_setup(ctx); });
        const chroma::PenRecord& corner = s.pens[chroma::PEN_LIVE];
        if (corner.x + s.span_x >= chroma::PICTURE_WIDTH || corner.y + s.span_y >= chroma::PICTURE_HEIGHT)
            fuzzing::fault("the block's outline runs off the picture");
    }
    drive.run([&] { chroma::block_load_handler(ctx); });
    return 0;
}
