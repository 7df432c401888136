/*
 * Checks, point by point, what lines, boxes and circles leave in the 320 by 200 picture. A drawing
 * test places its points in the pens, runs the drawing call, then collects the points holding a
 * colour and looks at where the live pen ended. Expected points come from written-out lists or
 * from small models of the same arithmetic, where the circle model joins its points with the line
 * model. Tests that draw by inversion add what a set of coloured points cannot show, since a point
 * brushed twice returns to its old colour. Loops that draw refill the picture before a case,
 * because earlier drawing stays in it.
 */
#include "raster/figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "raster/brush.h"
#include "support/raster_fixture.h"

namespace {

using namespace chroma;
using raster_test::odd_counts;
using raster_test::Point;
using raster_test::PointSet;
using raster_test::rectangle;
using raster_test::united;

class FigureTest : public raster_test::RasterTest {
protected:
    // The two confirmed points of a figure: pen 2 the first, pen 1 the second.
    void confirm(Point first, Point second) {
        // The order matters: directions run from pen 2 to pen 1, so swapping the two points
        // reverses the walk and can change which points are brushed.
        place(PEN_PREVIOUS, first);
        place(PEN_NEWEST, second);
    }
    // Needs no measure_span first, unlike a box: the two confirmed points are all that draw_line
    // is given.
    void line(Point from, Point to) {
        confirm(from, to);
        draw_line(ctx());
    }
    // measure_span has to come first, as it sets the spans and moves the live pen to the top-left
    // corner, where the outline starts.
    void box(Point first, Point second) {
        confirm(first, second);
        measure_span(ctx());
        draw_box_outline(ctx());
    }
};

// Drops order and repeats, so a comparison through this set says nothing about points brushed
// twice.
PointSet as_set(const std::vector<Point>& points) { return {points.begin(), points.end()}; }

// Every point of the brush square of the width around each of the points.
PointSet widened(const PointSet& points, int width) {
    // Does no clipping, so it suits only shapes at least `width` points inside the picture. At a
    // bound the brush square is pushed inwards, which this does not model.
    PointSet all;
    for (const Point& p : points) {
        const PointSet square = rectangle(p.x - width, p.y - width, p.x + width, p.y + width);
        all.insert(square.begin(), square.end());
    }
    return all;
}

// The points a line brushes from one end to the other, in order, worked out
// afresh for the figures built of lines: the larger span scaled until bit 15
// is set, accumulators from 0x8000, a step on every carry out of 16 bits.
std::vector<Point> walk_line(Point from, Point to) {
    const int span_x = std::abs(to.x - from.x);
    const int span_y = std::abs(to.y - from.y);
    // Two zero spans must leave here: doubling zero would never reach 0x8000 and the scaling loop
    // below would not end.
    if (span_x + span_y == 0) return {from};
    const int dir_x = to.x >= from.x ? 1 : -1;
    const int dir_y = to.y >= from.y ? 1 : -1;
    std::uint32_t inc_x = static_cast<std::uint32_t>(span_x);
    std::uint32_t inc_y = static_cast<std::uint32_t>(span_y);
    // Doubling both keeps their ratio. The larger increment ends between 0x8000 and 0xFFFF, so its
    // axis steps at least every second pass and a point is brushed at most twice in a row. Spans 5
    // and 2 become 40960 and 16384.
    while (std::max(inc_x, inc_y) < 0x8000) {
        inc_x *= 2;
        inc_y *= 2;
    }
    // Starting at half a step rounds to the nearest point. It also means that when the larger
    // span's count runs out the smaller one's has run out too, so neither goes below zero.
    std::uint32_t acc_x = 0x8000, acc_y = 0x8000;
    int left_x = span_x, left_y = span_y;
    std::vector<Point> visited;
    Point at = from;
    while (true) {
        // Recorded before stepping, so the start is included, and a pass without any carry records
        // the same point again. From (0,0) to (5,2) the fourth step gives (3,1), the next pass
        // carries on neither axis, and (3,1) appears twice.
        visited.push_back(at);
        acc_x += inc_x;
        if (acc_x >= 0x10000) {
            acc_x -= 0x10000;
            at.x += dir_x;
            --left_x;
        }
        acc_y += inc_y;
        if (acc_y >= 0x10000) {
            acc_y -= 0x10000;
            at.y += dir_y;
            --left_y;
        }
        if (left_x == 0 && left_y == 0) break;
    }
    // The loop breaks before recording the point it has just reached, so the end is added here,
    // once.
    visited.push_back(at);
    return visited;
}

// --- measure_span ---

TEST_F(FigureTest, TheSpanOfTwoPointsIsTheirDistanceAndDirectionWithTheLivePenOnTheTopLeftCorner) {
    // The cases take the corners in differing orders and include equal coordinates, which count as
    // direction +1. The corner takes the smaller x and the smaller y separately, so it need not be
    // either confirmed point: (40,20) and (10,35) give (10,20).
    const struct {
        Point first, second;
        int span_x, span_y, dir_x, dir_y;
        Point corner;
    } cases[] = {
        {{5, 20}, {10, 50}, 5, 30, +1, +1, {5, 20}},    {{10, 50}, {5, 20}, 5, 30, -1, -1, {5, 20}},
        {{40, 20}, {10, 35}, 30, 15, -1, +1, {10, 20}}, {{10, 35}, {40, 20}, 30, 15, +1, -1, {10, 20}},
        {{10, 20}, {10, 60}, 0, 40, +1, +1, {10, 20}},  {{7, 7}, {7, 7}, 0, 0, +1, +1, {7, 7}},
        {{319, 0}, {0, 199}, 319, 199, -1, +1, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
        // Parked on a point that is no case's corner, so the coordinates must visibly change while
        // byte_offset keeps the value belonging to (200,150).
        place(PEN_LIVE, {200, 150});
        const std::uint16_t offset_before = pen(PEN_LIVE).byte_offset;
        confirm(c.first, c.second);
        measure_span(ctx());
        EXPECT_EQ(state().span_x, c.span_x);
        EXPECT_EQ(state().span_y, c.span_y);
        EXPECT_EQ(state().dir_x, c.dir_x);
        EXPECT_EQ(state().dir_y, c.dir_y);
        EXPECT_EQ(where(PEN_LIVE), c.corner);
        EXPECT_EQ(pen(PEN_LIVE).byte_offset, offset_before) << "the live pen is not located";
    }
}

// --- lines ---

struct LineCase {
    Point from, to;
    std::vector<Point> brushed;  // in order, repeats included
};

// Worked by hand from the 16-bit walk: the larger span scaled until bit 15 is
// set, both accumulators starting at 0x8000, a step on every carry.
const LineCase LINE_CASES[] = {
    {{0, 0}, {5, 2}, {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {3, 1}, {3, 1}, {4, 2}, {4, 2}, {5, 2}}},
    {{5, 2}, {0, 0}, {{5, 2}, {4, 2}, {4, 1}, {3, 1}, {2, 1}, {2, 1}, {1, 0}, {1, 0}, {0, 0}}},
    {{0, 0}, {2, 1}, {{0, 0}, {1, 0}, {1, 1}, {2, 1}}},
    {{2, 1}, {0, 0}, {{2, 1}, {1, 1}, {1, 0}, {0, 0}}},
    {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}, {2, 2}, {3, 3}}},
    {{10, 10}, {10, 14}, {{10, 10}, {10, 11}, {10, 11}, {10, 12}, {10, 12}, {10, 13}, {10, 13}, {10, 14}}},
    {{10, 14}, {10, 10}, {{10, 14}, {10, 13}, {10, 13}, {10, 12}, {10, 12}, {10, 11}, {10, 11}, {10, 10}}},
    // steep: spans 2 and 7
    {{20, 30}, {22, 37}, {{20, 30}, {20, 31}, {21, 32}, {21, 33}, {21, 34}, {21, 34}, {22, 35}, {22, 36}, {22, 37}}},
    {{22, 37}, {20, 30}, {{22, 37}, {22, 36}, {21, 35}, {21, 34}, {21, 33}, {21, 33}, {20, 32}, {20, 31}, {20, 30}}},
    // shallow, rising: spans 7 and 2
    {{50, 60}, {57, 58}, {{50, 60}, {51, 60}, {52, 59}, {53, 59}, {54, 59}, {54, 59}, {55, 58}, {56, 58}, {57, 58}}},
    {{57, 58}, {50, 60}, {{57, 58}, {56, 58}, {55, 59}, {54, 59}, {53, 59}, {53, 59}, {52, 60}, {51, 60}, {50, 60}}},
    {{7, 9}, {7, 9}, {{7, 9}}},
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages instead of
// dumping the raw bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.from << " to " << c.to; }

// A line's name: From0x0To5x2.
std::string name_of(const ::testing::TestParamInfo<LineCase>& test) {
    // GoogleTest accepts only letters, digits and underscores here and requires unique names, so a
    // case with a negative coordinate or a repeated pair of ends would be refused.
    const LineCase& c = test.param;
    return "From" + std::to_string(c.from.x) + "x" + std::to_string(c.from.y) + "To" + std::to_string(c.to.x) + "x" +
           std::to_string(c.to.y);
}

// A row added to LINE_CASES runs through both parameterised tests below, so its list needs the
// right repeats as well as the right points.
class ALine : public FigureTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ALine, BrushesExactlyThePointsOfItsWalk) {
    const LineCase& c = GetParam();
    fill_picture(0);
    state().current_colour = 1;
    line(c.from, c.to);
    EXPECT_EQ(points_of(1), as_set(c.brushed));
    EXPECT_EQ(where(PEN_LIVE), c.to);
    // Compares the whole pen record, so fields derived from the position must have kept up with
    // the steps, not just x and y.
    EXPECT_EQ(pen(PEN_LIVE), relocated(PEN_LIVE));
}

