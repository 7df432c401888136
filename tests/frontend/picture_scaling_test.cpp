// The adapter's frame scaled to the picture's size in the window: sharp
// scaling gives every frame row the same height on the screen, nearest
// scaling the exact pixels, each one the frame pixel the mouse finds there.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frontend/picture_geometry.h"
#include "frontend/picture_scaling.h"

namespace {

using frontend::PictureFilter;
using frontend::ScaledPicture;
using frontend::scale_frame;
using machine::Frame;
using machine::Rgb;

constexpr Rgb WHITE{255, 255, 255};
constexpr Rgb BLACK{0, 0, 0};

// Builds a frame by asking `colour` for every point. The pixels lie row by row, so a point's index
// is its row times the width plus its column.
Frame frame_of(const std::function<Rgb(int x, int y)>& colour) {
    Frame frame;
    for (int y = 0; y < Frame::HEIGHT; ++y)
        for (int x = 0; x < Frame::WIDTH; ++x) frame.pixels[y * Frame::WIDTH + x] = colour(x, y);
    return frame;
}

// The brightness of each stripe down one column: a stripe is a run of rows that are not black.
std::vector<int> stripe_brightness(const ScaledPicture& picture, int x) {
    // Adds up the red of each stripe's pixels, which is enough for frames of white, black and the
    // greys between. A softened pixel at an edge counts for its share, so a row 4.8 pixels high
    // should come to 4.8 times 255 however it falls on the screen. Stripes are told apart only by
    // a wholly black pixel between them.
    std::vector<int> stripes;
    bool in_stripe = false;
    for (int y = 0; y < picture.height; ++y) {
        int value = picture.at(x, y).r;
        if (value == 0) {
            in_stripe = false;
            continue;
        }
        if (!in_stripe) stripes.push_back(0);
        in_stripe = true;
        stripes.back() += value;
    }
    return stripes;
}

// How many pixels along a line of the picture are neither of the two colours either side of an edge.
int softened_pixels(const ScaledPicture& picture, bool along_column, int at) {
    int count = 0, length = along_column ? picture.height : picture.width;
    for (int i = 0; i < length; ++i) {
        Rgb c = along_column ? picture.at(at, i) : picture.at(i, at);
        // The comparison adds 1 for a pixel that is neither white nor black, and 0 otherwise.
        count += c != WHITE && c != BLACK;
    }
    return count;
}

struct Size {
    int width, height;
};
// All are 4 by 3, so most stretch the frame's 640 by 200 points unevenly. At 320 wide two frame
// columns share a picture pixel; at 1280 and 1920 the width is a whole multiple, though the height
// is not.
const Size PICTURE_SIZES[] = {{320, 240}, {640, 480}, {1024, 768}, {1280, 960}, {1440, 1080}, {1600, 1200}, {1920, 1440}};

TEST(PictureScaling, SharpScalingGivesAlternatingRowsEqualBrightnessWhereNearestDoesNot) {
    // White on the even rows gives 100 stripes for the frame's 200 rows.
    Frame rows = frame_of([](int, int y) { return y % 2 == 0 ? WHITE : BLACK; });
    // At 960 pixels for 200 rows each row is 4.8 pixels high.
    const int ideal = 255 * 960 / 200;

    std::vector<int> sharp = stripe_brightness(scale_frame(rows, 1280, 960, PictureFilter::sharp), 17);
    ASSERT_EQ(sharp.size(), 100u);
    // The tolerance is 12, about a twentieth of a full pixel, which leaves room for rounding but
    // not for a row one pixel too high or too low.
    for (int brightness : sharp) EXPECT_NEAR(brightness, ideal, 255 / 20) << "a row is not 4.8 pixels bright";

    std::vector<int> nearest = stripe_brightness(scale_frame(rows, 1280, 960, PictureFilter::nearest), 17);
    ASSERT_EQ(nearest.size(), 100u);
    auto [least, most] = std::minmax_element(nearest.begin(), nearest.end());
    // Nearest scaling has no part pixels, so a row of 4.8 comes out 4 or 5 high, with sums of 1020
    // and 1275. This is the unevenness that sharp scaling removes.
    EXPECT_EQ(*least, 4 * 255);
    EXPECT_EQ(*most, 5 * 255);
}

TEST(PictureScaling, SharpScalingSoftensAnEdgeByOnePixelAtMostAndKeepsFlatColoursExact) {
    // Comparing the two tests gives a chequerboard of four quarters, white at top left and bottom
    // right.
    Frame quarters = frame_of([](int x, int y) { return (x < 320) == (y < 100) ? WHITE : BLACK; });
    Frame flat = frame_of([](int, int) { return Rgb{0x55, 0xFF, 0xFF}; });
    for (Size size : PICTURE_SIZES) {
        ScaledPicture picture = scale_frame(quarters, size.width, size.height, PictureFilter::sharp);
        // A column a quarter of the way across meets only the edge between upper and lower
        // quarters, and the row below meets only the one between left and right, so each line has
        // a single edge to soften.
        EXPECT_LE(softened_pixels(picture, true, size.width / 4), 1) << size.width << " x " << size.height;
        EXPECT_LE(softened_pixels(picture, false, size.height / 4), 1) << size.width << " x " << size.height;
        EXPECT_EQ(picture.at(0, 0), WHITE);
        EXPECT_EQ(picture.at(size.width - 1, size.height - 1), WHITE);
        EXPECT_EQ(picture.at(size.width - 1, 0), BLACK);

        ScaledPicture plain = scale_frame(flat, size.width, size.height, PictureFilter::sharp);
        // The scaled pixels are packed with red highest, so 0x55FFFF is the flat colour unchanged.
        // Blending equal colours must not lose even one step to rounding.
        EXPECT_TRUE(std::all_of(plain.pixels.begin(), plain.pixels.end(), [](std::uint32_t c) { return c == 0x55FFFF; }))
            << size.width << " x " << size.height;
    }
}

// Every pixel of the frame told apart by its colour.
Frame numbered_frame() {
    // A column can be as high as 639, too much for one byte, so red holds its low eight bits and
    // green the rest: 639 gives 127 and 2. Rows end at 199 and fit in blue.
    return frame_of([](int x, int y) {
        return Rgb{static_cast<std::uint8_t>(x & 0xFF), static_cast<std::uint8_t>(x >> 8), static_cast<std::uint8_t>(y)};
    });
}

TEST(PictureScaling, NearestScalingShowsAtEachPixelTheFramePointTheMouseFindsThere) {
    Frame frame = numbered_frame();
    for (Size size : PICTURE_SIZES) {
        ScaledPicture picture = scale_frame(frame, size.width, size.height, PictureFilter::nearest);
        // The picture fills the window from its corner, so a window position is also a position in
        // the picture.
        frontend::PictureRect whole{0, 0, size.width, size.height};
        int wrong = 0;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                auto point = frontend::frame_point_at(whole, x, y);
                // A position with no frame point counts as wrong, and the test for it comes first
                // so that an empty point is not dereferenced. Mistakes are counted and checked
                // once a size, as the largest picture has over two and a half million pixels.
                wrong += !point || picture.at(x, y) != frame.at(point->x, point->y);
            }
        EXPECT_EQ(wrong, 0) << size.width << " x " << size.height;
    }
}

