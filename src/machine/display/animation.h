#pragma once
// Animations of the pictures the PC shows, frame by frame: an animated GIF
// through giflib (gif_writer.cpp), or an animated PNG (apng_writer.cpp),
// whose frames the PNG encoder in place compresses (png_encoder.h) and whose
// chunks of animation are written around them. A frame is the canvas as it
// then stands; only the area that changed since the frame before is stored.
// Both loop for ever.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace machine {

// A time in seconds, as a fraction.
struct FrameDelay {
    std::uint16_t numerator = 1;
    std::uint16_t denominator = 10;
};

// The whole canvas: its pixels as 0x00RRGGBB, row by row.
struct AnimationCanvas {
    int width = 0, height = 0;
    std::span<const std::uint32_t> pixels;
};

// A rectangle of the canvas.
struct CanvasArea {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

class AnimationWriter {
public:
    virtual ~AnimationWriter() = default;

    // The next frame: the canvas as it stands, the same as at the frame before
    // outside `changed` (which the first frame ignores: it is the whole
    // canvas). Shown for the writer's delay, unless it turns out to be the last.
    virtual void add_frame(const AnimationCanvas& canvas, CanvasArea changed) = 0;
    // The file's bytes, the last frame shown for `hold`. Needs a frame.
    virtual std::vector<std::uint8_t> finish(FrameDelay hold) = 0;
};

// Writers of a canvas of width x height (at most 65,535 each way), every
// frame shown for `delay`. They throw std::runtime_error when an encoder fails.
std::unique_ptr<AnimationWriter> gif_writer(int width, int height, FrameDelay delay);
std::unique_ptr<AnimationWriter> apng_writer(int width, int height, FrameDelay delay);

}  // namespace machine
