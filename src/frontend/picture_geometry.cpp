/*
 * Converts between window pixels, the adapter's frame and game port counts, in integer arithmetic
 * that keeps no state. A mouse position goes through picture_rect, frame_point_at and
 * pad_counts_at, and set_pad then writes the counts to the port. Controller sticks take the
 * separate path through stick_count.
 */
#include "frontend/picture_geometry.h"

#include <algorithm>

#include "frontend/game_port_calibration.h"
#include "machine/display/cga_renderer.h"

namespace frontend {

namespace {

constexpr int DEFAULT_SCALE = 4;
constexpr int ASPECT_WIDTH = 4, ASPECT_HEIGHT = 3;

}  // namespace

WindowSize window_size_for(std::optional<int> scale, WindowSize room) {
    int n = scale.value_or(DEFAULT_SCALE);
    WindowSize asked{n * MINIMUM_WINDOW_SIZE.width, n * MINIMUM_WINDOW_SIZE.height};
    if (asked.width <= room.width && asked.height <= room.height) return asked;
    // In a room of 1000 x 700 the default 1280 x 960 is too large, so the window becomes 933 x
    // 700.
    PictureRect fitting = picture_rect(room.width, room.height);
    return {std::max(fitting.width, MINIMUM_WINDOW_SIZE.width), std::max(fitting.height, MINIMUM_WINDOW_SIZE.height)};
}

PictureRect picture_rect(int output_width, int output_height) {
    // Cross-multiplying compares the shapes without fractions: 1000 x 600 gives 3000 > 2400, so
    // the picture is 800 wide with bars of 100 at the sides.
    if (output_width * ASPECT_HEIGHT > output_height * ASPECT_WIDTH) {
        int width = output_height * ASPECT_WIDTH / ASPECT_HEIGHT;
        return {(output_width - width) / 2, 0, width, output_height};
    }
    int height = output_width * ASPECT_HEIGHT / ASPECT_WIDTH;
    return {0, (output_height - height) / 2, output_width, height};
}

std::optional<FramePoint> frame_point_at(const PictureRect& picture, int x, int y) {
    int dx = x - picture.x, dy = y - picture.y;
    // This also turns away an empty picture, which would otherwise divide by zero below.
    if (dx < 0 || dy < 0 || dx >= picture.width || dy >= picture.height) return std::nullopt;
    return FramePoint{dx * machine::Frame::WIDTH / picture.width, dy * machine::Frame::HEIGHT / picture.height};
}

PadCounts pad_counts_at(std::optional<FramePoint> point) {
    if (!point) return {PAD_OFF_COUNT, PAD_OFF_COUNT};
    return {pad_x_count(point->x / 2), pad_y_count(point->y)};
}

void set_pad(machine::GamePort& port, PadCounts counts) {
    port.set_axis(STICK_X_AXIS, counts.x);
    port.set_axis(STICK_Y_AXIS, counts.y);
}

std::uint16_t stick_count(std::int16_t axis_value) {
    int v = axis_value;
    // Each half has its own divisor because the axis reaches one further below zero: -32768 gives
    // exactly 0 and 32767 exactly STICK_MAX.
    int count = v < 0 ? STICK_CENTRE + v * STICK_CENTRE / 32768 : STICK_CENTRE + v * (STICK_MAX - STICK_CENTRE) / 32767;
    return static_cast<std::uint16_t>(count);
}

}  // namespace frontend
