// chromatoscribe-convert making a PNG from one of the program's files, as its
// command line does once the options are read. The first byte chooses the
// file's name, and so its kind (.BSV, .PAT, .BLK, .FNT, or a name of none,
// which only BSAVE's marker makes a picture), and the drawing (as the monitor
// shows it, --scale 1 or 2, or --thumbnail 64); the rest is the file. The PNG
// is written to memory and read back by the converter's own reader; a picture
// drawn at a scale must come back from it as the picture it was.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "convert/convert_error.h"
#include "convert/converter.h"
#include "formats/file_bytes.h"
#include "state/editor_state.h"

namespace {

constexpr std::array<const char*, 5> NAMES = {"FUZZ.BSV", "FUZZ.PAT", "FUZZ.BLK", "FUZZ.FNT", "FUZZ"};
static_assert(NAMES.size() == 5, "the program's four kinds of file and a name of none");

std::vector<std::uint8_t> png_bytes(const convert::Drawn& drawn, const convert::Drawing& drawing) {
    char* buffer = nullptr;
    std::size_t length = 0;
    std::FILE* out = open_memstream(&buffer, &length);
    if (out == nullptr) std::abort();
    bool written = true;
    try {
        convert::write_png(out, drawn.image, drawing, drawn.recorded);
    } catch (const convert::ConvertError&) {
        written = false;
    }
    std::fclose(out);
    std::vector<std::uint8_t> png(buffer, buffer + length);
    std::free(buffer);
    if (!written) std::abort();  // libpng refused a drawing of the converter's own
    return png;
}

// The settings and every point's code; the gap's other bytes mean nothing.
bool same_picture(const chroma::PictureFile& a, const chroma::PictureFile& b) {
    if (a.palette != b.palette || a.background != b.background) return false;
    for (std::uint16_t y = 0; y < chroma::PICTURE_HEIGHT; ++y)
        for (std::uint16_t x = 0; x < chroma::PICTURE_WIDTH; ++x)
            if (a.code_at(x, y) != b.code_at(x, y)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t choice = data[0];
    const std::string name = NAMES[choice % NAMES.size()];
    const chroma::FileBytes bytes(data + 1, size - 1);
    convert::Drawing drawing;
    const int way = choice / NAMES.size() % 3;
    if (way == 1) drawing.scale = 1 + choice / 15 % 2;
    if (way == 2) drawing.thumbnail = 64;

    convert::Drawn drawn;
    try {
        drawn = convert::draw_program_file(name, bytes, {});
    } catch (const convert::ConvertError&) {
        return 0;  // a file it cannot read, refused with one line
    }
    const std::vector<std::uint8_t> png = png_bytes(drawn, drawing);
    if (!drawing.scale) return 0;
    std::vector<std::uint8_t> back;
    try {
        back = convert::picture_from_png(png, {});
    } catch (const convert::ConvertError&) {
        if (drawn.recorded) std::abort();  // a picture's PNG the converter cannot take back
        return 0;  // a pattern or a block is not of the screen's size
    }
    if (drawn.recorded && !same_picture(chroma::picture_from_file_bytes(bytes), chroma::picture_from_file_bytes(back)))
        std::abort();  // not the picture it was
    return 0;
}
