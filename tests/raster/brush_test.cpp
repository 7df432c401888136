/*
 * Checks how a brush stroke turns one pen position into points: the square of the chosen width,
 * the precedence test that each point must pass, inversion, and the fill run that a written point
 * can drag behind it. The tests set up the shared state, stand the live pen on a point, call the
 * brush and then collect the points of a given code. Width plays two parts, because the drawing
 * bounds are computed from it by a separate call and keep their values when the width changes
 * later. Tests that need a certain pair of bounds and brush width must therefore set them in that
 * order.
 */
#include "raster/brush.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

#include "support/case_name.h"
#include "support/raster_fixture.h"

namespace {

using namespace chroma;
using raster_test::odd_counts;
using raster_test::Point;
using raster_test::PointSet;
using raster_test::rectangle;
using raster_test::united;

class BrushTest : public raster_test::RasterTest {
protected:
    // The pen is placed anew on every call, so consecutive strokes in one test do not depend on
    // where the last one ended. Colour, width, precedences and flags must be set beforehand.
    void brush_at(Point p) {
        place(PEN_LIVE, p);
        brush_plot(ctx(), PEN_LIVE);
    }
};

// --- the square and its order ---

struct SquareCase {
    const char* name;
    std::uint8_t width;
    std::uint8_t bounds_width;  // the width the drawing bounds were last computed for
    Point centre;
    // Every point the brush writes, in its order, repeats included: the rows
    // from the top, the first, third and fifth left to right, the others right
    // to left, each move one of the clamped steps.
    std::vector<Point> order;
};

// Keeps the points in the order given, repeats included, because a repeat stands for a refused
// step and some tests count the writes.
std::vector<Point> row(int y, std::initializer_list<int> xs) {
    std::vector<Point> points;
    for (int x : xs) points.push_back({x, y});
    return points;
}

std::vector<Point> rows(std::initializer_list<std::vector<Point>> parts) {
    std::vector<Point> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The lists fit a walk that takes one step past the end of each row and takes it back on the next.
// On the left edge the top row writes 0, 1, 2 and steps to 3; the second starts at 2, writes 2, 1,
// 0 and has its last step refused; the third then steps right first and writes 1, 2, 3. In the
// open nothing is refused and the rows line up.
const SquareCase SQUARE_CASES[] = {
    {"medium in the open", WIDTH_MEDIUM, WIDTH_SMALL, {160, 100},
     rows({row(99, {159, 160, 161}), row(100, {161, 160, 159}), row(101, {159, 160, 161})})},
    {"large in the open", WIDTH_LARGE, WIDTH_SMALL, {160, 100},
     rows({row(98, {158, 159, 160, 161, 162}), row(99, {162, 161, 160, 159, 158}), row(100, {158, 159, 160, 161, 162}),
           row(101, {162, 161, 160, 159, 158}), row(102, {158, 159, 160, 161, 162})})},
    // The right steps of the top row are refused at x 319; the left steps of
    // the next row are not, so that row and the last are pushed inward.
    {"medium on the right edge", WIDTH_MEDIUM, WIDTH_SMALL, {319, 100},
     rows({row(99, {318, 319, 319}), row(100, {318, 317, 316}), row(101, {316, 317, 318})})},
    {"medium on the left edge", WIDTH_MEDIUM, WIDTH_SMALL, {0, 100},
     rows({row(99, {0, 1, 2}), row(100, {2, 1, 0}), row(101, {1, 2, 3})})},
    {"medium in the top-left corner", WIDTH_MEDIUM, WIDTH_SMALL, {0, 0},
     rows({row(0, {0, 1, 2}), row(1, {2, 1, 0}), row(2, {1, 2, 3})})},
    {"large in the top-left corner", WIDTH_LARGE, WIDTH_SMALL, {0, 0},
     rows({row(0, {0, 1, 2, 3, 4}), row(1, {4, 3, 2, 1, 0}), row(2, {1, 2, 3, 4, 5}), row(3, {5, 4, 3, 2, 1}),
           row(4, {1, 2, 3, 4, 5})})},
    // The steps down are refused at the bottom: the last two rows fall on the same row.
    {"medium on the bottom edge", WIDTH_MEDIUM, WIDTH_SMALL, {160, 199},
     rows({row(198, {159, 160, 161}), row(199, {161, 160, 159}), row(199, {159, 160, 161})})},
    {"large one point from the right edge", WIDTH_LARGE, WIDTH_SMALL, {318, 100},
     rows({row(98, {316, 317, 318, 319, 319}), row(99, {318, 317, 316, 315, 314}), row(100, {314, 315, 316, 317, 318}),
           row(101, {318, 317, 316, 315, 314}), row(102, {314, 315, 316, 317, 318})})},
    {"large in the bottom-right corner", WIDTH_LARGE, WIDTH_SMALL, {319, 199},
     rows({row(197, {317, 318, 319, 319, 319}), row(198, {318, 317, 316, 315, 314}),
           row(199, {314, 315, 316, 317, 318}), row(199, {318, 317, 316, 315, 314}),
           row(199, {314, 315, 316, 317, 318})})},
    // The bounds of width Medium are one point in from every edge.
    {"medium on the bound of its own width", WIDTH_MEDIUM, WIDTH_MEDIUM, {1, 100},
     rows({row(99, {1, 2, 3}), row(100, {3, 2, 1}), row(101, {2, 3, 4})})},
    {"large on the bounds of its own width", WIDTH_LARGE, WIDTH_LARGE, {317, 2},
     rows({row(2, {315, 316, 317, 317, 317}), row(3, {316, 315, 314, 313, 312}), row(4, {312, 313, 314, 315, 316}),
           row(5, {316, 315, 314, 313, 312}), row(6, {312, 313, 314, 315, 316})})},
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failure messages instead of its raw bytes.
void PrintTo(const SquareCase& c, std::ostream* out) { *out << c.name; }

// Drops order and repeats, which leaves just the area that the brush should cover.
PointSet as_set(const std::vector<Point>& points) { return {points.begin(), points.end()}; }

// The brush of each case's width, with the drawing bounds of its case.
class TheSquare : public BrushTest, public ::testing::WithParamInterface<SquareCase> {
protected:
    // set_drawing_bounds reads the current width, so the bounds' width has to go in first and the
    // brush's own width after it. The other way round, the brush would run with the wrong width.
    void set_widths() {
        state().width = GetParam().bounds_width;
        set_drawing_bounds(ctx());
        state().width = GetParam().width;
    }
};

TEST_P(TheSquare, CoversItsPointsAndIsPushedAndShearedInwardAtTheBounds) {
    fill_picture(0);
    set_widths();
    state().current_colour = 2;
    brush_at(GetParam().centre);
    EXPECT_EQ(points_of(2), as_set(GetParam().order));
}

// Inversion shows how often each point was written: the points the brush
// writes twice (where a step was refused) come back to their colour.
TEST_P(TheSquare, InvertingRevealsThePointsWrittenTwice) {
    // Starting from 1, one inversion gives 2 and a second gives 1 again, so colour 2 marks the
    // points written an odd number of times. In the large bottom-right case (319, 197) is written
    // three times and stays 2; in the medium bottom-edge case row 199 is written twice and returns
    // to 1.
    fill_picture(1);
    set_widths();
    state().xor_plot = FLAG_ON;
    state().precedence_off = FLAG_ON;
    brush_at(GetParam().centre);
    EXPECT_EQ(points_of(2), odd_counts(GetParam().order));
}

// The fill run parks the plotting pen in the scratch slot, so after the
// brush that slot holds the last point of the square the brush wrote.
TEST_P(TheSquare, WritesTheEndOfItsBottomRowLast) {
    fill_picture(0);
    set_widths();
    state().current_colour = 1;
    // A fill direction is needed here, since it is the run that leaves a position in the scratch
    // slot.
    state().fill_direction = FILL_UP;
    brush_at(GetParam().centre);
    // Near an edge the last point is not simply the corner of the square: for the large brush
    // centred on (319, 199) it is (318, 199).
    EXPECT_EQ(where(PEN_SCRATCH), GetParam().order.back());
}

// Each case runs through all three tests of the suite, so a new entry needs its order, its repeats
// and its last point right, not only its area.
INSTANTIATE_TEST_SUITE_P(WidthsAndPlaces, TheSquare, ::testing::ValuesIn(SQUARE_CASES), testing_support::NAMED_CASE);

TEST_F(BrushTest, ThePenEndsWhereItBeganAndDescribesThePictureThere) {
    for (std::uint8_t width : {WIDTH_SMALL, WIDTH_MEDIUM, WIDTH_LARGE}) {
        fill_picture(0);
        state().width = width;
        state().current_colour = 3;
        brush_at({200, 150});
        EXPECT_EQ(where(PEN_LIVE), (Point{200, 150})) << int{width};
        // The pen must match one freshly located on the same point, so its address and the colour
        // it reports must agree with the picture after the stroke, not before it.
        EXPECT_EQ(pen(PEN_LIVE), relocated(PEN_LIVE)) << int{width};
        EXPECT_EQ(pen(PEN_LIVE).under_colour, 3) << int{width};
    }
}

TEST_F(BrushTest, WidthSmallAndTheSinglePointFlagWriteOnePoint) {
    // The flag overrides the width: the medium and large brushes write one point while it is on,
    // just as the small one does without it.
    const struct {
        std::uint8_t width;
        std::uint8_t single_point;
    } cases[] = {{WIDTH_SMALL, FLAG_OFF}, {WIDTH_MEDIUM, FLAG_ON}, {WIDTH_LARGE, FLAG_ON}};
    for (const auto& c : cases) {
        fill_picture(0);
        state().width = c.width;
        state().single_point = c.single_point;
        state().current_colour = 1;
        brush_at({37, 61});
        EXPECT_EQ(points_of(1), (PointSet{{37, 61}})) << int{c.width};
    }
}

TEST_F(BrushTest, ASinglePointStillDragsItsFillRun) {
    state().width = WIDTH_LARGE;
    state().single_point = FLAG_ON;
    state().fill_direction = FILL_DOWN;
    state().current_colour = 1;
    brush_at({37, 61});
    // One column shows that the square was suppressed while the run was not; the whole large brush
    // would have drawn five columns.
    EXPECT_EQ(points_of(1), rectangle(37, 61, 37, 199));
}

TEST_F(BrushTest, WritingAPointLeavesTheOtherPointsOfItsByteAlone) {
    for (int x = 100; x < 104; ++x) {
        // The leftmost point sits in the two highest bits, so this byte holds codes 1, 2, 3, 1
        // from left to right. None of them is 0, so each clearing is visible.
        byte_of(100, 45) = 0b01'10'11'01;
        const std::array<int, 4> before{code_at(100, 45), code_at(101, 45), code_at(102, 45), code_at(103, 45)};
        // With equal precedences colour 0 may cover any code, which the load-time table would not
        // allow.
        state().precedence = {0, 0, 0, 0, 0, 0, 0, 0};
        state().current_colour = 0;
        brush_at({x, 45});
        for (int n = 100; n < 104; ++n) EXPECT_EQ(code_at(n, 45), n == x ? 0 : before[n - 100]) << x << " " << n;
    }
}

// --- the precedence rule ---

struct PrecedenceCase {
    const char* name;
    std::array<std::uint8_t, 8> precedence;
    std::uint8_t colour;
    int under;     // the colour code already at the point
    int expected;  // the code there afterwards
};

// A point is written when the brush colour's precedence is at least that of the code already
// there. The last two cases show that a pattern is judged by its own entry and not by the code it
// draws: at precedence 1 it replaces a 1 with a 0, which plain colour 0 could not do.
const PrecedenceCase PRECEDENCE_CASES[] = {
    {"colour 0 cannot erase colour 1 at load", {0, 1, 1, 1, 1, 1, 1, 1}, 0, 1, 1},
    {"colour 0 covers colour 0", {0, 1, 1, 1, 1, 1, 1, 1}, 0, 0, 0},
    {"colour 1 covers colour 3 of equal precedence", {0, 1, 1, 1, 1, 1, 1, 1}, 1, 3, 1},
    {"colour 2 covers colour 0", {0, 1, 1, 1, 1, 1, 1, 1}, 2, 0, 2},
    {"colour 0 raised to 1 erases colour 1", {1, 1, 1, 1, 1, 1, 1, 1}, 0, 1, 0},
    {"colour 1 below colour 2", {0, 1, 2, 3, 1, 1, 1, 1}, 1, 2, 2},
    {"colour 3 above colour 2", {0, 1, 2, 3, 1, 1, 1, 1}, 3, 2, 3},
    {"colour 2 over itself", {0, 1, 2, 3, 1, 1, 1, 1}, 2, 2, 2},
    {"colour 1 at 3 covers colour 3 at 0", {3, 3, 3, 0, 1, 1, 1, 1}, 1, 3, 1},
    {"colour 0 covers colour 3 of the same precedence 0", {0, 0, 0, 0, 0, 0, 0, 0}, 0, 3, 0},
    // At (2, 1) the load-time first pattern draws code 0 (row 1 + column 2 is odd).
    {"pattern 1 at precedence 0 cannot cover colour 1", {0, 1, 1, 1, 0, 1, 1, 1}, 4, 1, 1},
    {"pattern 1 at precedence 1 covers colour 1 with its own code", {0, 1, 1, 1, 1, 1, 1, 1}, 4, 1, 0},
};

void PrintTo(const PrecedenceCase& c, std::ostream* out) { *out << c.name; }

class APlot : public BrushTest, public ::testing::WithParamInterface<PrecedenceCase> {};

TEST_P(APlot, CoversOnlyColoursOfNoHigherPrecedence) {
    const PrecedenceCase& c = GetParam();
    fill_picture(0);
    set_code(2, 1, c.under);
    state().precedence = c.precedence;
    state().current_colour = c.colour;
    brush_at({2, 1});
    EXPECT_EQ(code_at(2, 1), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Precedences, APlot, ::testing::ValuesIn(PRECEDENCE_CASES), testing_support::NAMED_CASE);

TEST_F(BrushTest, EachPointOfTheSquareIsTestedOnItsOwn) {
    // Colour 2 ranks above the 1 and level with the 2, but below the 3 in the centre, so exactly
    // one of the nine points is refused and the others must not be affected by it.
    state().precedence = {0, 1, 2, 3, 1, 1, 1, 1};
    set_code(160, 100, 3);
    set_code(159, 99, 2);
    set_code(161, 101, 1);
    state().width = WIDTH_MEDIUM;
    state().current_colour = 2;
    brush_at({160, 100});
    EXPECT_EQ(points_of(3), (PointSet{{160, 100}}));
    PointSet square = rectangle(159, 99, 161, 101);
    square.erase({160, 100});
    EXPECT_EQ(points_of(2), square);
}

TEST_F(BrushTest, WithPrecedenceOffEveryPointIsWrittenAndNoRunFollows) {
    state().precedence_off = FLAG_ON;
    state().fill_direction = FILL_DOWN;

    // Colour 0 over colour 3 of the highest precedence.
    fill_picture(3);
    // With precedence on, colour 0 at 0 would be refused by colour 3 at 3.
    state().precedence = {0, 1, 1, 3, 1, 1, 1, 1};
    state().current_colour = 0;
    brush_at({50, 60});
    EXPECT_EQ(points_of(0), (PointSet{{50, 60}}));

    // Colour 1 on an empty picture, where a run would have gone down to the bottom.
    fill_picture(0);
    // The first stroke cannot prove that the run is missing, as colour 3 would have stopped it at
    // once. Here nothing stands in the way, so a run would reach row 199.
    state().precedence = {0, 1, 1, 1, 1, 1, 1, 1};
    state().current_colour = 1;
    brush_at({50, 60});
    EXPECT_EQ(points_of(1), (PointSet{{50, 60}}));
}

TEST_F(BrushTest, InversionTurnsEachCodeIntoThreeMinusItWhateverTheColourAndPrecedences) {
    // These precedences would forbid an ordinary plot of colour 1 over code 0, so that case passes
    // only if inversion ignores them.
    state().precedence = {3, 0, 0, 0, 0, 0, 0, 0};
    state().current_colour = 1;
    state().xor_plot = FLAG_ON;
    for (int code = 0; code < 4; ++code) {
        fill_picture(0);
        set_code(77, 33, code);
        // Columns 76 and 78 share a byte with column 77, so they show that only the two bits of
        // the plotted point are flipped.
        set_code(76, 33, 2);
        set_code(78, 33, 1);
        place(PEN_LIVE, {77, 33});
        plot_point(ctx(), PEN_LIVE);
        EXPECT_EQ(code_at(77, 33), 3 - code);
        EXPECT_EQ(code_at(76, 33), 2);
        EXPECT_EQ(code_at(78, 33), 1);
    }
}

// The cursor's shapes plot with all three flags: one point is inverted,
// whatever the width, the fill direction and the precedences.
TEST_F(BrushTest, TheShapeFlagsInvertExactlyOnePoint) {
    fill_picture(0);
    state().precedence = {3, 0, 0, 0, 0, 0, 0, 0};
    state().width = WIDTH_LARGE;
    state().fill_direction = FILL_RIGHT;
    state().current_colour = 1;
    state().xor_plot = state().single_point = state().precedence_off = FLAG_ON;
    brush_at({90, 90});
    EXPECT_EQ(points_of(3), (PointSet{{90, 90}}));
    // Together with the single point of code 3 this accounts for the whole picture, so no point
    // can have ended up with code 1 or 2.
    EXPECT_EQ(points_of(0).size(), 320u * 200u - 1u);
}

TEST_F(BrushTest, APlotReportsItsOwnColourAsTheOneUnderThePen) {
    state().precedence = {0, 1, 2, 1, 3, 1, 1, 1};
    set_code(5, 4, 3);
    state().current_colour = 4;
    place(PEN_LIVE, {5, 4});
    EXPECT_EQ(pen(PEN_LIVE).under_colour, 3);
    plot_point(ctx(), PEN_LIVE);
    // Under the pen the plot leaves the pattern's index 4 and its precedence 3, although the code
    // in the picture is 0. Reading the point back would have given colour 0 with precedence 0
    // instead.
    EXPECT_EQ(pen(PEN_LIVE).under_colour, 4) << "the colour index, not the code written";
    EXPECT_EQ(pen(PEN_LIVE).under_precedence, 3);
    EXPECT_EQ(code_at(5, 4), 0) << "the first pattern draws 0 where row + column is odd";
}

// --- fill runs ---

struct FillCase {
    const char* name;
    std::uint8_t direction;
    Point start;
    std::vector<std::pair<Point, int>> already;  // points coloured before the run
    std::array<std::uint8_t, 8> precedence;
    // Includes points that were already colour 1 before the stroke, such as the one that stops the
    // run.
    PointSet expected;  // the points of colour 1 afterwards
};

const std::array<std::uint8_t, 8> AT_LOAD{0, 1, 1, 1, 1, 1, 1, 1};

// A run is stricter than a plot: it stops at equal precedence, where a plot would still write.
// Colour 2 at (10, 50) therefore ends the run at row 49 while both colours stand at 1, but is run
// over down to row 199 once colour 1 is raised to 2. Starting on the bound, the run adds nothing
// to the plotted point.
const FillCase FILL_CASES[] = {
    {"down to the bottom", FILL_DOWN, {10, 10}, {}, AT_LOAD, rectangle(10, 10, 10, 199)},
    {"up to the top", FILL_UP, {10, 100}, {}, AT_LOAD, rectangle(10, 0, 10, 100)},
    {"right to the edge", FILL_RIGHT, {10, 10}, {}, AT_LOAD, rectangle(10, 10, 319, 10)},
    {"left to the edge", FILL_LEFT, {10, 10}, {}, AT_LOAD, rectangle(0, 10, 10, 10)},
    {"down to a point of equal precedence", FILL_DOWN, {10, 10}, {{{10, 50}, 2}}, AT_LOAD, rectangle(10, 10, 10, 49)},
    {"down to a point of higher precedence", FILL_DOWN, {10, 10}, {{{10, 50}, 2}}, {0, 1, 2, 1, 1, 1, 1, 1},
     rectangle(10, 10, 10, 49)},
    {"down over a point of lower precedence", FILL_DOWN, {10, 10}, {{{10, 50}, 2}}, {0, 2, 1, 1, 1, 1, 1, 1},
     rectangle(10, 10, 10, 199)},
    {"up to a point of higher precedence", FILL_UP, {10, 100}, {{{10, 20}, 3}}, {0, 1, 1, 2, 1, 1, 1, 1},
     rectangle(10, 21, 10, 100)},
    {"left to a point of higher precedence", FILL_LEFT, {10, 10}, {{{5, 10}, 3}}, {0, 1, 1, 2, 1, 1, 1, 1},
     rectangle(6, 10, 10, 10)},
    {"right into the current colour", FILL_RIGHT, {10, 10}, {{{11, 10}, 1}}, AT_LOAD, rectangle(10, 10, 11, 10)},
    {"right over colour 2 of lower precedence, stopped by colour 1", FILL_RIGHT, {10, 10},
     {{{12, 10}, 2}, {{20, 10}, 1}}, {0, 2, 1, 1, 1, 1, 1, 1}, rectangle(10, 10, 20, 10)},
    {"from a point on the bottom bound", FILL_DOWN, {10, 199}, {}, AT_LOAD, {{10, 199}}},
    {"from a point on the left bound", FILL_LEFT, {0, 7}, {}, AT_LOAD, {{0, 7}}},
    {"from a point on the top bound", FILL_UP, {300, 0}, {}, AT_LOAD, {{300, 0}}},
    {"from a point on the right bound", FILL_RIGHT, {319, 150}, {}, AT_LOAD, {{319, 150}}},
};

void PrintTo(const FillCase& c, std::ostream* out) { *out << c.name; }

class AFillRun : public BrushTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(AFillRun, GoesOnOverLowerPrecedenceUpToAPointOfEqualOrHigherPrecedenceOrTheBound) {
    const FillCase& c = GetParam();
    fill_picture(0);
    for (const auto& [p, code] : c.already) set_code(p.x, p.y, code);
    state().precedence = c.precedence;
    state().fill_direction = c.direction;
    state().current_colour = 1;
    brush_at(c.start);
    EXPECT_EQ(points_of(1), c.expected);
    EXPECT_EQ(where(PEN_LIVE), c.start) << "the run gives the pen back";
    for (const auto& [p, code] : c.already) {
        // A point inside the expected set was either run over or already colour 1, and the set
        // comparison covers it. Those outside must still hold their first code.
        if (c.expected.contains(p)) continue;
        EXPECT_EQ(code_at(p.x, p.y), code) << p;
    }
}

INSTANTIATE_TEST_SUITE_P(DirectionsAndPrecedences, AFillRun, ::testing::ValuesIn(FILL_CASES), testing_support::NAMED_CASE);

TEST_F(BrushTest, AFillRunStopsAtTheNarrowedBoundsOfTheWiderWidths) {
    const struct {
        std::uint8_t bounds_width;
        std::uint8_t direction;
        Point start;
        PointSet expected;
    } cases[] = {
        {WIDTH_MEDIUM, FILL_DOWN, {10, 10}, rectangle(10, 10, 10, 198)},
        {WIDTH_LARGE, FILL_DOWN, {10, 10}, rectangle(10, 10, 10, 197)},
        {WIDTH_MEDIUM, FILL_UP, {10, 100}, rectangle(10, 1, 10, 100)},
        {WIDTH_LARGE, FILL_RIGHT, {10, 10}, rectangle(10, 10, 317, 10)},
        {WIDTH_LARGE, FILL_LEFT, {10, 10}, rectangle(2, 10, 10, 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << int{c.bounds_width} << " direction " << int{c.direction});
        fill_picture(0);
        state().width = c.bounds_width;
        set_drawing_bounds(ctx());
        // The bounds stay as computed for the wider width while the brush goes back to one point,
        // so the run draws a single line. For the large width that line ends at row 197 or column
        // 317, two points short of the edge.
        state().width = WIDTH_SMALL;
        state().fill_direction = c.direction;
        state().current_colour = 1;
        brush_at(c.start);
        EXPECT_EQ(points_of(1), c.expected);
    }
}

TEST_F(BrushTest, EveryPointOfTheSquareDragsItsOwnRun) {
    // A dot of width Large with Fill Down: the square and its columns to the bottom.
    state().width = WIDTH_LARGE;
    state().fill_direction = FILL_DOWN;
    state().current_colour = 1;
    brush_at({50, 50});
    // The runs of the top row already fill all five columns from row 48 to 199. The lower rows are
    // then written over their own colour, and their runs stop at once on equal precedence.
    EXPECT_EQ(points_of(1), rectangle(48, 48, 52, 199));
}

TEST_F(BrushTest, TheRunsOfASquareStopAtWhatIsAlreadyThere) {
    // Colour 3 of higher precedence two rows below the middle of the square.
    state().precedence = {0, 1, 1, 2, 1, 1, 1, 1};
    set_code(160, 110, 3);
    state().width = WIDTH_MEDIUM;
    state().fill_direction = FILL_DOWN;
    state().current_colour = 1;
    brush_at({160, 100});
    // The obstacle at row 110 has precedence 2 against 1, so only column 160 ends early, at row
    // 109. The columns on either side go on to the bottom, which shows that each run is stopped on
    // its own.
    EXPECT_EQ(points_of(1), united({rectangle(159, 99, 159, 199), rectangle(160, 99, 160, 109), rectangle(161, 99, 161, 199)}));
    EXPECT_EQ(points_of(3), (PointSet{{160, 110}}));
}

TEST_F(BrushTest, APatternRunWritesThePatternsCodesAndTestsTheCodesItMeets) {
    // The load-time first pattern: 3 where row + column is even, else 0.
    state().current_colour = 4;
    state().fill_direction = FILL_RIGHT;
    // This point already has the code that the pattern would draw there, so it is the empty row
    // beyond it that proves the run stopped: a run going on would have left 3s at the even columns
    // from 102.
    set_code(100, 0, 3);
    brush_at({0, 0});
    for (int x = 0; x < 100; ++x) EXPECT_EQ(code_at(x, 0), x % 2 == 0 ? 3 : 0) << x;
    EXPECT_EQ(code_at(100, 0), 3);
    for (int x = 101; x < 320; ++x) ASSERT_EQ(code_at(x, 0), 0) << x;

    // A point where the pattern drew 0 is still below the pattern's
    // precedence: the brush writes it again, and the run goes on down the
    // column over the empty points until the colour 2 stops it.
    state().fill_direction = FILL_DOWN;
    set_code(1, 5, 2);
    brush_at({1, 0});
    for (int y = 0; y < 5; ++y) EXPECT_EQ(code_at(1, y), (1 + y) % 2 == 0 ? 3 : 0) << y;
    EXPECT_EQ(code_at(1, 5), 2);
}

// --- the drawing bounds ---

TEST_F(BrushTest, TheBoundsLieWidthPointsInFromEveryEdge) {
    const struct {
        std::uint8_t width;
        int x_min, x_max, y_min, y_max;
    } cases[] = {{WIDTH_SMALL, 0, 319, 0, 199}, {WIDTH_MEDIUM, 1, 318, 1, 198}, {WIDTH_LARGE, 2, 317, 2, 197}};
    for (const auto& c : cases) {
        // Start values that are wrong for every width, so that a bound the call failed to set
        // would show.
        state().x_min = 77;
        state().x_max = 78;
        state().y_min = 79;
        state().y_max = 80;
        state().width = c.width;
        set_drawing_bounds(ctx());
        EXPECT_EQ(state().x_min, c.x_min) << int{c.width};
        EXPECT_EQ(state().x_max, c.x_max) << int{c.width};
        EXPECT_EQ(state().y_min, c.y_min) << int{c.width};
        EXPECT_EQ(state().y_max, c.y_max) << int{c.width};
        EXPECT_EQ(state().width, c.width);
    }
}

TEST_F(BrushTest, NothingIsWrittenOutsideTheBoundsOfTheWidth) {
    for (std::uint8_t width : {WIDTH_MEDIUM, WIDTH_LARGE}) {
        fill_picture(0);
        state().width = width;
        set_drawing_bounds(ctx());
        state().current_colour = 1;
        // The width's own value is the inset, so these are the four corners of the permitted area.
        // There the square reaches past two bounds at once and has to be pushed inward in both
        // directions.
        for (const Point corner : {Point{width, width}, Point{319 - width, width}, Point{width, 199 - width},
                                   Point{319 - width, 199 - width}})
            brush_at(corner);
        for (const Point& p : points_of(1)) {
            EXPECT_GE(p.x, width) << p;
            EXPECT_LE(p.x, 319 - width) << p;
            EXPECT_GE(p.y, width) << p;
            EXPECT_LE(p.y, 199 - width) << p;
        }
    }
}

}  // namespace
