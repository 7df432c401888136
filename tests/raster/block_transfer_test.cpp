/*
 * Checks copying and clearing of rectangular blocks in a picture of 320 by 200 points with four
 * colour codes. The tests write small grids of codes straight into the picture, set the block's
 * spans, stand one pen on the source corner and another on the destination corner, and compare
 * what can be read back afterwards. Spans, precedences and flags live in the shared state, so they
 * have to be set before the transfer or clear that uses them. The overlap table pins down the
 * order in which points are read and written, which matters as soon as the two blocks share
 * points.
 */
#include "raster/block_transfer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

#include "support/case_name.h"
#include "support/raster_fixture.h"

namespace {

using namespace chroma;
using raster_test::Point;
using raster_test::PointCodes;
using raster_test::PointSet;
using raster_test::rectangle;

using Grid = std::vector<std::vector<int>>;  // rows from the top, each from the left

class BlockTest : public raster_test::RasterTest {
protected:
    // A span is the distance from the first column or row to the last, so the 4 by 3 SOURCE gives
    // 3 and 2. The grid needs at least one row and one column: front() is undefined on an empty
    // vector, and a size of 0 would wrap to a span of 65535.
    void set_block_size(const Grid& g) {
        state().span_x = static_cast<std::uint16_t>(g.front().size() - 1);
        state().span_y = static_cast<std::uint16_t>(g.size() - 1);
    }
    void put(Point corner, const Grid& g) {
        for (std::size_t r = 0; r < g.size(); ++r)
            for (std::size_t c = 0; c < g[r].size(); ++c)
                set_code(corner.x + static_cast<int>(c), corner.y + static_cast<int>(r), g[r][c]);
    }
    Grid read(Point corner, int columns, int rows) {
        Grid g(static_cast<std::size_t>(rows), std::vector<int>(static_cast<std::size_t>(columns)));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                g[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = code_at(corner.x + c, corner.y + r);
        return g;
    }
    // Both points are top-left corners, whatever the orientation. The spans and precedences must
    // already be in the state.
    void transfer(Point source, Point destination, BlockOrientation orientation) {
        place(PEN_PREVIOUS, source);
        place(PEN_LIVE, destination);
        transfer_block(ctx(), PEN_PREVIOUS, PEN_LIVE, orientation);
    }
    // The pen stands on the point, with the address of that point.
    void expect_at(PenSlot slot, Point p) {
        EXPECT_EQ(where(slot), p);
        // Even rows start at offset 0 and odd rows at 0x2000, with 80 bytes to a row and four
        // points to a byte. For (104, 53) this gives 8192 + 80 * 26 + 26 = 10298, pixel index 0
        // and mask 0xC0.
        EXPECT_EQ(pen(slot).byte_offset, (p.y % 2) * 0x2000 + 80 * (p.y / 2) + p.x / 4);
        EXPECT_EQ(pen(slot).pixel_index, p.x % 4);
        EXPECT_EQ(pen(slot).pixel_mask, 0xC0 >> (2 * (p.x % 4)));
    }
    // The points that changed outside the rectangle.
    PointSet changed_outside(const PointCodes& changes, int x0, int y0, int x1, int y1) {
        PointSet outside;
        for (const auto& [p, code] : changes)
            if (p.x < x0 || p.x > x1 || p.y < y0 || p.y > y1) outside.insert(p);
        return outside;
    }
};

// Four columns and three rows of every code.
const Grid SOURCE{{1, 2, 3, 0}, {2, 3, 0, 1}, {3, 0, 1, 2}};
// Both blocks start in a column that is 1 modulo 4, so a row of four points straddles two bytes.
// The source starts on an even row and the destination on an odd one, so the two also begin in
// different halves of the picture memory.
const Point SOURCE_AT{21, 30};
const Point DESTINATION_AT{101, 51};

TEST_F(BlockTest, EachOrientationPutsTheSourcesPointsInItsOwnOrder) {
    const struct {
        const char* name;
        BlockOrientation orientation;
        Grid expected;
    } cases[] = {
        {"upright", BlockOrientation::upright, SOURCE},
        {"upended", BlockOrientation::upended, {{3, 0, 1, 2}, {2, 3, 0, 1}, {1, 2, 3, 0}}},
        {"mirrored", BlockOrientation::mirrored, {{0, 3, 2, 1}, {1, 0, 3, 2}, {2, 1, 0, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill_picture(0);
        put(SOURCE_AT, SOURCE);
        // Something in every destination point, so that each write shows.
        put(DESTINATION_AT, {{3, 3, 2, 1}, {2, 1, 2, 3}, {1, 1, 3, 2}});
        state().precedence = {0, 0, 0, 0, 0, 0, 0, 0};  // every point may cover every other
        set_block_size(SOURCE);
        const auto before = codes();
        transfer(SOURCE_AT, DESTINATION_AT, c.orientation);
        EXPECT_EQ(read(DESTINATION_AT, 4, 3), c.expected);
        EXPECT_EQ(read(SOURCE_AT, 4, 3), SOURCE);
        EXPECT_TRUE(changed_outside(changes_since(before), 101, 51, 104, 53).empty());
        expect_at(PEN_LIVE, {104, 53});  // the destination's bottom-right corner
    }
}

TEST_F(BlockTest, TurnedBlocksOfOneColouredSideLandOnTheOppositeSide) {
    // With the load-time precedences the source's colour 0 leaves an empty destination empty.
    put({10, 10}, {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}});
    state().span_x = 2;
    state().span_y = 2;
    transfer({10, 10}, {50, 50}, BlockOrientation::mirrored);
    EXPECT_EQ(read({50, 50}, 3, 3), (Grid{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}));

    // Without this reset the 1s left in column 52 by the first transfer would survive in rows 50
    // and 51, because colour 0 cannot cover colour 1 at these precedences.
    fill_picture(0);
    put({10, 10}, {{2, 2, 2}, {0, 0, 0}, {0, 0, 0}});
    transfer({10, 10}, {50, 50}, BlockOrientation::upended);
    EXPECT_EQ(read({50, 50}, 3, 3), (Grid{{0, 0, 0}, {0, 0, 0}, {2, 2, 2}}));
}

// Every pair of codes side by side: the source row holds code s at column
// 4 s + d, the destination row code d there.
TEST_F(BlockTest, ASourcePointCoversOnlyADestinationOfNoHigherPrecedence) {
    const struct {
        const char* name;
        std::array<std::uint8_t, 8> precedence;
        std::uint8_t precedence_off;
    } cases[] = {
        {"load-time precedences", {0, 1, 1, 1, 1, 1, 1, 1}, FLAG_OFF},
        {"colour 3 above the rest", {0, 1, 1, 3, 1, 1, 1, 1}, FLAG_OFF},
        {"reversed", {3, 2, 1, 0, 1, 1, 1, 1}, FLAG_OFF},
        {"with precedence off", {0, 1, 1, 3, 1, 1, 1, 1}, FLAG_ON},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill_picture(0);
        std::vector<int> source_row, destination_row, expected_row;
        for (int s = 0; s < 4; ++s)
            for (int d = 0; d < 4; ++d) {
                source_row.push_back(s);
                destination_row.push_back(d);
                // For s = 2 and d = 3, at column 11, the second table compares 1 with 3 and the 3
                // stays. The last case has the same table, but with precedence off the 2 is
                // written.
                const bool covers = c.precedence_off == FLAG_ON || c.precedence[s] >= c.precedence[d];
                expected_row.push_back(covers ? s : d);
            }
        put({5, 5}, {source_row});
        // Column 99 is the fourth point of its byte and source column 5 the second of its own, so
        // codes have to shift position within the byte as they are copied.
        put({99, 7}, {destination_row});
        state().precedence = c.precedence;
        state().precedence_off = c.precedence_off;
        state().span_x = 15;
        state().span_y = 0;
        transfer({5, 5}, {99, 7}, BlockOrientation::upright);
        EXPECT_EQ(read({99, 7}, 16, 1), Grid{expected_row});
    }
}

// Source and destination are read and written in one pass, row by row from
// the top and left to right: where the destination lies ahead of the walk
// over the source, points are read after they have been written.
// A block moved onto itself: where source and destination overlap, points
// are read after the walk has written them.
struct Overlap {
    const char* name;
    Point source;
    Grid block;
    Point destination;
    BlockOrientation orientation;
    Point region;  // top-left corner of the points compared
    Grid expected;
};

void PrintTo(const Overlap& c, std::ostream* out) { *out << c.name; }

class OverlappingBlocks : public BlockTest, public ::testing::WithParamInterface<Overlap> {};

// The block's codes are all nonzero, so at load-time precedences each point read covers what it
// lands on. Any difference from a plain copy therefore comes from the order of reads and writes.
TEST_P(OverlappingBlocks, AreReadAsTheWalkHasLeftThem) {
    const Overlap& c = GetParam();
    fill_picture(0);
    put(c.source, c.block);
    set_block_size(c.block);
    transfer(c.source, c.destination, c.orientation);
    const Grid& e = c.expected;
    // The compared region takes its size from the expected grid, which may be larger than the
    // block so that it also shows source points left uncovered.
    EXPECT_EQ(read(c.region, static_cast<int>(e.front().size()), static_cast<int>(e.size())), e);
}

// The destination is walked from its top-left corner in every orientation, while a turned source
// is read from its far end. Upending 1, 3, 2, 1 in place writes 1 to row 0 and 2 to row 1; row 2
// then reads row 1, already 2 instead of 3, which gives 1, 2, 2, 1.
INSTANTIATE_TEST_SUITE_P(
    Moves, OverlappingBlocks,
    ::testing::Values(
        Overlap{"one point to the right", {10, 10}, {{1, 2, 3}}, {11, 10}, BlockOrientation::upright, {10, 10}, {{1, 1, 1, 1}}},
        Overlap{"one point to the left", {10, 10}, {{1, 2, 3}}, {9, 10}, BlockOrientation::upright, {9, 10}, {{1, 2, 3, 3}}},
        Overlap{"one row down", {10, 10}, {{1}, {2}, {3}}, {10, 11}, BlockOrientation::upright, {10, 10},
                {{1}, {1}, {1}, {1}}},
        Overlap{"one row up", {10, 10}, {{1}, {2}, {3}}, {10, 9}, BlockOrientation::upright, {10, 9}, {{1}, {2}, {3}, {3}}},
        Overlap{"upended in place", {10, 10}, {{1}, {3}, {2}, {1}}, {10, 10}, BlockOrientation::upended, {10, 10},
                {{1}, {2}, {2}, {1}}},
        Overlap{"mirrored in place", {10, 10}, {{1, 3, 2, 1}}, {10, 10}, BlockOrientation::mirrored, {10, 10},
                {{1, 2, 2, 1}}},
        Overlap{"down and right, two rows of two", {10, 10}, {{1, 2}, {3, 2}}, {11, 11}, BlockOrientation::upright,
                {10, 10}, {{1, 2, 0}, {3, 1, 2}, {0, 3, 1}}}),
    testing_support::NAMED_CASE);

TEST_F(BlockTest, ATransferUsesNeitherTheBrushNorTheFillAndKeepsTheSettings) {
    put({40, 40}, {{1, 2}, {3, 1}});
    state().span_x = 1;
    state().span_y = 1;
    state().current_colour = 6;
    state().fill_direction = FILL_DOWN;
    state().width = WIDTH_LARGE;
    const auto before = codes();
    transfer({40, 40}, {200, 100}, BlockOrientation::upright);
    // The comparison is exact, so a wide brush or a downward run would show up as extra points.
    // The block holds no 0, since a 0 written on an empty point would not count as a change.
    EXPECT_EQ(changes_since(before), (PointCodes{{{200, 100}, 1}, {{201, 100}, 2}, {{200, 101}, 3}, {{201, 101}, 1}}));
    EXPECT_EQ(state().current_colour, 6);
    EXPECT_EQ(state().fill_direction, FILL_DOWN);
    EXPECT_EQ(state().width, WIDTH_LARGE);
}

TEST_F(BlockTest, ABlockReachesTheLastColumnAndRowOfThePicture) {
    const Grid block{{1, 2, 3, 1}, {2, 3, 1, 2}, {3, 1, 2, 3}, {1, 1, 2, 2}};
    // Each orientation undoes itself, so two transfers restore the block. The picture's corner
    // serves first as destination and then as source, which exercises both ends of the copy at
    // column 319 and row 199.
    for (BlockOrientation o : {BlockOrientation::upright, BlockOrientation::upended, BlockOrientation::mirrored}) {
        fill_picture(0);
        put({0, 0}, block);
        set_block_size(block);
        transfer({0, 0}, {316, 196}, o);
        transfer({316, 196}, {100, 100}, o);
        EXPECT_EQ(read({100, 100}, 4, 4), block) << "turned twice: " << int(o);
    }
}

// --- clear_block ---

TEST_F(BlockTest, ClearingSetsColourZeroOverEveryPrecedenceAndNothingElse) {
    fill_picture(3);
    // Colour 0 has precedence 0 here and the picture is full of colour 3 at precedence 3, so an
    // ordinary plot of colour 0 would be refused everywhere.
    state().precedence = {0, 1, 1, 3, 1, 1, 1, 1};
    state().span_x = 5;
    state().span_y = 3;
    state().current_colour = 2;
    state().fill_direction = FILL_RIGHT;
    state().width = WIDTH_LARGE;
    place(PEN_LIVE, {33, 41});
    clear_block(ctx(), PEN_LIVE);
    // Spans of 5 and 3 from (33, 41) reach (38, 44) inclusive, which makes 6 by 4 points.
    EXPECT_EQ(points_of(0), rectangle(33, 41, 38, 44));
    expect_at(PEN_LIVE, {38, 44});  // the block's bottom-right corner
    EXPECT_EQ(state().current_colour, 2);
    EXPECT_EQ(state().fill_direction, FILL_RIGHT);
    EXPECT_EQ(state().width, WIDTH_LARGE);
    EXPECT_EQ(state().precedence_off, FLAG_OFF);
}

TEST_F(BlockTest, ClearingABlockOfOnePointClearsThatPoint) {
    fill_picture(2);
    state().span_x = 0;
    state().span_y = 0;
    // Spans of 0 mean one point, not none. On the picture's last point, a step too far in either
    // direction would clear something else or miss it.
    place(PEN_HOLD, {319, 199});
    clear_block(ctx(), PEN_HOLD);
    EXPECT_EQ(points_of(0), (PointSet{{319, 199}}));
}

}  // namespace
