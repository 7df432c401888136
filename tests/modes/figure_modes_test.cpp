// The figure modes' handlers, called as the edit loop calls them: the points
// in pens 2 and 1, the live pen on the last one, the shapes off the picture.

#include "modes/figure_modes.h"

#include <gtest/gtest.h>

#include "raster/brush.h"
#include "raster/cursor_drawing.h"
#include "state/editor_state.h"
#include "support/cross_hair.h"
#include "support/raster_fixture.h"

namespace {

using namespace chroma;
using raster_test::Point;
using raster_test::PointSet;
using raster_test::rectangle;
using raster_test::united;

class FigureModes : public raster_test::RasterTest {
protected:
    FigureModes() {
        state().current_colour = 1;
        state().width = WIDTH_SMALL;
        state().fill_direction = FILL_OFF;
        state().repeat_flag = 0x80;
        set_drawing_bounds(ctx());
    }

    void set_width(std::uint8_t width) {
        state().width = width;
        set_drawing_bounds(ctx());
    }
    // The points confirmed: the first in pen 2, the second in pen 1 and the live pen.
    void confirmed(Point first, Point second) {
        place(PEN_PREVIOUS, first);
        place(PEN_NEWEST, second);
        place(PEN_LIVE, second);
    }
    // What is drawn, once the shapes the handler left are off the picture.
    PointSet drawn_without_shapes() {
        erase_all_markers(ctx());
        return points_of(1);
    }
    // The cross-hair's points around `at`, as a set.
    static PointSet cross_hair(Point at) {
        PointSet points;
        for (auto [dx, dy] : testing_support::CROSS_HAIR_OFFSETS) points.insert({at.x + dx, at.y + dy});
        return points;
    }
    PointSet box_outline(int x0, int y0, int x1, int y1) {
        return united({rectangle(x0, y0, x1, y0), rectangle(x0, y1, x1, y1), rectangle(x0, y0, x0, y1),
                       rectangle(x1, y0, x1, y1)});
    }
};

TEST_F(FigureModes, ADotWithTheLargeBrushAndFillDownRunsToTheBottom) {
    set_width(WIDTH_LARGE);
    state().fill_direction = FILL_DOWN;
    place(PEN_LIVE, {50, 50});
    dot_handler(ctx());
    EXPECT_EQ(pen(PEN_LIVE).marker, MARKER_CROSS);
    // The runs stop at the bottom bound, which the Large brush keeps two rows up.
    EXPECT_EQ(drawn_without_shapes(), rectangle(48, 48, 52, 197));
}

TEST_F(FigureModes, ALineWithFillDownColoursEverythingBelowIt) {
    state().fill_direction = FILL_DOWN;
    confirmed({10, 100}, {100, 100});
    line_handler(ctx());
    EXPECT_EQ(drawn_without_shapes(), rectangle(10, 100, 100, 199));
}

// The points the figures ask for next, and the marks they leave for them, are
// seen on the edit screen (tests/modes/keyboard_drawing_test.cpp).
TEST_F(FigureModes, ALineInItsNormalFormEndsWithTheCursorOnItsEndAndNoMarker) {
    confirmed({10, 10}, {100, 10});
    line_handler(ctx());
    EXPECT_EQ(where(PEN_LIVE), (Point{100, 10}));
    EXPECT_EQ(pen(PEN_NEWEST).marker, MARKER_NONE);
    EXPECT_EQ(pen(PEN_PREVIOUS).marker, MARKER_NONE);
    EXPECT_EQ(drawn_without_shapes(), rectangle(10, 10, 100, 10));
}

TEST_F(FigureModes, ALineInItsRepeatFormHandsItsEndOnAsTheNextStart) {
    state().repeat_flag = 0x2A;  // the make code of a Shift key
    confirmed({10, 10}, {10, 50});
    line_handler(ctx());
    EXPECT_EQ(pen(PEN_NEWEST).marker, MARKER_CROSS) << "the cursor's drawing also marks the line's end";
    EXPECT_EQ(drawn_without_shapes(), rectangle(10, 10, 10, 50));
}

TEST_F(FigureModes, ABoxIsTheSameWhicheverOppositeCornersAreGivenAndTheCursorEndsOnTheSecond) {
    const std::pair<Point, Point> orders[] = {
        {{10, 20}, {40, 35}}, {{40, 35}, {10, 20}}, {{40, 20}, {10, 35}}, {{10, 35}, {40, 20}}};
    for (const auto& [first, second] : orders) {
        SCOPED_TRACE(testing::Message() << first << " then " << second);
        fill_picture(0);
        confirmed(first, second);
        box_handler(ctx());
        EXPECT_EQ(where(PEN_LIVE), second);
        EXPECT_EQ(drawn_without_shapes(), box_outline(10, 20, 40, 35));
    }
}

TEST_F(FigureModes, ABoxWithoutWidthIsALineAndTheFillStaysOffWhileItIsDrawn) {
    state().fill_direction = FILL_RIGHT;
    confirmed({10, 20}, {10, 60});
    box_handler(ctx());
    EXPECT_EQ(drawn_without_shapes(), rectangle(10, 20, 10, 60));
    EXPECT_EQ(state().fill_direction, FILL_RIGHT) << "restored";
    EXPECT_EQ(where(PEN_LIVE), (Point{10, 60}));
}

TEST_F(FigureModes, ABoxInItsRepeatFormKeepsItsFirstCornerMarkedForTheNextBox) {
    state().repeat_flag = 0x36;
    confirmed({10, 20}, {40, 35});
    box_handler(ctx());
    EXPECT_EQ(where(PEN_NEWEST), (Point{10, 20}));
    EXPECT_EQ(pen(PEN_NEWEST).marker, MARKER_CROSS);
    EXPECT_EQ(where(PEN_LIVE), (Point{40, 35}));
    EXPECT_EQ(drawn_without_shapes(), box_outline(10, 20, 40, 35));
}

TEST_F(FigureModes, ACircleLeavesTheCursorOnItsCentreAndItsRepeatFormKeepsTheCentre) {
    for (std::uint8_t repeat : {std::uint8_t{0x80}, std::uint8_t{0x2A}}) {
        SCOPED_TRACE(int{repeat});
        fill_picture(0);
        state().repeat_flag = repeat;
        state().keep_cursor_image = 0;
        confirmed({160, 100}, {160, 110});
        circle_handler(ctx());
        EXPECT_EQ(where(PEN_LIVE), (Point{160, 100}));
        if (repeat != 0x80) {
            EXPECT_EQ(where(PEN_NEWEST), (Point{160, 100}));
            EXPECT_EQ(pen(PEN_NEWEST).marker, MARKER_CROSS);
        }
        const PointSet drawn = drawn_without_shapes();
        for (Point p : {Point{160, 90}, Point{160, 110}}) EXPECT_TRUE(drawn.contains(p)) << p;
        EXPECT_FALSE(drawn.contains({160, 100}));
    }
}

TEST_F(FigureModes, ACircleOfRadiusZeroBeepsDrawsNothingAndPutsTheCursorOnTheCentre) {
    for (Point through : {Point{160, 100}, Point{161, 100}}) {
        SCOPED_TRACE(through);
        const auto bells_before = program.machine().bells();
        confirmed({160, 100}, through);
        circle_handler(ctx());
        EXPECT_EQ(program.machine().bells(), bells_before + 1);
        EXPECT_EQ(where(PEN_LIVE), (Point{160, 100}));
        EXPECT_EQ(points_of(3), cross_hair({160, 100}));
        EXPECT_TRUE(drawn_without_shapes().empty());
    }
}

}  // namespace

