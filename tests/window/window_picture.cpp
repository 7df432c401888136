/*
 * Works out the pixels a window is expected to hold, and turns screenshots back into frames to
 * feed into that. Placing and scaling come from the frontend's own functions, so a comparison
 * tests what reached the screen, not the scaling itself.
 */
#include "window_picture.h"

#include <algorithm>
#include <stdexcept>

#include "frontend/picture_geometry.h"
#include "frontend/picture_scaling.h"

namespace window_tests {

RgbImage window_showing(const machine::Frame& frame, int width, int height, frontend::PictureFilter filter) {
    frontend::PictureRect place = frontend::picture_rect(width, height);
    frontend::ScaledPicture picture = frontend::scale_frame(frame, place.width, place.height, filter);
    // The bytes start at zero, so whatever the picture does not cover stays black: these are the
    // bars.
    RgbImage window{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
    for (int y = 0; y < place.height; ++y)
        for (int x = 0; x < place.width; ++x) {
            machine::Rgb c = picture.at(x, y);
            // The picture's offset in the window is added before the index is taken, row by row at
            // the window's width.
            std::size_t at = 3 * (static_cast<std::size_t>(place.y + y) * width + place.x + x);
            window.rgb[at] = c.r;
            window.rgb[at + 1] = c.g;
            window.rgb[at + 2] = c.b;
        }
    return window;
}

machine::Frame frame_of(const RgbImage& screenshot) {
    // Checked first, since the loop below reads three bytes for each of the frame's pixels.
    if (screenshot.width != machine::Frame::WIDTH || screenshot.height != machine::Frame::HEIGHT)
        throw std::runtime_error("a screenshot of the adapter is 640 x 200");
    machine::Frame frame;
    for (std::size_t i = 0; i < frame.pixels.size(); ++i)
        frame.pixels[i] = {screenshot.rgb[3 * i], screenshot.rgb[3 * i + 1], screenshot.rgb[3 * i + 2]};
    return frame;
}

bool shows_something(const RgbImage& image) {
    return std::any_of(image.rgb.begin(), image.rgb.end(), [](std::uint8_t v) { return v != 0; });
}

}  // namespace window_tests