// Drawn by inversion, a point brushed twice in a row comes back: what stays
// inverted shows the repeats of the walk.
TEST_P(ALine, DrawnByInversionShowsThePointsItBrushesTwice) {
    // For (0,0) to (5,2), the points (3,1) and (4,2) are brushed twice and drop out, leaving five
    // of the seven distinct points. Colour 0 inverts to 3, hence the colour looked for.
    const LineCase& c = GetParam();
    fill_picture(0);
    state().xor_plot = state().precedence_off = FLAG_ON;
    line(c.from, c.to);
    EXPECT_EQ(points_of(3), odd_counts(c.brushed));
}

INSTANTIATE_TEST_SUITE_P(Walks, ALine, ::testing::ValuesIn(LINE_CASES), name_of);

TEST_F(FigureTest, TheTwoDirectionsOfALineDiffer) {
    // Half steps are rounded along the direction of travel, so these pairs differ: (0,0) to (5,2)
    // passes (1,1), while the way back passes (4,1) instead. A pair such as (0,0) and (2,1) covers
    // the same points both ways and would not do here.
    const struct {
        Point a, b;
    } pairs[] = {{{0, 0}, {5, 2}}, {{20, 30}, {22, 37}}, {{50, 60}, {57, 58}}};
    for (const auto& p : pairs) {
        fill_picture(0);
        state().current_colour = 1;
        line(p.a, p.b);
        const PointSet forward = points_of(1);
        fill_picture(0);
        line(p.b, p.a);
        EXPECT_NE(points_of(1), forward) << p.a << " and " << p.b;
    }
}