namespace {

TEST_F(FigureModes, ABoxWithFillHasItsInsidePaintedWithTheSmallBrushAndOnlyItsOutlineWithTheMedium) {
    for (std::uint8_t width : {WIDTH_SMALL, WIDTH_MEDIUM}) {
        SCOPED_TRACE(int{width});
        fill_picture(0);
        set_width(width);
        state().fill_direction = FILL_UP;
        confirmed({10, 20}, {40, 35});
        box_handler(ctx());
        EXPECT_EQ(state().fill_direction, FILL_UP);
        EXPECT_EQ(where(PEN_LIVE), (Point{40, 35}));
        const PointSet drawn = drawn_without_shapes();
        if (width == WIDTH_SMALL) {
            EXPECT_EQ(drawn, rectangle(10, 20, 40, 35)) << "the outline, not run upwards, and its inside";
        } else {
            // The seed lies on the wide outline, in the current colour: nothing to paint.
            EXPECT_FALSE(drawn.contains({25, 28}));
            EXPECT_TRUE(drawn.contains({11, 21}));
            EXPECT_FALSE(drawn.contains({10, 18})) << "no fill run upwards";
        }
    }
}

TEST_F(FigureModes, ACircleWithFillHasItsInsidePaintedUnlessTheCentreIsOfNoLowerPrecedence) {
    state().fill_direction = FILL_DOWN;
    confirmed({160, 100}, {160, 110});
    circle_handler(ctx());
    PointSet inside = drawn_without_shapes();
    EXPECT_TRUE(inside.contains({160, 100}));
    EXPECT_TRUE(inside.contains({165, 105}));
    EXPECT_FALSE(inside.contains({160, 115})) << "the fill stays inside";
    EXPECT_EQ(state().fill_direction, FILL_DOWN);

    fill_picture(0);
    state().precedence[2] = 3;
    set_code(160, 100, 2);
    confirmed({160, 100}, {160, 110});
    circle_handler(ctx());
    inside = drawn_without_shapes();
    EXPECT_FALSE(inside.contains({160, 101}));
    EXPECT_EQ(code_at(160, 100), 2);
}

}  // namespace

namespace {

TEST_F(FigureModes, DotsOfOnePadStrokeAreJoinedByLinesAndTheKeyboardsAreNot) {
    // With the pad: the first point of a stroke is a dot, the next ones are
    // lines from the point before.
    state().pad_x = 30;
    state().pad_y = 40;
    state().stroke_open = FLAG_OFF;
    confirmed({0, 0}, {30, 40});
    dot_handler(ctx());
    EXPECT_EQ(state().stroke_open, FLAG_ON);
    confirmed({30, 40}, {40, 40});
    dot_handler(ctx());
    EXPECT_EQ(drawn_without_shapes(), rectangle(30, 40, 40, 40));

    // The keyboard's dots stay apart, and no stroke is opened.
    fill_picture(0);
    state().pad_x = NONE_WORD;
    state().stroke_open = FLAG_ON;
    confirmed({30, 40}, {40, 40});
    dot_handler(ctx());
    EXPECT_EQ(state().stroke_open, FLAG_OFF);
    EXPECT_EQ(drawn_without_shapes(), (PointSet{{40, 40}}));
}

}  // namespace
