#pragma once
// Pictures brought to another size by area: each pixel of the result is the
// average of the source pixels it covers, in proportion to how much of each it
// covers. Shrinking by whole numbers takes whole blocks, so a picture enlarged
// by whole numbers comes back to its own pixels exactly; enlarging repeats.

#include <array>
#include <cstdint>
#include <vector>

#include "machine/display/cga_renderer.h"

namespace convert {

// A source: pixels row by row and, when they are a picture's values (a PNG's
// indices, a picture's device pixels), those values as well.
struct SourcePixels {
    int width = 0;
    int height = 0;
    const std::vector<machine::Rgb>& pixels;
    const std::vector<std::uint8_t>& values;  // empty when there are none
};

// Where the source lands in the result; the result's pixels outside it are borders.
struct Region {
    int x = 0, y = 0, width = 0, height = 0;
};

struct Resampled {
    // Marks of the result's pixels that are not a single value of the source.
    static constexpr int MIXED = -1;
    static constexpr int BORDER = -2;

    int width = 0;
    int height = 0;
    std::vector<std::array<float, 3>> rgb;
    // The one source value every pixel the result's pixel covers holds, or MIXED, or BORDER.
    std::vector<int> value;
};

Resampled resample(const SourcePixels& source, int width, int height, Region region);

// The region of a width x height result that a source of source_width x
// source_height square pixels fills, keeping its shape, centred, when the
// result shows on a screen of 4:3.
Region fitted_region(int source_width, int source_height, int width, int height);

}  // namespace convert
