// Where the picture sits in the window, the point under the mouse, and the
// pad and stick counts the window hands to the game port.

#include <gtest/gtest.h>

#include <optional>

#include "frontend/game_port_calibration.h"
#include "frontend/picture_geometry.h"
#include "frontend/picture_refresh.h"

namespace {

using frontend::FramePoint;
using frontend::PictureRect;
using frontend::WindowSize;

TEST(PictureGeometry, WindowSizeIsTheScaleTimes320By240OrTheLargest4By3ThatFits) {
    struct Case {
        std::optional<int> scale;
        WindowSize room, expected;
    };
    // A scale that does not fit gives way to the largest 4 by 3 size, not to the next smaller
    // whole scale. Scale 8 would need 2560 x 1920; in 1920 x 1170 the height decides, and 1170 * 4
    // / 3 = 1560. Fractions are cut off: 740 * 4 / 3 is 986.67, which gives 986.
    const Case cases[] = {
        {std::nullopt, {1920, 1200}, {1280, 960}},
        {2, {1920, 1200}, {640, 480}},
        {5, {1600, 1200}, {1600, 1200}},  // exactly fits
        {6, {1920, 1200}, {1600, 1200}},
        {8, {1280, 1024}, {1280, 960}},
        {8, {1920, 1170}, {1560, 1170}},  // a panel takes 30 rows
        {std::nullopt, {1024, 740}, {986, 740}},
        {1, {300, 200}, {320, 240}},      // never below the minimum
    };
    for (const Case& c : cases)
        EXPECT_EQ(frontend::window_size_for(c.scale, c.room), c.expected)
            << c.scale.value_or(0) << " in " << c.room.width << " x " << c.room.height;
}

TEST(PictureGeometry, PictureIsTheLargestCentred4By3Rectangle) {
    struct Case {
        int width, height;
        PictureRect expected;
    };
    // At 1920 x 1080 the picture is 1080 * 4 / 3 = 1440 wide, and the 480 columns left over are
    // halved into bars of 240.
    const Case cases[] = {
        {1280, 960, {0, 0, 1280, 960}},
        {1920, 1080, {240, 0, 1440, 1080}},  // bars left and right
        {800, 800, {0, 100, 800, 600}},      // bars above and below
        {320, 240, {0, 0, 320, 240}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frontend::picture_rect(c.width, c.height), c.expected) << c.width << " x " << c.height;
}

TEST(PictureGeometry, OutputPixelsMapToFramePointsAndTheBarsToNone) {
    // The frame is 640 x 200 points whatever the picture's size. Output x 960 is (960 - 240) * 640
    // / 1440 = 320, and y 540 is 540 * 200 / 1080 = 100. The right and bottom edges are exclusive:
    // 240 + 1440 = 1680 is already in the bar.
    PictureRect picture{240, 0, 1440, 1080};
    EXPECT_EQ(frontend::frame_point_at(picture, 240, 0), (FramePoint{0, 0}));
    EXPECT_EQ(frontend::frame_point_at(picture, 960, 540), (FramePoint{320, 100}));
    EXPECT_EQ(frontend::frame_point_at(picture, 1679, 1079), (FramePoint{639, 199}));
    EXPECT_EQ(frontend::frame_point_at(picture, 239, 540), std::nullopt);
    EXPECT_EQ(frontend::frame_point_at(picture, 1680, 540), std::nullopt);
    EXPECT_EQ(frontend::frame_point_at(picture, 960, 1080), std::nullopt);
}

TEST(PictureGeometry, PadCountsAreThoseOfThePicturePointOrOff) {
    EXPECT_EQ(frontend::pad_counts_at(FramePoint{0, 0}), (frontend::PadCounts{33, 33}));
    // Frame x 639 is picture column 319.
    EXPECT_EQ(frontend::pad_counts_at(FramePoint{639, 199}),
              (frontend::PadCounts{frontend::pad_x_count(319), frontend::pad_y_count(199)}));
    EXPECT_EQ(frontend::pad_counts_at(std::nullopt),
              (frontend::PadCounts{frontend::PAD_OFF_COUNT, frontend::PAD_OFF_COUNT}));
}

TEST(PictureGeometry, StickAxisSpansTheJoystickCountsAroundTheCentre) {
    EXPECT_EQ(frontend::stick_count(-32768), 0);
    EXPECT_EQ(frontend::stick_count(0), frontend::STICK_CENTRE);
    EXPECT_EQ(frontend::stick_count(32767), frontend::STICK_MAX);
    // Half deflection must reach the thresholds, give or take a count: for whole counts this line
    // means at most the low threshold, and the next also accepts one below the high threshold.
    EXPECT_LT(frontend::stick_count(-16384), frontend::STICK_LOW_THRESHOLD + 1);
    EXPECT_GE(frontend::stick_count(16384), frontend::STICK_HIGH_THRESHOLD - 1);
}

TEST(PictureRefresh, NextBlinkChangeFallsOnEveryEighthAdapterFrame) {
    // 8 frames at 60 a second: 133,334 microseconds.
    machine::Ticks first = frontend::next_blink_change(0);
    EXPECT_EQ(machine::microseconds_from_ticks(first), 133'334);
    // The result is strictly later than the time given: one tick before a change gives that
    // change, and the change itself gives the next one, at 266,667 microseconds.
    EXPECT_EQ(frontend::next_blink_change(first - 1), first);
    machine::Ticks second = frontend::next_blink_change(first);
    EXPECT_EQ(machine::microseconds_from_ticks(second), 266'667);
    // The cursor must flip exactly at the returned tick. A wake-up one tick early would still draw
    // the old phase.
    EXPECT_NE(machine::blink_phase_at(machine::microseconds_from_ticks(first - 1)).cursor_visible,
              machine::blink_phase_at(machine::microseconds_from_ticks(first)).cursor_visible);
}

}  // namespace
