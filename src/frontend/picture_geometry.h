#pragma once
// Where the adapter's picture sits in the window, and which point of it lies
// under the mouse. The adapter's 640 x 200 frame filled a 4:3 monitor, so it
// is shown stretched to 4:3 and centred, with black bars on the spare sides.

#include <cstdint>
#include <optional>

#include "machine/game_port.h"

namespace frontend {

struct PictureRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PictureRect&) const = default;
};

struct WindowSize {
    int width = 0, height = 0;
    bool operator==(const WindowSize&) const = default;
};

// The smallest window: the picture at 320 x 240.
inline constexpr WindowSize MINIMUM_WINDOW_SIZE{320, 240};

// The window's size at start: `scale` times 320 x 240 (four times without one)
// when that fits in `room`, the desktop's usable area; otherwise the largest
// 4:3 size that fits, but never below the minimum.
WindowSize window_size_for(std::optional<int> scale, WindowSize room);

// The largest 4:3 rectangle centred in an output of this many pixels.
PictureRect picture_rect(int output_width, int output_height);

// A point of the adapter's frame: x of 640, y of 200.
struct FramePoint {
    int x = 0, y = 0;
    bool operator==(const FramePoint&) const = default;
};

// The frame point shown at output pixel (x, y); none over the bars.
std::optional<FramePoint> frame_point_at(const PictureRect& picture, int x, int y);

// The pad's counts with its pen at a frame point (the picture's point is half
// the frame's x), or off the pad.
struct PadCounts {
    std::uint16_t x = 0, y = 0;
    bool operator==(const PadCounts&) const = default;
};
PadCounts pad_counts_at(std::optional<FramePoint> point);

// The pointing device on the game port's stick A: its axes, and its button.
inline constexpr int PEN_BUTTON = 0;
inline constexpr int STICK_X_AXIS = 0, STICK_Y_AXIS = 1;
void set_pad(machine::GamePort& port, PadCounts counts);

// A game controller's stick axis (-32768 to 32767) as joystick counts: 0 to
// STICK_MAX, STICK_CENTRE when the stick rests.
std::uint16_t stick_count(std::int16_t axis_value);

}  // namespace frontend
