#pragma once
// The adapter's 640 x 200 frame at the size the picture takes in the window (or in a time-lapse).
// Stretched to 4:3 a row is rarely a whole number of screen pixels high (4.8
// at 960), so taking the nearest row makes rows of 5, 5, 4, 5, 5 pixels: an
// uneven striping on any picture with fine horizontal detail. Sharp scaling
// first copies each frame pixel into a block of whole pixels, at the smallest
// whole multiple of 640 x 200 that covers the picture (1280 x 1000 for
// 1280 x 960), and filters that down to the picture linearly: every row is
// equally high and an edge is soft by at most one pixel. Nearest scaling
// gives every screen pixel the colour of the frame pixel under it, as the
// mouse finds it (frame_point_at).

#include <cstdint>
#include <vector>

#include "frontend/options.h"
#include "machine/display/cga_renderer.h"

namespace frontend {

// Pixels as 0x00RRGGBB, row by row: the layout of the window's own pixels
// (SDL_PIXELFORMAT_RGB888), so that showing them is a plain copy.
struct ScaledPicture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    machine::Rgb at(int x, int y) const {
        std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
        return {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p)};
    }
};

// Rows or columns [first, end) of a frame or a picture.
struct Span {
    int first = 0, end = 0;
    bool empty() const { return end <= first; }
    int size() const { return end - first; }
    bool operator==(const Span&) const = default;
};

// A rectangle of a frame or a picture.
struct Area {
    Span rows, columns;
    bool empty() const { return rows.empty() || columns.empty(); }
    bool operator==(const Area&) const = default;
};

// The frame scaled to width x height (at least 1 x 1; the window keeps at least 320 x 240).
ScaledPicture scale_frame(const machine::Frame& frame, int width, int height, PictureFilter filter);

// After the frame's area `changed` has changed, scales again the part of the
// picture that shows it, and returns that part: a blinking cursor costs a few
// rows, a column drawn down the picture a few columns, not a whole picture.
Area rescale_area(const machine::Frame& frame, Area changed, PictureFilter filter, ScaledPicture& picture);

// The smallest area outside which two frames are the same.
Area area_that_differs(const machine::Frame& before, const machine::Frame& after);

}  // namespace frontend
