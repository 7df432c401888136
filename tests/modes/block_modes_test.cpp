// The block operations as the edit loop drives them: the cursor moved to a
// point, the point confirmed and collected as the loop collects it, and the
// current mode's handler run once its points are in. The checks read the
// picture with the cursor and the markers on it.

#include "modes/block_modes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <vector>

#include "modes/edit_loop.h"
#include "raster/brush.h"
#include "raster/cursor_drawing.h"
#include "raster/video_mode.h"
#include "state/edit_modes.h"
#include "state/editor_state.h"
#include "support/case_name.h"
#include "support/raster_fixture.h"

namespace {

using namespace chroma;
using raster_test::odd_counts;
using raster_test::Point;
using raster_test::PointCodes;
using raster_test::PointSet;

using Grid = std::vector<std::vector<int>>;  // rows from the top, each from the left

// The codes of a grid laid with its top-left corner at `corner`, added to `codes`.
PointCodes laid(PointCodes codes, Point corner, const Grid& g) {
    // Codes already in the map are replaced where the grid covers them. Zeros are stored too, so a
    // map built here matches shown() only after with_shapes() has dropped them.
    for (std::size_t r = 0; r < g.size(); ++r)
        for (std::size_t c = 0; c < g[r].size(); ++c)
            codes[{corner.x + static_cast<int>(c), corner.y + static_cast<int>(r)}] = g[r][c];
    return codes;
}

// The arms reach four points each way and the four diagonal neighbours are added, 20 points in
// all. The centre is left out, so the point under the cursor keeps its colour.
std::vector<Point> cross_hair(Point at) {
    std::vector<Point> points;
    for (int d = 1; d <= 4; ++d)
        for (Point p : {Point{0, -d}, Point{0, d}, Point{-d, 0}, Point{d, 0}}) points.push_back({at.x + p.x, at.y + p.y});
    for (Point p : {Point{-1, -1}, Point{-1, 1}, Point{1, 1}, Point{1, -1}}) points.push_back({at.x + p.x, at.y + p.y});
    return points;
}

// The four corner marks of the outline of a block `columns` by `rows` at `corner`.
std::vector<Point> outline(Point corner, int columns, int rows) {
    // Each corner's two arms are three points long, whatever the block's size, so on a small block
    // they overlap or run past its edges. Repeats are kept on purpose because each one is another
    // inversion. For 3 x 2 at (20, 30), point (21, 30) is listed twice and cancels, while (20, 30)
    // is listed three times and shows.
    const int x0 = corner.x, y0 = corner.y, x1 = x0 + columns - 1, y1 = y0 + rows - 1;
    std::vector<Point> points;
    for (int d = 0; d <= 3; ++d) {
        points.insert(points.end(), {{x0 + d, y0}, {x1 - d, y0}, {x0 + d, y1}, {x1 - d, y1}});
        // At d = 0 these would be the four corners again, and a second inversion would cancel
        // them.
        if (d > 0) points.insert(points.end(), {{x0, y0 + d}, {x1, y0 + d}, {x0, y1 - d}, {x1, y1 - d}});
    }
    return points;
}

// The lists are joined without removing repeats, so points shared by two shapes cancel when
// odd_counts() goes over them.
std::vector<Point> shapes(std::initializer_list<std::vector<Point>> parts) {
    std::vector<Point> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

Grid upended(Grid g) { return {g.rbegin(), g.rend()}; }
Grid mirrored(Grid g) {
    // The reversed row is built as a temporary before it is assigned, so the row is not
    // overwritten while it is being read. BLOCK becomes 3 2 1 / 1 3 0.
    for (auto& row : g) row = {row.rbegin(), row.rend()};
    return g;
}

// Three columns, two rows, no two points alike in place.
const Grid BLOCK{{1, 2, 3}, {0, 3, 1}};
const Point SOURCE{20, 30};
// SOURCE plus the spans of BLOCK, 2 and 1; it has to change if BLOCK changes size.
const Point SOURCE_END{22, 31};

// A test runs choose() once and then confirm_at() for each point. The handler that runs on the
// last point needed sets up the next step, so the calls depend on the state left by those before
// them. Results are compared as maps of the points that are not colour 0, with the cursor and
// markers worked in by with_shapes().
class BlockModes : public raster_test::RasterTest {
protected:
    BlockModes() {
        state().current_colour = 1;
        state().width = WIDTH_SMALL;
        state().fill_direction = FILL_OFF;
        set_drawing_bounds(ctx());
    }

    // The operation chosen by its letter (with Shift for Repeat) and the
    // selection started with the cross-hair at `at`.
    void choose(std::uint8_t mode, bool repeat = false, Point at = {160, 100}) {
        // The live pen is placed and given its marker before the toggle that draws it. The other
        // two pens lose their markers, so that shapes left from an earlier case are not taken for
        // ones on the picture.
        EditorState& s = state();
        s.selected_mode = mode;
        s.repeat_flag = repeat ? 0x2A : 0xAA;
        place(PEN_LIVE, at);
        pen(PEN_LIVE).marker = MARKER_CROSS;
        pen(PEN_NEWEST).marker = MARKER_NONE;
        pen(PEN_PREVIOUS).marker = MARKER_NONE;
        s.current_mode = MODE_SELECT;
        // A selection takes two corners, so the first confirm_at() only records its point and the
        // second runs the handler.
        s.points_needed = 2;
        s.keep_cursor_image = 0;
        toggle_marker(ctx(), PEN_LIVE);
    }
    // The cursor taken to `p` as a pointing device takes it.
    void move_to(Point p) {
        // Shapes are drawn by inversion, so the old one has to come off while the pen still stands
        // on it. The position is then read back from the pen, because place_live_pen() may keep it
        // inside the bounds.
        hide_cursor(ctx(), PEN_LIVE);
        place_live_pen(ctx(), static_cast<std::uint16_t>(p.x), static_cast<std::uint8_t>(p.y));
        toggle_marker(ctx(), PEN_LIVE);
    }
    // Takes one point through the loop's steps. The count must not be 0 on entry: it is lowered
    // first and the handler runs when it reaches 0. After choose() it goes 2, 1, 0, and from then
    // on each handler has to leave a new count behind.
    void confirm_at(Point p) {
        move_to(p);
        EditorState& s = state();
        push_point_history(ctx());
        if (--s.points_needed != 0) {
            // This makes the zero set by choose() non-zero, so the next move leaves the present
            // cross-hair standing as the mark of the first corner.
            --s.keep_cursor_image;
            return;
        }
        // The live pen has just been pushed onto the history, so the newest pen stands on the same
        // point. Taking the shape off for both would invert it twice and leave it on the picture.
        pen(PEN_NEWEST).marker = MARKER_NONE;
        erase_all_markers(ctx());
        // The undo copy is taken after the markers are off and before the handler draws, so
        // undoing brings back neither the cursor nor any of the operation's points.
        save_undo_copy(ctx());
        run_current_mode_handler(ctx());
    }
    // The block BLOCK at SOURCE selected (from its bottom-right corner to its
    // top-left one) and placed where it stands.
    void select_and_place_block() {
        // The first two points complete the selection and the third confirms the place. For Copy,
        // Xfer, Upend and Mirror that leads on to MODE_APPLY, which waits for a destination; for
        // Swap and Erase the third point already runs the operation.
        confirm_at(SOURCE_END);
        confirm_at(SOURCE);
        confirm_at(SOURCE);
    }

    // Every point of the picture that is not colour 0.
    PointCodes shown() {
        PointCodes codes;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                if (int code = code_at(x, y)) codes[{x, y}] = code;
        return codes;
    }
    // The content with the shapes inverted over it, as the picture shows them.
    static PointCodes with_shapes(PointCodes content, const std::vector<Point>& shape_points) {
        // Inverting turns a code into 3 less itself: 1 shows as 2, and a point missing from the
        // map counts as 0 and shows as 3. Shape points must lie on the picture, since shown()
        // could not report the others.
        for (Point p : odd_counts(shape_points)) content[p] = 3 - content[p];
        // A 3 under a shape has become 0, and laid() may have stored zeros. shown() reports
        // neither, so they have to go before the maps can be equal.
        std::erase_if(content, [](const auto& entry) { return entry.second == 0; });
        return content;
    }
    // Codes are written straight to the picture, zeros included, so a grid of zeros wipes a block.
    // A shape already shown there would be overwritten, so lay codes clear of it.
    void lay(const PointCodes& codes) {
        for (const auto& [p, code] : codes) set_code(p.x, p.y, code);
    }
    // A running total, so a test compares it with a reading taken beforehand.
    std::uint64_t bells() { return program.machine().bells(); }
};

// The corners of the block from (5, 20) to (10, 50), the first and the second confirmed.
struct CornerOrder {
    const char* name;
    Point first, second;
};

// GoogleTest finds this overload by the argument's type and prints the case's name instead of its
// raw bytes.
void PrintTo(const CornerOrder& c, std::ostream* out) { *out << c.name; }

class ABlocksCorners : public BlockModes, public ::testing::WithParamInterface<CornerOrder> {};

TEST_P(ABlocksCorners, MayBeGivenInAnyOrderAndThePlaceStartsAtTheTopLeftCorner) {
    fill_picture(0);
    choose(MODE_COPY);
    confirm_at(GetParam().first);
    confirm_at(GetParam().second);
    // The spans are differences, 10 - 5 and 50 - 20, so the outline below is 6 columns by 31 rows.
    EXPECT_EQ(state().span_x, 5);
    EXPECT_EQ(state().span_y, 30);
    EXPECT_EQ(where(PEN_LIVE), (Point{5, 20}));
    EXPECT_EQ(state().current_mode, MODE_PLACE);
    EXPECT_EQ(pen(PEN_LIVE).marker, MARKER_BLOCK);
    EXPECT_EQ(shown(), with_shapes({}, outline({5, 20}, 6, 31))) << "only the outline, as the cursor";
}

INSTANTIATE_TEST_SUITE_P(Orders, ABlocksCorners,
                         ::testing::Values(CornerOrder{"bottom-right then top-left", {10, 50}, {5, 20}},
                                           CornerOrder{"top-left then bottom-right", {5, 20}, {10, 50}},
                                           CornerOrder{"bottom-left then top-right", {5, 50}, {10, 20}},
                                           CornerOrder{"top-right then bottom-left", {10, 20}, {5, 50}}),
                         testing_support::NAMED_CASE);

TEST_F(BlockModes, ASelectionInOneRowOrOneColumnBeepsAndStartsAgainFromItsTopLeftPoint) {
    const struct {
        const char* name;
        Point first, second, top_left;
    } cases[] = {
        {"one column", {10, 50}, {10, 20}, {10, 20}},
        {"one row", {30, 40}, {5, 40}, {5, 40}},
        {"one point", {7, 7}, {7, 7}, {7, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill_picture(0);
        choose(MODE_ERASE);
        // Read after choose(), so that the single bell counted belongs to the two confirmations.
        const auto bells_before = bells();
        confirm_at(c.first);
        confirm_at(c.second);
        EXPECT_EQ(bells(), bells_before + 1);
        EXPECT_EQ(state().current_mode, MODE_SELECT);
        EXPECT_EQ(where(PEN_LIVE), c.top_left);
        EXPECT_EQ(pen(PEN_LIVE).marker, MARKER_CROSS);
        EXPECT_EQ(pen(PEN_NEWEST).marker, MARKER_NONE);
        EXPECT_EQ(pen(PEN_PREVIOUS).marker, MARKER_NONE);
        EXPECT_EQ(shown(), with_shapes({}, cross_hair(c.top_left)));
        // Two new corners; the smallest block, two points by two, is accepted.
        confirm_at({50, 50});
        // There is no new choose() here, so this works only if the rejected selection has set the
        // count back to two points. Spans of 1 and 1 are the least that pass.
        confirm_at({51, 51});
        EXPECT_EQ(state().current_mode, MODE_PLACE);
        EXPECT_EQ(shown(), with_shapes({}, outline({50, 50}, 2, 2)));
    }
}

TEST_F(BlockModes, ACopyWithoutRepeatLeavesTheSourceMarkedWhileTheOutlineMovesThenSelectsAgain) {
    // The destination's colour 2 under the source's colour 0 stays, by the precedences.
    const PointCodes picture = laid({{{50, 61}, 2}}, SOURCE, BLOCK);
    lay(picture);
    choose(MODE_COPY);
    select_and_place_block();
    EXPECT_EQ(state().current_mode, MODE_APPLY);
    EXPECT_EQ(pen(PEN_NEWEST).marker, MARKER_BLOCK);
    move_to({50, 60});
    // Both outlines are on the picture at once: the source's, left standing, and the one that
    // moves with the cursor. The codes of BLOCK under the first therefore read inverted.
    EXPECT_EQ(shown(), with_shapes(picture, shapes({outline(SOURCE, 3, 2), outline({50, 60}, 3, 2)})));

    confirm_at({50, 60});
    const PointCodes copied = laid(picture, {50, 60}, {{1, 2, 3}, {2, 3, 1}});
    EXPECT_EQ(state().current_mode, MODE_SELECT);
    EXPECT_EQ(state().selected_mode, MODE_COPY);
    EXPECT_EQ(where(PEN_LIVE), (Point{52, 61})) << "the destination's bottom-right corner";
    EXPECT_EQ(pen(PEN_LIVE).marker, MARKER_CROSS);
    // The source's outline is gone as well, and only the new cross-hair is left over the copied
    // picture.
    EXPECT_EQ(shown(), with_shapes(copied, cross_hair({52, 61})));

    // The next block's first corner is marked, and the cursor moves on from it.
    confirm_at({100, 100});
    move_to({110, 100});
    EXPECT_EQ(shown(), with_shapes(copied, shapes({cross_hair({100, 100}), cross_hair({110, 100})})));
}

TEST_F(BlockModes, ACopyWithRepeatKeepsTheOutlineAndEachPointStampsACopyOfTheLastCopy) {
    lay(laid({}, SOURCE, BLOCK));
    choose(MODE_COPY, true);
    select_and_place_block();
    confirm_at({50, 60});
    EXPECT_EQ(state().current_mode, MODE_APPLY);
    // Both history pens now stand on the copy instead of the original, and that is how the next
    // stamp gets its source.
    EXPECT_EQ(where(PEN_NEWEST), (Point{50, 60}));
    EXPECT_EQ(where(PEN_PREVIOUS), (Point{50, 60}));
    EXPECT_EQ(pen(PEN_NEWEST).marker, MARKER_BLOCK) << "the outline also marks the next source";
    EXPECT_EQ(shown(), with_shapes(laid(laid({}, SOURCE, BLOCK), {50, 60}, BLOCK), outline({50, 60}, 3, 2)));

    // With the original gone, the next stamp can only have come from the copy.
    lay(laid({}, SOURCE, {{0, 0, 0}, {0, 0, 0}}));
    confirm_at({80, 90});
    EXPECT_EQ(state().current_mode, MODE_APPLY);
    EXPECT_EQ(shown(), with_shapes(laid(laid({}, {50, 60}, BLOCK), {80, 90}, BLOCK), outline({80, 90}, 3, 2)));
}

TEST_F(BlockModes, UpendAndMirrorWithRepeatTurnTheLastCopyOverAgain) {
    const struct {
        const char* name;
        std::uint8_t mode;
        Grid turned;
    } cases[] = {
        {"Upend", MODE_UPEND, upended(BLOCK)},
        {"Mirror", MODE_MIRROR, mirrored(BLOCK)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill_picture(0);
        lay(laid({}, SOURCE, BLOCK));
        choose(c.mode, true);
        select_and_place_block();
        confirm_at({50, 60});
        confirm_at({80, 90});
        // Each turn undoes itself. Upend makes 0 3 1 / 1 2 3 at (50, 60), and turning that copy
        // gives BLOCK again at (80, 90). Had the second turn read the original, the turned block
        // would stand there.
        const PointCodes content = laid(laid(laid({}, SOURCE, BLOCK), {50, 60}, c.turned), {80, 90}, BLOCK);
        EXPECT_EQ(shown(), with_shapes(content, outline({80, 90}, 3, 2)));
    }
}

TEST_F(BlockModes, ACopyOverlappingItsSourceReadsPointsItHasAlreadyWritten) {
    // Both rows are alike, so that only the order along a row decides the result. Points are
    // copied from left to right: one step to the right, the 1 from x = 20 is written to 21, read
    // there and carried on to 23. One step to the left, each point is read before it is
    // overwritten.
    const Grid rows{{1, 2, 3}, {1, 2, 3}};
    const struct {
        const char* name;
        Point destination;
        Grid expected;  // from the leftmost point either block covers
        Point left;
    } cases[] = {
        {"one point to the right", {21, 30}, {{1, 1, 1, 1}, {1, 1, 1, 1}}, {20, 30}},
        {"one point to the left", {19, 30}, {{1, 2, 3, 3}, {1, 2, 3, 3}}, {19, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill_picture(0);
        lay(laid({}, SOURCE, rows));
        choose(MODE_COPY);
        select_and_place_block();
        confirm_at(c.destination);
        const Point end{c.destination.x + 2, c.destination.y + 1};
        EXPECT_EQ(shown(), with_shapes(laid({}, c.left, c.expected), cross_hair(end)));
    }
}

TEST_F(BlockModes, XferClearsTheSourceAfterTheCopyAndLeavesTheCrossHairOnItsLastPoint) {
    const struct {
        const char* name;
        Grid block;
        Point destination;
        // Onto its own source the copy changes nothing and the clearing then takes the whole
        // block, so an empty picture is expected.
        PointCodes expected;
    } cases[] = {
        {"elsewhere", BLOCK, {50, 60}, laid({}, {50, 60}, BLOCK)},
        {"onto its own source", BLOCK, SOURCE, {}},
        // The copy is 1, 1, 1, 1 from x 20 to 23; the source's three are then cleared.
        {"one point to the right", {{1, 2, 3}, {1, 2, 3}}, {21, 30}, {{{23, 30}, 1}, {{23, 31}, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill_picture(0);
        lay(laid({}, SOURCE, c.block));
        choose(MODE_XFER);
        select_and_place_block();
        confirm_at(c.destination);
        EXPECT_EQ(state().current_mode, MODE_SELECT);
        // The source is cleared last, so the pen ends on its bottom-right point and not on the
        // destination's, as it does after a Copy.
        EXPECT_EQ(where(PEN_LIVE), SOURCE_END);
        EXPECT_EQ(shown(), with_shapes(c.expected, cross_hair(SOURCE_END)));
    }
}

TEST_F(BlockModes, XferWithRepeatMovesTheSameBlockOnFromWhereItWasPut) {
    lay(laid({}, SOURCE, BLOCK));
    choose(MODE_XFER, true);
    select_and_place_block();
    confirm_at({50, 60});
    confirm_at({80, 90});
    // The place at (50, 60) is empty again: the second move took its block from there and cleared
    // it, so one block is left.
    EXPECT_EQ(shown(), with_shapes(laid({}, {80, 90}, BLOCK), outline({80, 90}, 3, 2)));
}

// The block from (20, 30) to (23, 31) holds colours 0, 1 and 3; colour 1 also
// lies all round it.
const Grid SWAP_BLOCK{{1, 0, 3, 1}, {3, 1, 0, 1}};
// One point of colour 1 touches each side of the block, so a swap that ran a column or a row too
// far would change one of them.
const PointCodes AROUND_SWAP_BLOCK{{{19, 30}, 1}, {{24, 31}, 1}, {{20, 29}, 1}, {{23, 32}, 1}};

// Pattern 1 (F7) at load: colour 3 where x + y is even, else 0.
int first_pattern_at(Point p) { return (p.x + p.y) % 2 == 0 ? 3 : 0; }

PointCodes swapped_ones(int to) {
    PointCodes codes = laid(AROUND_SWAP_BLOCK, {20, 30}, SWAP_BLOCK);
    // The position is tested as well as the code, because the map also holds the surrounding
    // points of colour 1. With the pattern, the ones at (20, 30), (21, 31) and (23, 31) become 3,
    // and the one at (23, 30), whose sum is odd, becomes 0. Swap must therefore write a 0 over a
    // 1, which a copy would leave alone.
    for (auto& [p, code] : codes)
        if (code == 1 && p.x >= 20 && p.x <= 23 && p.y >= 30 && p.y <= 31)
            code = to == FIRST_PATTERN_COLOUR ? first_pattern_at(p) : to;
    return codes;
}

TEST_F(BlockModes, SwapChangesOnlyTheColourToReplaceAndOnlyInsideTheBlock) {
    const PointCodes unchanged = laid(AROUND_SWAP_BLOCK, {20, 30}, SWAP_BLOCK);
    const struct {
        const char* name;
        std::uint8_t replace, to;
        PointCodes expected;
    } cases[] = {
        {"1 to 2", 1, 2, swapped_ones(2)},
        {"1 to itself", 1, 1, unchanged},
        {"a pattern to replace matches nothing", 5, 2, unchanged},
        {"1 to the first pattern, aligned with the picture", 1, FIRST_PATTERN_COLOUR, swapped_ones(FIRST_PATTERN_COLOUR)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill_picture(0);
        lay(unchanged);
        // The current colour is the one to be replaced, not the one drawn with; the new colour
        // comes from swap_to_colour.
        state().current_colour = c.replace;
        state().swap_to_colour = c.to;
        choose(MODE_SWAP);
        confirm_at({23, 31});
        confirm_at({20, 30});
        // Settings the swap must neither use nor lose.
        state().fill_direction = FILL_RIGHT;
        state().width = WIDTH_LARGE;
        confirm_at({20, 30});
        EXPECT_EQ(state().current_colour, c.replace) << "the dialog's choice stays";
        EXPECT_EQ(state().swap_to_colour, c.to);
        EXPECT_EQ(state().fill_direction, FILL_RIGHT);
        EXPECT_EQ(state().width, WIDTH_LARGE);
        EXPECT_EQ(state().current_mode, MODE_SELECT);
        EXPECT_EQ(where(PEN_LIVE), (Point{23, 31}));
        EXPECT_EQ(shown(), with_shapes(c.expected, cross_hair({23, 31})));
    }
}

TEST_F(BlockModes, EraseClearsTheBlockEvenWhereItsColourHasTheHighestPrecedence) {
    // Colour 3 ranks highest and colour 0 lowest, so laying zeros by the precedence rule would
    // leave the threes standing. The points in around touch the block from outside and must stay.
    state().precedence = {0, 1, 1, 3, 1, 1, 1, 1};
    const PointCodes around{{{19, 30}, 3}, {{23, 29}, 3}, {{20, 32}, 2}};
    lay(laid(around, {20, 30}, {{3, 3, 1, 3}, {2, 3, 3, 3}}));
    choose(MODE_ERASE);
    confirm_at({20, 30});
    confirm_at({23, 31});
    confirm_at({20, 30});
    EXPECT_EQ(state().current_mode, MODE_SELECT);
    EXPECT_EQ(state().selected_mode, MODE_ERASE);
    EXPECT_EQ(where(PEN_LIVE), (Point{23, 31}));
    EXPECT_EQ(shown(), with_shapes(around, cross_hair({23, 31})));
}

// Backspace puts back the undo copy: the picture just before the operation ran.
// An operation on BLOCK at SOURCE; its last destination is undone.
struct UndoneOperation {
    const char* name;
    std::uint8_t mode;
    bool repeat;
    // Empty for Swap and Erase, which run when the place is confirmed and take no destination.
    std::vector<Point> destinations;
    PointCodes before_last;
};

void PrintTo(const UndoneOperation& c, std::ostream* out) { *out << c.name; }

class UndoAfterABlockOperation : public BlockModes, public ::testing::WithParamInterface<UndoneOperation> {};

TEST_P(UndoAfterABlockOperation, GivesBackThePictureAsItWasBeforeIt) {
    const UndoneOperation& c = GetParam();
    fill_picture(0);
    lay(laid({}, SOURCE, BLOCK));
    // These two colours matter to Swap. BLOCK holds two points of colour 3, so the swap to 2 does
    // change the picture and the undo has something to restore.
    state().current_colour = 3;
    state().swap_to_colour = 2;
    choose(c.mode, c.repeat);
    select_and_place_block();
    for (Point d : c.destinations) confirm_at(d);
    // Each completed confirmation saves a new undo copy over the last one, so only the final
    // operation is taken back: in the Copy chain the first copy, at (50, 60), stays.
    restore_undo_copy(ctx());
    // No shapes are expected. The call with an empty list still matters, as it drops the zero that
    // laid() stores for BLOCK's lower-left point.
    EXPECT_EQ(shown(), with_shapes(c.before_last, {}));
}

INSTANTIATE_TEST_SUITE_P(
    Operations, UndoAfterABlockOperation,
    ::testing::Values(UndoneOperation{"Copy", MODE_COPY, false, {{50, 60}}, laid({}, SOURCE, BLOCK)},
                      UndoneOperation{"Xfer", MODE_XFER, false, {{50, 60}}, laid({}, SOURCE, BLOCK)},
                      UndoneOperation{"Upend", MODE_UPEND, false, {{50, 60}}, laid({}, SOURCE, BLOCK)},
                      UndoneOperation{"Mirror", MODE_MIRROR, false, {{50, 60}}, laid({}, SOURCE, BLOCK)},
                      UndoneOperation{"the second of a Copy chain", MODE_COPY, true, {{50, 60}, {80, 90}},
                                      laid(laid({}, SOURCE, BLOCK), {50, 60}, BLOCK)},
                      UndoneOperation{"Swap", MODE_SWAP, false, {}, laid({}, SOURCE, BLOCK)},
                      UndoneOperation{"Erase", MODE_ERASE, false, {}, laid({}, SOURCE, BLOCK)}),
    testing_support::NAMED_CASE);

TEST_F(BlockModes, APointingDevicePutsAnOutlineOnlyWhereTheWholeBlockStaysInsideTheBounds) {
    const struct {
        const char* name;
        std::uint8_t width, marker;
        Point asked, got;
    } cases[] = {
        {"outline past the bottom-right", WIDTH_SMALL, MARKER_BLOCK, {318, 199}, {294, 180}},
        {"outline inside", WIDTH_SMALL, MARKER_BLOCK, {100, 50}, {100, 50}},
        {"outline with the medium width's bounds", WIDTH_MEDIUM, MARKER_BLOCK, {0, 199}, {1, 179}},
        {"cross-hair", WIDTH_SMALL, MARKER_CROSS, {318, 199}, {318, 199}},
    };
    // The block is 26 x 20 points, so the last corner that fits is (319 - 25, 199 - 19) = (294,
    // 180). The Medium bounds lie one point further in at the left and the bottom, which gives (1,
    // 179). A cross-hair is held by its own point alone, so (318, 199) is accepted.
    state().span_x = 25;
    state().span_y = 19;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state().width = c.width;
        set_drawing_bounds(ctx());
        pen(PEN_LIVE).marker = c.marker;
        place_live_pen(ctx(), static_cast<std::uint16_t>(c.asked.x), static_cast<std::uint8_t>(c.asked.y));
        EXPECT_EQ(where(PEN_LIVE), c.got);
        EXPECT_EQ(pen(PEN_LIVE), relocated(PEN_LIVE)) << "located there";
    }
}

TEST_F(BlockModes, TheChainsOwnStepsAreNoOperationToHandOverTo) {
    // apply_handler() hands over to the operation in selected_mode. MODE_APPLY is itself a step of
    // the chain, so it is refused with an exception.
    state().selected_mode = MODE_APPLY;
    EXPECT_THROW(apply_handler(ctx()), std::logic_error);
}

}  // namespace