TEST(PictureScaling, AtWholeMultiplesOfTheFrameSharpScalingIsTheExactPixels) {
    Frame frame = numbered_frame();
    // The factors across and down may differ, as in 1280 by 1000, which is 2 and 5.
    for (Size size : {Size{640, 200}, Size{1280, 400}, Size{1280, 1000}, Size{1920, 1200}}) {
        ScaledPicture sharp = scale_frame(frame, size.width, size.height, PictureFilter::sharp);
        ScaledPicture nearest = scale_frame(frame, size.width, size.height, PictureFilter::nearest);
        // Compared inside EXPECT_TRUE so that a failure does not print the pixels of both
        // pictures.
        EXPECT_TRUE(sharp.pixels == nearest.pixels) << size.width << " x " << size.height;
    }
}

TEST(PictureScaling, ScalingAgainTheAreaThatChangedGivesThePictureScaledWhole) {
    using frontend::Area;
    struct Case {
        Size size;
        PictureFilter filter;
        Area changed;
    };
    // Each area gives its rows, then its columns, with the end left out: {102, 104} is rows 102
    // and 103. At 1000 by 750 a frame point is 1.5625 pixels wide and 3.75 high, a whole number in
    // neither direction.
    const Case cases[] = {
        {{1280, 960}, PictureFilter::sharp, {{0, 1}, {0, 640}}},       // a row
        {{1280, 960}, PictureFilter::sharp, {{102, 104}, {80, 88}}},   // a text cursor
        {{1280, 960}, PictureFilter::sharp, {{199, 200}, {639, 640}}}, // the last point
        {{1280, 960}, PictureFilter::sharp, {{0, 200}, {300, 302}}},   // a column of the four-colour picture
        {{1440, 1080}, PictureFilter::sharp, {{50, 58}, {5, 77}}},
        {{1000, 750}, PictureFilter::sharp, {{0, 200}, {0, 3}}},
        {{640, 480}, PictureFilter::nearest, {{102, 104}, {80, 88}}},
        {{1600, 1200}, PictureFilter::nearest, {{0, 200}, {0, 640}}},
    };
    Frame before = numbered_frame();
    for (const Case& c : cases) {
        Frame after = before;
        // Painting white changes every point of the area, for no point of the numbered frame has a
        // green above 2. The area found must therefore be exactly the one painted.
        for (int y = c.changed.rows.first; y < c.changed.rows.end; ++y)
            for (int x = c.changed.columns.first; x < c.changed.columns.end; ++x) after.pixels[y * Frame::WIDTH + x] = WHITE;
        ASSERT_EQ(frontend::area_that_differs(before, after), c.changed);

        // Starts as the old frame's picture and is then altered in place, so a pixel that
        // rescale_area should have rewritten and did not keeps its old colour and fails the
        // comparison below.
        ScaledPicture picture = scale_frame(before, c.size.width, c.size.height, c.filter);
        Area rewritten = frontend::rescale_area(after, c.changed, c.filter, picture);
        std::string named = std::to_string(c.size.width) + " x " + std::to_string(c.size.height) + ", rows " +
                            std::to_string(c.changed.rows.first) + " to " + std::to_string(c.changed.rows.end) +
                            ", columns " + std::to_string(c.changed.columns.first) + " to " +
                            std::to_string(c.changed.columns.end);
        EXPECT_TRUE(picture.pixels == scale_frame(after, c.size.width, c.size.height, c.filter).pixels) << named;
        // The pixels showing the change, and the one each side that may blend with it.
        EXPECT_LE(rewritten.rows.size(), c.changed.rows.size() * c.size.height / Frame::HEIGHT + 3) << named;
        // Keeps the work small as well as right: for the text cursor at 1280 by 960, 8 columns
        // become 16 pixels and at most 19 may be rewritten; its 2 rows come to 9 after the
        // division, so at most 12.
        EXPECT_LE(rewritten.columns.size(), c.changed.columns.size() * c.size.width / Frame::WIDTH + 3) << named;
    }
    // Equal frames give an empty area, so there is nothing to scale again.
    EXPECT_TRUE(frontend::area_that_differs(before, before).empty());
}

}  // namespace
