#pragma once
// The files a person puts on drive A from the page. The browser decodes an
// image (PNG, JPEG, GIF, WebP, whatever it reads) into pixels, and the
// converter's own code makes the picture of them, as
// `chromatoscribe-convert --best --fit` (and `--dither`) makes one of a PNG:
// fitted to the 4:3 screen, in the palette and background that differ least.
// The page calls these directly, not through the run's queue: they touch
// nothing of a run, and work when no program runs.

#include <cstdint>
#include <span>
#include <vector>

namespace frontend::web_pictures {

// The picture file of an image of width x height pixels, four bytes each
// (red, green, blue, alpha; transparent pixels are laid over black). Throws
// convert::ConvertError for an image of no pixels.
std::vector<std::uint8_t> picture_of_image(std::span<const std::uint8_t> rgba, int width, int height, bool dither);

// Whether the bytes begin with a picture file's header, as the program's
// Load Picture finds its file.
bool is_picture_file(std::span<const std::uint8_t> bytes);

}  // namespace frontend::web_pictures
