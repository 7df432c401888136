// chromatoscribe-convert making a picture from a PNG, as its command line
// does once the options are read: the input is the PNG's bytes, decoded,
// fitted to the screen (fuzzed PNGs are of any size), the settings chosen and
// each pixel made the nearest colour; then again with --dither (and, for
// some inputs, --best).
// Each chunk's checksum is mended first. Each result must be a picture the
// program's own load takes. A PNG larger
// than 640 pixels a side (the two-colour screen's width) is refused where the
// converter refuses one larger than it takes at all: decoding and averaging
// millions of pixels only slows every input down, and the paths are the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include <zlib.h>

#include "convert/convert_error.h"
#include "convert/converter.h"
#include "formats/file_bytes.h"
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

// Gives every whole chunk after the signature the checksum of what it holds:
// libpng refuses a chunk whose checksum is wrong, and almost every mutation
// would stop there instead of reaching the header, palette and text it reads.
std::vector<std::uint8_t> with_checksums_mended(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> png(data, data + size);
    constexpr std::size_t SIGNATURE = 8, LENGTH = 4, TYPE = 4, CHECKSUM = 4;
    auto word = [&](std::size_t at) {
        return std::uint32_t{png[at]} << 24 | std::uint32_t{png[at + 1]} << 16 | std::uint32_t{png[at + 2]} << 8 |
               std::uint32_t{png[at + 3]};
    };
    for (std::size_t at = SIGNATURE; at + LENGTH + TYPE + CHECKSUM <= png.size();) {
        const std::uint32_t length = word(at);
        if (length > png.size() - at - LENGTH - TYPE - CHECKSUM) break;
        const std::size_t end = at + LENGTH + TYPE + length;
        const auto sum = static_cast<std::uint32_t>(crc32(0, png.data() + at + LENGTH, static_cast<uInt>(TYPE + length)));
        for (int i = 0; i < 4; ++i) png[end + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(sum >> (24 - 8 * i));
        at = end + CHECKSUM;
    }
    return png;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> mended = with_checksums_mended(data, size);
    const std::span<const std::uint8_t> png(mended);
    convert::QuantiseChoices choices;
    choices.fit = true;
    convert_with(png, choices);
    choices.dither = true;
    choices.best = size % BEST_ONE_IN == 0;
    convert_with(png, choices);
    return 0;
}
