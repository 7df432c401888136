#pragma once
// An animated GIF or PNG decoded frame by frame, as a viewer shows it: each
// frame the whole canvas after that frame was laid over the one before, and
// how long it stands. The GIF is read by giflib; the animated PNG's chunks are
// read here, each checked against its CRC and the animation's rules (the
// sequence numbers, the frame count, frames within the canvas, the first frame
// the file's own image), and every frame's pixels decoded by libpng as a PNG
// of their own.

#include <filesystem>
#include <vector>

#include "support/rgb_png.h"

namespace testing_support {

struct AnimationFrames {
    struct Frame {
        RgbImage canvas;
        double seconds = 0;
    };
    int width = 0, height = 0;
    std::vector<Frame> frames;
    bool loops_for_ever = false;
};

// Both throw std::runtime_error, saying why, for a file that is not a
// well-formed animation of their kind.
AnimationFrames read_gif_frames(const std::filesystem::path& file);
AnimationFrames read_apng_frames(const std::filesystem::path& file);

// The pixel at (x, y) of an image, as 0xRRGGBB.
std::uint32_t pixel_of(const RgbImage& image, int x, int y);

}  // namespace testing_support
