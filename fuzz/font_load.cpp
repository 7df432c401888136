// Font Load as the menu runs it once the name is chosen: the input is a font
// file on drive A, read through DOS's record calls over the font Text mode
// draws with; then Text mode lays its grid out at each brush width, draws
// glyphs at the cursor and steps it, as typed characters and the direction
// keys do.

#include <cstddef>
#include <cstdint>
#include <span>

#include "files/file_formats.h"
#include "modes/text_mode.h"
#include "raster/brush.h"
#include "state/direction_code.h"
#include "state/editor_state.h"
#include "state/shared_types.h"
#include "support/fuzz_pc.h"

namespace {
// The first glyph, the last code (far past the glyphs of a font of large
// cells), and a control, which only moves the cursor.
constexpr std::uint8_t CHARACTERS[] = {0x21, 0xFF, 0x0D};
constexpr std::uint8_t STEPS[] = {chroma::DIRECTION_DOWN_RIGHT, chroma::DIRECTION_UP_LEFT, chroma::DIRECTION_RIGHT,
                                  chroma::DIRECTION_DOWN};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::DrivePc drive;
    drive.reset();
    drive.put_file("FUZZ", "FNT", std::span(data, size));
    chroma::Context& ctx = drive.ctx();
    chroma::EditorState& s = ctx.state;
    drive.run([&] { chroma::load_font_file(ctx); });
    s.current_colour = 1;
    for (std::uint8_t width : {chroma::WIDTH_SMALL, chroma::WIDTH_MEDIUM, chroma::WIDTH_LARGE}) {
        s.width = width;
        chroma::set_drawing_bounds(ctx);
        drive.run([&] { chroma::setup_text_grid(ctx); });
        if (s.text_cell_width == 0 || s.text_cell_width > chroma::PICTURE_WIDTH || s.text_cell_height == 0 ||
            s.text_cell_height > chroma::PICTURE_HEIGHT)
            fuzzing::fault("a text cell that does not fit the picture");
        for (std::uint8_t c : CHARACTERS) drive.run([&] { chroma::draw_character(ctx, c); });
        for (std::uint8_t step : STEPS) drive.run([&] { chroma::step_text_cell(ctx, chroma::PEN_LIVE, step); });
    }
    return 0;
}
