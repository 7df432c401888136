#pragma once
// What a window should show: the adapter's frame scaled to its place in the
// window, black bars around it.

#include "frontend/options.h"
#include "machine/display/cga_renderer.h"
#include "support/rgb_png.h"

namespace window_tests {

using testing_support::RgbImage;

// A window of this many pixels showing the frame.
RgbImage window_showing(const machine::Frame& frame, int width, int height,
                        frontend::PictureFilter filter = frontend::PictureFilter::sharp);

// A 640 x 200 image (a screenshot) as the adapter's frame.
machine::Frame frame_of(const RgbImage& screenshot);

// Whether any pixel is not black.
bool shows_something(const RgbImage& image);

}  // namespace window_tests
