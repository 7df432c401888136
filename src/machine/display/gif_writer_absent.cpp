// The web build has no giflib: the page's animations are animated PNGs.

#include <stdexcept>

#include "machine/display/animation.h"

namespace machine {

std::unique_ptr<AnimationWriter> gif_writer(int, int, FrameDelay) {
    throw std::runtime_error("this build writes no animated GIF: name the time-lapse .png");
}

}  // namespace machine
