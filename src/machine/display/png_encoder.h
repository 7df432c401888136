#pragma once
// PNG files through libpng, for the pictures the PC gives out: the snapshots
// of the display and the printer's pages. Rows are asked for one at a time, so
// a large page never needs to be held whole.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "machine/display/cga_renderer.h"

namespace machine {

// A text chunk (tEXt) the file carries: a keyword of 1 to 79 Latin-1
// characters and its text.
struct PngText {
    std::string keyword;
    std::string text;
};

struct PngPicture {
    int width = 0;
    int height = 0;
    // With no palette the rows are 8-bit RGB, three bytes a pixel. With one
    // (at most 256 entries) the picture is indexed: the rows hold one palette
    // index a byte, and the file packs them to `index_bits` (1, 2, 4 or 8).
    std::span<const Rgb> palette;
    int index_bits = 8;
    // The bytes of row y, asked for from the top down; they need to last only
    // until the next call.
    std::function<const std::uint8_t*(int y)> row;
};

// Encodes the picture, with the texts before its rows, into a file opened for
// writing. Gives what went wrong, or nothing when the encoder finished (the
// caller still checks the stream).
std::optional<std::string> encode_png(std::FILE* out, const PngPicture& picture, std::span<const PngText> texts = {});

}  // namespace machine
