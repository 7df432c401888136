#pragma once
// The program's files drawn as PNG: a picture in its palette and background,
// a pattern or a block in the colours of chosen settings, a font as a sheet of
// its cells. Each is drawn as the monitor shows it, points 5 pixels wide and 6
// high (the two-colour mode's device pixels 5 x 12) so that the 320 x 200
// screen keeps its 4:3; or with a scale, each point (each device pixel in
// the two-colour mode) a square of that many pixels; or as a thumbnail.

#include <cstdio>
#include <optional>

#include "convert/screen_colours.h"
#include "formats/file_bytes.h"

namespace convert {

struct Drawing {
    std::optional<int> scale;      // --scale: square pixels a point (device pixel)
    std::optional<int> thumbnail;  // --thumbnail: the larger side at most this many pixels
};

CodeGrid picture_grid(const chroma::PictureFile& picture);
CodeGrid pattern_grid(const chroma::FillPattern& pattern);
CodeGrid block_grid(const chroma::BlockFile& block);

// The font's cells for the characters 0x20..0xFF, 16 to a row; points drawn
// white on black.
DeviceImage font_sheet(const chroma::Font& font);
inline constexpr int FONT_SHEET_COLUMNS = 16;
inline constexpr int FONT_SHEET_FIRST_CHARACTER = 0x20;

// The size of each device pixel in the PNG: its width and height in pixels.
struct PixelSize {
    int width = 1, height = 1;
};
PixelSize pixel_size(const DeviceImage& image, const Drawing& drawing);

// Writes the image as a PNG: indexed in the image's colours, or, for a
// thumbnail smaller than the drawing, in RGB. `recorded` settings go into the
// file's text for the way back. Throws ConvertError when libpng fails.
void write_png(std::FILE* out, const DeviceImage& image, const Drawing& drawing, const std::optional<Settings>& recorded);

}  // namespace convert