TEST_F(FigureTest, LongLinesReachTheirEndWithoutOvershooting) {
    PointSet diagonal;
    for (int i = 0; i < 200; ++i) diagonal.insert({319 - i, 199 - i});
    // For spans 1 and 199 the increments are 256 and 50944. The accumulator across carries on pass
    // 128, the same pass that brings the row to 100, so the walk goes from (100,99) straight to
    // (101,100).
    const struct {
        Point from, to;
        PointSet expected;
    } cases[] = {
        {{0, 0}, {319, 0}, rectangle(0, 0, 319, 0)},
        {{319, 199}, {120, 0}, diagonal},
        // span 1 across 199 rows: the one step across falls in the middle
        {{100, 0}, {101, 199}, united({rectangle(100, 0, 100, 99), rectangle(101, 100, 101, 199)})},
        {{101, 199}, {100, 0}, united({rectangle(100, 0, 100, 99), rectangle(101, 100, 101, 199)})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        fill_picture(0);
        state().current_colour = 2;
        line(c.from, c.to);
        EXPECT_EQ(points_of(2), c.expected);
        EXPECT_EQ(where(PEN_LIVE), c.to);
    }
}

TEST_F(FigureTest, TheBrushWidthAndFillApplyAtEveryPointOfALine) {
    state().current_colour = 1;
    state().width = WIDTH_MEDIUM;
    line({10, 10}, {20, 10});
    EXPECT_EQ(points_of(1), rectangle(9, 9, 21, 11));

    // Along the top edge the squares are pushed down into the picture.
    fill_picture(0);
    line({5, 0}, {15, 0});
    EXPECT_EQ(points_of(1), rectangle(4, 0, 16, 2));

    fill_picture(0);
    state().width = WIDTH_SMALL;
    state().fill_direction = FILL_DOWN;
    line({10, 100}, {100, 100});
    EXPECT_EQ(points_of(1), rectangle(10, 100, 100, 199));
}

TEST_F(FigureTest, TheWalkCountsRefusedStepsAndStopsAtTheBound) {
    state().current_colour = 3;
    // The spans are set by hand because two points on the picture could not aim past its bound:
    // 316 plus 6 is 322. If refused steps were not counted, three steps across would stay
    // outstanding and the walk would not end.
    place(PEN_LIVE, {316, 10});
    state().span_x = 6;
    state().span_y = 2;
    state().dir_x = +1;
    state().dir_y = -1;
    trace_line(ctx());
    // Three of the six steps right are refused at x 319; the walk goes on up the edge.
    EXPECT_EQ(points_of(3), (PointSet{{316, 10}, {317, 10}, {318, 9}, {319, 9}, {319, 8}}));
    EXPECT_EQ(where(PEN_LIVE), (Point{319, 8}));
    EXPECT_EQ(state().span_x, 6) << "the walk counts on copies of the spans";
    EXPECT_EQ(state().span_y, 2);
}

// The spans cannot be scaled up when both are zero, so this case has to finish without the usual
// loop.
TEST_F(FigureTest, AWalkWithNoSpanBrushesTheOnePoint) {
    state().current_colour = 2;
    place(PEN_LIVE, {33, 44});
    state().span_x = 0;
    state().span_y = 0;
    state().dir_x = +1;
    state().dir_y = +1;
    trace_line(ctx());
    EXPECT_EQ(points_of(2), (PointSet{{33, 44}}));
    EXPECT_EQ(where(PEN_LIVE), (Point{33, 44}));
}

// --- boxes ---

PointSet outline(int x0, int y0, int x1, int y1) {
    return united({rectangle(x0, y0, x1, y0), rectangle(x0, y1, x1, y1), rectangle(x0, y0, x0, y1),
                   rectangle(x1, y0, x1, y1)});
}

TEST_F(FigureTest, ABoxIsItsFourEdgesFromAnyPairOfCorners) {
    const struct {
        Point first, second;
    } corners[] = {{{10, 20}, {40, 35}}, {{40, 35}, {10, 20}}, {{40, 20}, {10, 35}}, {{10, 35}, {40, 20}}};
    for (const auto& c : corners) {
        SCOPED_TRACE(testing::Message() << c.first << " and " << c.second);
        fill_picture(0);
        // A second colour inside the box makes any stray point show, which an empty interior would
        // not tell apart from an erasing one.
        paint(rectangle(11, 21, 39, 34), 2);
        state().current_colour = 1;
        box(c.first, c.second);
        EXPECT_EQ(points_of(1), outline(10, 20, 40, 35));
        EXPECT_EQ(points_of(2), rectangle(11, 21, 39, 34)) << "nothing inside changes";
        EXPECT_EQ(where(PEN_LIVE), (Point{10, 20}));
        EXPECT_EQ(pen(PEN_LIVE), relocated(PEN_LIVE));
    }
}

// With spans of 1 the edges have no points between their corners, so the outline is a solid 2 by 2
// square.
TEST_F(FigureTest, TheSmallestBoxIsFourPoints) {
    state().current_colour = 3;
    box({11, 11}, {10, 10});
    EXPECT_EQ(points_of(3), rectangle(10, 10, 11, 11));
}

TEST_F(FigureTest, AWideBrushThickensTheBoxOnBothSidesOfEachEdge) {
    paint(rectangle(11, 21, 39, 34), 2);
    state().current_colour = 1;
    state().width = WIDTH_MEDIUM;
    box({10, 20}, {40, 35});
    EXPECT_EQ(points_of(1), widened(outline(10, 20, 40, 35), 1));
    // The left edge at x 10 now covers 9 to 11 and the right one at 40 covers 39 to 41, so the
    // painted inside shrinks from 11..39 to 12..38, and likewise in the rows.
    EXPECT_EQ(points_of(2), rectangle(12, 22, 38, 33));
}

TEST_F(FigureTest, ABoxAlongTheEdgesOfThePictureStaysOnIt) {
    state().current_colour = 1;
    box({0, 0}, {319, 199});
    EXPECT_EQ(points_of(1), outline(0, 0, 319, 199));
}

// The four edges are walked one after the other, each from where the last
// ended, clockwise from the top-left corner: every corner is brushed at the
// end of one edge and again at the start of the next.
TEST_F(FigureTest, ABoxDrawnByInversionShowsEachEdgesWalk) {
    state().xor_plot = state().precedence_off = FLAG_ON;
    box({40, 35}, {10, 20});
    // All four walks go into one list so that parity is counted across edges. A walk brushes its
    // own ends once, which makes two for a corner shared by two edges.
    std::vector<Point> brushed;
    for (const auto& [from, to] : {std::pair{Point{10, 20}, Point{40, 20}}, std::pair{Point{40, 20}, Point{40, 35}},
                                   std::pair{Point{40, 35}, Point{10, 35}}, std::pair{Point{10, 35}, Point{10, 20}}}) {
        const std::vector<Point> edge = walk_line(from, to);
        brushed.insert(brushed.end(), edge.begin(), edge.end());
    }
    const PointSet inverted = points_of(3);
    EXPECT_EQ(inverted, odd_counts(brushed));
    for (const Point corner : {Point{10, 20}, Point{40, 20}, Point{40, 35}, Point{10, 35}})
        EXPECT_FALSE(inverted.contains(corner)) << corner << " is brushed twice";
}

// --- circles ---

struct CircleWalk {
    // Stays false for radius zero, in which case `last` means nothing.
    bool drawn = false;
    PointSet points;
    Point last;  // the last point joined
};

// The circle's walk in y units: X and Y in 8.8 fixed point, rotated by
// x += y / 2^s, y -= x / 2^s (with the new x), mapped back to the picture by
// 4/3 across; each new point on the picture joined to the last by a line, the
// points beyond the right or bottom bound (or above or left of the picture)
// left out, with a fresh start after them.
CircleWalk walk_circle(Point centre, Point through) {
    constexpr int X_MAX = 319, Y_MAX = 199;
    CircleWalk walk;
    // Columns count as three quarters of a row. This radius sets only the step size and the number
    // of changes allowed; the size drawn follows from the starting point. From (160,100) through
    // (200,140) the radius is 40, yet the offsets 30 and 40 lie 50 from the centre, so rows 50 to
    // 150 are reached.
    const int radius = std::max(3 * std::abs(through.x - centre.x) / 4, std::abs(through.y - centre.y));
    if (radius == 0) return walk;
    walk.drawn = true;
    // One turn changes each coordinate about 4r times, so for a start straight above, below or
    // beside the centre the total of 16r allows about two turns. Only the sum is tested, so one
    // count may go negative.
    int x_changes = 8 * radius, y_changes = 8 * radius;
    int shift = 0;
    while ((1 << shift) <= radius) ++shift;
    // The division drops the fraction before scaling: 10 columns give 7, not 7.5, and map back to
    // 9. The walk can therefore start beside the through point.
    int fx = 256 * (3 * (through.x - centre.x) / 4);
    int fy = 256 * (through.y - centre.y);
    int pen_x = through.x, pen_y = through.y;
    Point last = through;
    bool moved = false, gap = false;
    do {
        fx += fy >> shift;
        fy -= fx >> shift;
        // The shift rounds down while the division by 3 rounds towards zero, so the shape is
        // slightly lopsided: with radius 1 it spans columns 98 to 101 about 100.
        const int sx = centre.x + 4 * (fx >> 8) / 3;
        const int sy = centre.y + (fy >> 8);
        if (sx != pen_x) {
            pen_x = sx;
            --x_changes;
            moved = true;
        }
        // Rows are compared by their low byte, so row -1 counts as 255. Position and counts are
        // updated for points off the picture too, otherwise a clipped circle would not use up its
        // changes.
        if ((sy & 0xFF) != pen_y) {
            pen_y = sy & 0xFF;
            --y_changes;
            moved = true;
        }
        if (moved) {
            // Masking to 16 bits turns a negative coordinate into a large one, -1 into 65535, so
            // one comparison covers both sides.
            if ((sx & 0xFFFF) > X_MAX || (sy & 0xFFFF) > Y_MAX) {
                gap = true;
            } else {
                const Point now{sx, sy};
                // After a gap the line runs from the point to itself, which is a single point, so
                // no chord is drawn across the part left out.
                for (const Point& p : walk_line(gap ? now : last, now)) walk.points.insert(p);
                last = now;
                moved = gap = false;
            }
        }
    } while (x_changes + y_changes > 0);
    walk.last = last;
    return walk;
}

struct Extent {
    int x0, x1, y0, y1;
    bool operator==(const Extent&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Extent& e) {
    return out << "x " << e.x0 << ".." << e.x1 << ", y " << e.y0 << ".." << e.y1;
}

Extent extent_of(const PointSet& points) {
    // Starting values lie outside the picture, so an empty set yields a reversed extent that
    // matches no expected one.
    Extent e{1000, -1000, 1000, -1000};
    for (const Point& p : points) {
        e.x0 = std::min(e.x0, p.x);
        e.x1 = std::max(e.x1, p.x);
        e.y0 = std::min(e.y0, p.y);
        e.y1 = std::max(e.y1, p.y);
    }
    return e;
}

// The extent is written out rather than computed, so a mistake shared by the drawing and
// walk_circle can still be caught.
struct CircleCase {
    Point centre, through;
    Extent extent;
};

const CircleCase CIRCLE_CASES[] = {
    {{160, 100}, {160, 110}, {147, 173, 90, 110}},  // r = 10, s = 4
    {{160, 100}, {170, 100}, {151, 170, 93, 107}},  // r = floor(30 / 4) = 7
    {{160, 100}, {200, 140}, {94, 226, 50, 150}},   // r = 40, through a point 50 rows below
    {{100, 100}, {100, 101}, {98, 101, 98, 101}},   // r = 1, s = 1
    {{160, 20}, {160, 170}, {0, 318, 109, 170}},    // r = 150, the part above the picture left out
    {{0, 0}, {40, 0}, {0, 40, 0, 29}},               // r = 30, a quarter; the walk ends above the picture
};

TEST_F(FigureTest, ACircleCoversThePointsOfItsWalkWithinItsExtent) {
    for (const CircleCase& c : CIRCLE_CASES) {
        SCOPED_TRACE(testing::Message() << "about " << c.centre << " through " << c.through);
        fill_picture(0);
        state().current_colour = 1;
        confirm(c.centre, c.through);
        const int bells = program.host().bells;
        EXPECT_TRUE(draw_circle(ctx()));
        const CircleWalk walk = walk_circle(c.centre, c.through);
        const PointSet drawn = points_of(1);
        EXPECT_EQ(extent_of(drawn), c.extent);
        EXPECT_EQ(drawn, walk.points);
        EXPECT_EQ(where(PEN_CENTRE), c.centre);
        EXPECT_EQ(where(PEN_LIVE), walk.last) << "the live pen stands on the last point drawn";
        EXPECT_EQ(pen(PEN_LIVE), relocated(PEN_LIVE));
        EXPECT_EQ(program.host().bells, bells);
    }
}

TEST_F(FigureTest, TheSmallestRingIsTenPoints) {
    state().current_colour = 2;
    confirm({100, 100}, {100, 101});
    EXPECT_TRUE(draw_circle(ctx()));
    // Listed in walk order: the through point, then (100,100), (101,99), (100,99), (100,98) and on
    // round. The ring passes through its own centre because offsets below one unit round down to
    // zero.
    EXPECT_EQ(points_of(2), (PointSet{{100, 101}, {100, 100}, {101, 99}, {100, 99}, {100, 98}, {99, 99}, {98, 100},
                                      {99, 100}, {99, 101}, {101, 100}}));
}

TEST_F(FigureTest, ACircleReachesItsThroughPointOnlyWhereTheWalkGoesThere) {
    state().current_colour = 1;
    confirm({160, 100}, {170, 100});
    draw_circle(ctx());
    // The walk's first point is (169,99), and the line joining it to the through point is what
    // colours (170,100).
    EXPECT_EQ(code_at(170, 100), 1) << "joined to the first point of the walk";
}

TEST_F(FigureTest, TheClippedCircleLeavesOutWhatLiesAboveThePicture) {
    state().current_colour = 1;
    confirm({160, 20}, {160, 170});
    draw_circle(ctx());
    // Column 0 is 160 columns, or 120 units, from the centre, and a radius of 150 puts the circle
    // about 90 rows below it there. Higher up, the arcs lie beyond the left and right sides, so
    // rows 0 to 108 stay empty.
    for (int y = 0; y < 109; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_EQ(code_at(x, y), 0) << Point{x, y};
    EXPECT_EQ(code_at(160, 170), 1);
}

TEST_F(FigureTest, TheBrushWidthAppliesAlongTheCircle) {
    state().current_colour = 3;
    state().width = WIDTH_MEDIUM;
    confirm({160, 100}, {160, 110});
    draw_circle(ctx());
    EXPECT_EQ(points_of(3), widened(walk_circle({160, 100}, {160, 110}).points, 1));
}

TEST_F(FigureTest, ACircleOfRadiusZeroBeepsAndDrawsNothing) {
    const struct {
        // One column to either side still gives radius zero, as 3 * 1 / 4 is 0, whereas one row
        // away gives radius 1 and a ring.
        Point centre, through;
    } cases[] = {{{100, 100}, {100, 100}}, {{100, 100}, {101, 100}}, {{100, 100}, {99, 100}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "about " << c.centre << " through " << c.through);
        fill_picture(0);
        state().current_colour = 1;
        confirm(c.centre, c.through);
        const int bells = program.host().bells;
        EXPECT_FALSE(draw_circle(ctx()));
        EXPECT_EQ(program.host().bells, bells + 1);
        EXPECT_TRUE(points_of(1).empty());
    }
}

}  // namespace
