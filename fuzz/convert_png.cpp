// chromatoscribe-convert making a picture from a PNG, as its command line
// does once the options are read: the input is the PNG's bytes, decoded,
// fitted to the screen (fuzzed PNGs are of any size), the settings chosen and
// each pixel made the nearest colour; then again with --dither (and, for
// some inputs, --best).
// Each result must be a picture the program's own load takes. A PNG larger
// than 640 pixels a side (the two-colour screen's width) is refused where the
// converter refuses one larger than it takes at all: decoding and averaging
// millions of pixels only slows every input down, and the paths are the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "convert/convert_error.h"
#include "convert/converter.h"
#include "files/file_bytes.h"
#include "state/editor_state.h"

namespace {

constexpr int LARGEST_FUZZED_SIDE = 2 * chroma::PICTURE_WIDTH;

// --best measures 49 settings, each over every screen pixel: some fifty
// conversions' work. It runs for the inputs whose length is a multiple of
// this, so that its paths are reached without slowing every input down.
constexpr std::size_t BEST_ONE_IN = 16;

void convert_with(std::span<const std::uint8_t> png, const convert::QuantiseChoices& choices) {
    std::vector<std::uint8_t> picture;
    try {
        picture = convert::picture_from_png(png, choices, LARGEST_FUZZED_SIDE);
    } catch (const convert::ConvertError&) {
        return;  // a PNG it cannot read, refused with one line
    }
    try {
        chroma::picture_from_file_bytes(picture);
    } catch (const chroma::FileBytesError&) {
        std::abort();  // the converter wrote a picture the program would refuse
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> png(data, size);
    convert::QuantiseChoices choices;
    choices.fit = true;
    convert_with(png, choices);
    choices.dither = true;
    choices.best = size % BEST_ONE_IN == 0;
    convert_with(png, choices);
    return 0;
}
