/*
 * Turns pictures, patterns, blocks and fonts into grids and writes finished images as PNG. The
 * three grid functions only lay out codes row by row, without colours, while font_sheet goes
 * straight to a coloured image. write_png takes any such image, works out how large each device
 * pixel is drawn, and then either enlarges it as an indexed PNG or resamples it to an RGB
 * thumbnail. Both ways give the encoder a callback that refills one shared row buffer, so only one
 * row of the enlarged drawing is held here at a time.
 */
#include "convert/picture_png.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "convert/convert_error.h"
#include "convert/png_reader.h"
#include "convert/resample.h"
#include "machine/display/png_encoder.h"

namespace convert {

namespace {

// A point of the 320 x 200 screen is 5 x 6 pixels on a 4:3 picture of
// 1,600 x 1,200; a device pixel of the 640 x 200 mode, half as wide, has no
// whole-pixel width there, so it is 5 x 12 on a picture twice the size.
constexpr PixelSize MONITOR_POINT{5, 6};
constexpr PixelSize MONITOR_TWO_COLOUR_PIXEL{5, 12};

// The depth follows the number of colours: 2 take 1 bit, 3 or 4 take 2, and more take 8. The rows
// handed to the encoder hold one value a byte whatever the depth.
int index_bits(std::size_t colours) { return colours <= 2 ? 1 : colours <= 4 ? 2 : 8; }

void encode(std::FILE* out, const machine::PngPicture& picture, std::span<const machine::PngText> text = {}) {
    if (auto failure = machine::encode_png(out, picture, text)) throw ConvertError("the PNG encoder failed: " + *failure);
}

void write_indexed(std::FILE* out, const DeviceImage& image, PixelSize size, std::span<const machine::PngText> text) {
    // The callback below writes into this buffer by reference and returns a pointer to it, so it
    // must outlive encode, and each call overwrites the row before.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(image.width) * size.width);
    machine::PngPicture picture;
    picture.width = image.width * size.width;
    picture.height = image.height * size.height;
    picture.palette = image.colours;
    picture.index_bits = index_bits(image.colours.size());
    picture.row = [&](int y) {
        // Dividing repeats each image row: with a height of 6, PNG rows 0 to 5 all read image row
        // 0, and row 6 starts image row 1.
        const std::uint8_t* values = image.values.data() + static_cast<std::size_t>(y / size.height) * image.width;
        for (int x = 0; x < image.width; ++x)
            std::fill_n(row.begin() + static_cast<std::ptrdiff_t>(x) * size.width, size.width, values[x]);
        return row.data();
    };
    encode(out, picture, text);
}

void write_thumbnail(std::FILE* out, const DeviceImage& image, int width, int height) {
    std::vector<machine::Rgb> pixels;
    pixels.reserve(image.values.size());
    // Values become colours before the resampling, so each must be below the number of colours.
    for (std::uint8_t v : image.values) pixels.push_back(image.colours[v]);
    const std::vector<std::uint8_t> no_values;
    // The region is the whole thumbnail, so the picture fills it without a margin.
    const Resampled small = resample({image.width, image.height, pixels, no_values}, width, height, {0, 0, width, height});
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    machine::PngPicture picture;
    picture.width = width;
    picture.height = height;
    picture.row = [&](int y) {
        // Rounding comes before the narrowing to a byte, as a bare cast would cut 254.9 down to
        // 254.
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                row[static_cast<std::size_t>(x) * 3 + c] = static_cast<std::uint8_t>(
                    std::lround(small.rgb[static_cast<std::size_t>(y) * width + x][c]));
        return row.data();
    };
    encode(out, picture);
}

}  // namespace

CodeGrid picture_grid(const chroma::PictureFile& picture) {
    CodeGrid grid{chroma::PICTURE_WIDTH, chroma::PICTURE_HEIGHT, {}};
    grid.codes.reserve(static_cast<std::size_t>(grid.width) * grid.height);
    for (std::uint16_t y = 0; y < chroma::PICTURE_HEIGHT; ++y)
        for (std::uint16_t x = 0; x < chroma::PICTURE_WIDTH; ++x) grid.codes.push_back(picture.code_at(x, y));
    return grid;
}

CodeGrid pattern_grid(const chroma::FillPattern& pattern) {
    CodeGrid grid{chroma::PATTERN_SIDE, chroma::PATTERN_SIDE, {}};
    for (const auto& row : pattern) grid.codes.insert(grid.codes.end(), row.begin(), row.end());
    return grid;
}

CodeGrid block_grid(const chroma::BlockFile& block) { return {block.width(), block.height(), block.codes}; }

DeviceImage font_sheet(const chroma::Font& font) {
    // 0x100 - 0x20 is 224 characters, which makes 14 full rows of 16.
    constexpr int characters = 0x100 - FONT_SHEET_FIRST_CHARACTER;
    constexpr int rows = characters / FONT_SHEET_COLUMNS;
    DeviceImage sheet;
    sheet.width = FONT_SHEET_COLUMNS * font.cell_width;
    sheet.height = rows * font.cell_height;
    sheet.colours = {machine::CGA_COLOURS[0], machine::CGA_COLOURS[15]};
    // Value 0 is the black entry of the colours, so the loop below has only the drawn points to
    // set.
    sheet.values.assign(static_cast<std::size_t>(sheet.width) * sheet.height, 0);
    for (int i = 0; i < characters; ++i) {
        const auto character = static_cast<std::uint8_t>(FONT_SHEET_FIRST_CHARACTER + i);
        // Character 0x41 is i = 33, so column 1 of row 2; in a font of 8 x 8 cells its corner is
        // at left 8, top 16.
        const int left = (i % FONT_SHEET_COLUMNS) * font.cell_width, top = (i / FONT_SHEET_COLUMNS) * font.cell_height;
        for (std::uint32_t r = 0; r < font.cell_height; ++r)
            for (std::uint32_t c = 0; c < font.cell_width; ++c)
                if (chroma::glyph_point(font, character, r, c))
                    sheet.values[static_cast<std::size_t>(top + r) * sheet.width + left + c] = 1;
    }
    return sheet;
}

PixelSize pixel_size(const DeviceImage& image, const Drawing& drawing) {
    // A scale overrides the monitor's shape in both modes. It must be at least 1, since
    // write_indexed divides by the height.
    if (drawing.scale) return {*drawing.scale, *drawing.scale};
    return image.two_colour ? MONITOR_TWO_COLOUR_PIXEL : MONITOR_POINT;
}

void write_png(std::FILE* out, const DeviceImage& image, const Drawing& drawing, const std::optional<Settings>& recorded) {
    const PixelSize size = pixel_size(image, drawing);
    const int width = image.width * size.width, height = image.height * size.height;
    // The limit is compared with the size as drawn, not with the device pixels, so a thumbnail
    // keeps the monitor's shape: 320 x 200 points are drawn 1,600 x 1,200, and a limit of 256
    // gives 256 x 192. A drawing already within the limit is not enlarged but written indexed
    // below.
    if (drawing.thumbnail && std::max(width, height) > *drawing.thumbnail) {
        const double shrink = static_cast<double>(*drawing.thumbnail) / std::max(width, height);
        // The floor of 1 keeps the shorter side of a long, thin drawing from rounding to 0.
        write_thumbnail(out, image, std::max(1, static_cast<int>(std::lround(width * shrink))),
                        std::max(1, static_cast<int>(std::lround(height * shrink))));
        return;
    }
    std::vector<machine::PngText> text;
    if (recorded) text.push_back({SETTINGS_KEYWORD, settings_text(*recorded)});
    write_indexed(out, image, size, text);
}

}  // namespace convert
