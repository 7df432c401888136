// The cursor and the point markers drawn by exclusive-or into the frame buffer
// of the virtual PC: which points each shape inverts, how it folds at the
// drawing bounds, and which shapes the erase and toggle operations take off.

#include "raster/cursor_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <utility>
#include <vector>

#include "raster/brush.h"
#include "raster/pen_record.h"
#include "support/program_fixture.h"

namespace {

using namespace chroma;

using Point = std::pair<int, int>;  // (x, y)
using Points = std::set<Point>;

Points row(int y, int x_from, int x_to) {
    Points out;
    for (int x = x_from; x <= x_to; ++x) out.insert({x, y});
    return out;
}
Points column(int x, int y_from, int y_to) {
    Points out;
    for (int y = y_from; y <= y_to; ++y) out.insert({x, y});
    return out;
}
Points joined(std::initializer_list<Points> parts) {
    Points out;
    for (const Points& p : parts) out.insert(p.begin(), p.end());
    return out;
}

// The cross-hair around (cx, cy) away from every bound, row by row.
Points cross_hair_at(int cx, int cy) {
    return joined({column(cx, cy - 4, cy - 2), row(cy - 1, cx - 1, cx + 1), row(cy, cx - 4, cx - 1),
                   row(cy, cx + 1, cx + 4), row(cy + 1, cx - 1, cx + 1), column(cx, cy + 2, cy + 4)});
}

// A corner mark of a block outline: the corner and its two arms of three points.
struct Corner {
    int x, y;        // the corner
    int arm_x_end;   // the horizontal arm runs from the corner to (arm_x_end, y)
    int arm_y_end;   // the vertical arm runs from the corner to (x, arm_y_end)
};
Points corner_mark(const Corner& c) {
    return joined({row(c.y, std::min(c.x, c.arm_x_end), std::max(c.x, c.arm_x_end)),
                   column(c.x, std::min(c.y, c.arm_y_end), std::max(c.y, c.arm_y_end))});
}

class CursorTest : public ::testing::Test {
protected:
    Context& ctx() { return program.context(); }
    EditorState& state() { return program.state(); }
    PenRecord& pen(PenSlot slot) { return state().pens[slot]; }

    std::uint8_t& byte_of(int x, int y) { return program.picture_screen()[(y % 2) * 0x2000 + 80 * (y / 2) + x / 4]; }
    std::uint8_t code_at(int x, int y) { return (byte_of(x, y) >> (6 - 2 * (x % 4))) & 3; }
    void set_code(int x, int y, std::uint8_t code) {
        const int shift = 6 - 2 * (x % 4);
        byte_of(x, y) = static_cast<std::uint8_t>((byte_of(x, y) & ~(3 << shift)) | (code << shift));
    }
    void fill_picture(std::uint8_t code) {
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) set_code(x, y, code);
    }
    // A picture in which neighbouring points differ, so that every inverted
    // point shows whatever colour it had.
    void fill_with_stripes() {
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) set_code(x, y, static_cast<std::uint8_t>((x + y) % 4));
    }

    std::vector<std::uint8_t> picture() { return {program.picture_screen().begin(), program.picture_screen().end()}; }
    // The points whose colour differs from the picture `before`.
    Points changed_since(const std::vector<std::uint8_t>& before) {
        Points out;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                const std::uint8_t old_code = (before[(y % 2) * 0x2000 + 80 * (y / 2) + x / 4] >> (6 - 2 * (x % 4))) & 3;
                if (old_code != code_at(x, y)) out.insert({x, y});
            }
        return out;
    }

    void put_pen(PenSlot slot, int x, int y, std::uint8_t marker) {
        place_pen(ctx(), slot, static_cast<std::uint16_t>(x), static_cast<std::uint8_t>(y));
        pen(slot).marker = marker;
    }
    // What locate_pen gives for the pen's own point now.
    PenRecord located_like(PenSlot slot) {
        PenRecord fresh = pen(slot);
        pen(PEN_UNDO) = fresh;
        locate_pen(ctx(), PEN_UNDO);
        return pen(PEN_UNDO);
    }
    void expect_plot_flags_off() {
        EXPECT_EQ(state().precedence_off, FLAG_OFF);
        EXPECT_EQ(state().xor_plot, FLAG_OFF);
        EXPECT_EQ(state().single_point, FLAG_OFF);
    }

    testing_support::ProgramFixture program;
};

// --- the cross-hair ---

TEST_F(CursorTest, CrossHairInvertsTwentyPointsAroundThePenAndLeavesItsPoint) {
    struct Case {
        std::uint8_t under;
        std::uint8_t shown;
    };
    for (const Case c : {Case{0, 3}, Case{1, 2}, Case{2, 1}, Case{3, 0}}) {
        SCOPED_TRACE(testing::Message() << "picture of colour " << int{c.under});
        fill_picture(c.under);
        const auto bare = picture();
        put_pen(PEN_LIVE, 160, 100, MARKER_CROSS);

        toggle_marker(ctx(), PEN_LIVE);

        const Points expected = cross_hair_at(160, 100);
        ASSERT_EQ(expected.size(), 20u);
        EXPECT_EQ(changed_since(bare), expected);
        for (const auto& [x, y] : expected) EXPECT_EQ(code_at(x, y), c.shown) << x << ", " << y;
        EXPECT_EQ(code_at(160, 100), c.under);
        EXPECT_EQ(pen(PEN_LIVE).marker, MARKER_CROSS);
        expect_plot_flags_off();

        toggle_marker(ctx(), PEN_LIVE);
        EXPECT_EQ(picture(), bare);
    }
}

// At a bound the refused moves fold the shape onto the points at the bound.
// The top edge: the up arm is lost and the up-left diagonal point folds onto
// (159, 0), where it cancels the left arm's innermost point; the up-right one
// lands on (161, 0), the right arm's innermost point. The top-right corner: the
// right arm is lost as well, and the up-right diagonal folds onto the pen's
// own point. The left edge and the bottom edge fold the same way across their
// own bound: the inner diagonal point cancels, the other lands on the pen's
// arm or the pen's point.
TEST_F(CursorTest, CrossHairFoldsOntoTheBoundsAndStillErasesItself) {
    struct Case {
        const char* name;
        int x, y;
        Points expected;
    };
    const Case cases[] = {
        {"top edge", 160, 0, joined({row(0, 156, 158), row(0, 161, 164), row(1, 159, 161), column(160, 2, 4)})},
        {"top-right corner", 319, 0, joined({row(0, 315, 317), {{319, 0}}, row(1, 318, 319), column(319, 2, 4)})},
        {"left edge", 0, 100,
         joined({column(0, 96, 100), column(0, 102, 104), row(100, 1, 4), {{1, 99}}, {{1, 101}}})},
        {"bottom edge", 160, 199,
         joined({column(160, 195, 198), row(199, 156, 160), row(199, 162, 164), {{159, 198}}, {{161, 198}}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill_picture(0);
        const auto bare = picture();
        put_pen(PEN_LIVE, c.x, c.y, MARKER_CROSS);

        toggle_marker(ctx(), PEN_LIVE);

        EXPECT_EQ(changed_since(bare), c.expected);
        EXPECT_EQ(pen(PEN_LIVE).x, c.x);
        EXPECT_EQ(pen(PEN_LIVE).y, c.y);

        toggle_marker(ctx(), PEN_LIVE);
        EXPECT_EQ(picture(), bare);
    }
    EXPECT_EQ(cases[0].expected.size(), 13u);
    EXPECT_EQ(cases[1].expected.size(), 9u);
}

TEST_F(CursorTest, ShapesNeverReachPastTheDrawingBoundsOfAnyWidth) {
    const Point places[] = {{0, 0},     {1, 1},     {2, 2},     {3, 5},     {319, 199}, {318, 198}, {317, 197},
                            {316, 3},   {0, 199},   {2, 197},   {319, 0},   {317, 2},   {160, 0},   {160, 1},
                            {160, 2},   {160, 197}, {0, 100},   {2, 100},   {317, 100}, {4, 4}};
    for (std::uint8_t width = WIDTH_SMALL; width < WIDTH_COUNT; ++width) {
        state().width = width;
        set_drawing_bounds(ctx());
        for (const auto& [x, y] : places) {
            if (x < state().x_min || x > state().x_max || y < state().y_min || y > state().y_max) continue;
            SCOPED_TRACE(testing::Message() << "width " << int{width} << " at (" << x << ", " << y << ")");
            fill_with_stripes();
            const auto bare = picture();
            put_pen(PEN_LIVE, x, y, MARKER_CROSS);

            toggle_marker(ctx(), PEN_LIVE);
            for (const auto& [px, py] : changed_since(bare)) {
                EXPECT_GE(px, state().x_min);
                EXPECT_LE(px, state().x_max);
                EXPECT_GE(py, state().y_min);
                EXPECT_LE(py, state().y_max);
            }
            EXPECT_EQ(pen(PEN_LIVE).x, x);
            EXPECT_EQ(pen(PEN_LIVE).y, y);

            toggle_marker(ctx(), PEN_LIVE);
            EXPECT_EQ(picture(), bare);
        }
    }
}

TEST_F(CursorTest, ShapePointsAreSingleInvertedPointsWhateverThePlottingSettings) {
    fill_picture(1);
    const auto bare = picture();
    state().width = WIDTH_LARGE;              // bounds stay those of Small
    state().fill_direction = FILL_DOWN;
    state().precedence = {0, 3, 3, 3, 0, 0, 0, 0};  // colour 0 would not draw over colour 1
    state().current_colour = 0;
    put_pen(PEN_LIVE, 100, 60, MARKER_CROSS);

    toggle_marker(ctx(), PEN_LIVE);

    const Points expected = cross_hair_at(100, 60);
    EXPECT_EQ(changed_since(bare), expected);
    for (const auto& [x, y] : expected) EXPECT_EQ(code_at(x, y), 2) << x << ", " << y;
    expect_plot_flags_off();
}

TEST_F(CursorTest, AfterAShapeThePensColourFieldsDescribeThePictureAtItsPoint) {
    struct Case {
        const char* name;
        int x, y;
        std::uint8_t under_after;  // the pen's own point is inverted only in the corner
    };
    for (const Case c : {Case{"open picture", 160, 100, 1}, Case{"top-right corner", 319, 0, 2}}) {
        SCOPED_TRACE(c.name);
        fill_picture(1);
        state().current_colour = 3;
        state().precedence = {0, 1, 2, 3, 1, 1, 1, 1};
        put_pen(PEN_LIVE, c.x, c.y, MARKER_CROSS);

        toggle_marker(ctx(), PEN_LIVE);

        EXPECT_EQ(code_at(c.x, c.y), c.under_after);
        EXPECT_EQ(pen(PEN_LIVE).under_colour, c.under_after);
        EXPECT_EQ(pen(PEN_LIVE), located_like(PEN_LIVE));
    }
}

// --- the walk ---

TEST_F(CursorTest, ScriptWalkSkipsUnknownLettersAndStopsAtTheDollar) {
    fill_picture(0);
    const auto bare = picture();
    put_pen(PEN_SCRATCH, 50, 50, MARKER_NONE);
    state().precedence_off = state().xor_plot = state().single_point = FLAG_ON;

    run_shape_script(ctx(), PEN_SCRATCH, "p r x pd?p$ rrp dp");

    EXPECT_EQ(changed_since(bare), (Points{{50, 50}, {51, 50}, {51, 51}}));
    EXPECT_EQ(pen(PEN_SCRATCH).x, 51);
    EXPECT_EQ(pen(PEN_SCRATCH).y, 51);
}

TEST_F(CursorTest, ScriptWalkPassesOverAPointOnlyRightAfterARefusedMove) {
    fill_picture(0);
    const auto bare = picture();
    put_pen(PEN_SCRATCH, 0, 10, MARKER_NONE);
    state().precedence_off = state().xor_plot = state().single_point = FLAG_ON;

    // Refused left (its 'p' passed over), then a right move paid back in place:
    // the 'p' after it inverts the pen's own point; the next right move is made.
    run_shape_script(ctx(), PEN_SCRATCH, "lprprp$");

    EXPECT_EQ(changed_since(bare), (Points{{0, 10}, {1, 10}}));
    EXPECT_EQ(pen(PEN_SCRATCH).x, 1);
}

// --- the block outline ---

TEST_F(CursorTest, BlockOutlineDrawsFourCornerMarksAndLeavesThePenInBlockState) {
    struct Case {
        const char* name;
        int x, y, span_x, span_y;
        std::uint8_t marker_before;
        Corner corners[4];
    };
    const Case cases[] = {
        {"in the open",
         10,
         20,
         30,
         15,
         MARKER_CROSS,
         {{10, 20, 13, 23}, {10, 35, 13, 32}, {40, 35, 37, 32}, {40, 20, 37, 23}}},
        // A block pen held against the bottom-right bound: while the outline
        // is drawn it walks as a plain pen, so its arms are not cut short.
        {"against the bottom-right bound",
         294,
         180,
         25,
         19,
         MARKER_BLOCK,
         {{294, 180, 297, 183}, {294, 199, 297, 196}, {319, 199, 316, 196}, {319, 180, 316, 183}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill_picture(0);
        const auto bare = picture();
        state().span_x = static_cast<std::uint16_t>(c.span_x);
        state().span_y = static_cast<std::uint16_t>(c.span_y);
        put_pen(PEN_LIVE, c.x, c.y, c.marker_before);

        toggle_block_outline(ctx(), PEN_LIVE);

        Points expected;
        for (const Corner& corner : c.corners) expected = joined({expected, corner_mark(corner)});
        ASSERT_EQ(expected.size(), 28u);
        EXPECT_EQ(changed_since(bare), expected);
        for (const auto& [x, y] : expected) EXPECT_EQ(code_at(x, y), 3);
        EXPECT_EQ(pen(PEN_LIVE).x, c.x);
        EXPECT_EQ(pen(PEN_LIVE).y, c.y);
        EXPECT_EQ(pen(PEN_LIVE).marker, MARKER_BLOCK);
        EXPECT_EQ(pen(PEN_LIVE), located_like(PEN_LIVE));
        expect_plot_flags_off();

        // A pen in block state redraws its outline, and keeps its state.
        toggle_marker(ctx(), PEN_LIVE);
        EXPECT_EQ(picture(), bare);
        EXPECT_EQ(pen(PEN_LIVE).marker, MARKER_BLOCK);
        expect_plot_flags_off();
    }
}

// --- hiding the cursor ---

TEST_F(CursorTest, HideCursorSkipsAsManyRequestsAsItsDrawingWasHandedOver) {
    for (const std::int8_t kept : {std::int8_t{0}, std::int8_t{-1}, std::int8_t{-2}}) {
        SCOPED_TRACE(int{kept});
        fill_picture(0);
        const auto bare = picture();
        put_pen(PEN_LIVE, 160, 100, MARKER_CROSS);
        toggle_marker(ctx(), PEN_LIVE);
        const auto with_cursor = picture();
        state().keep_cursor_image = kept;

        for (int skipped = 0; skipped < -kept; ++skipped) {
            hide_cursor(ctx(), PEN_LIVE);
            EXPECT_EQ(picture(), with_cursor);
        }
        hide_cursor(ctx(), PEN_LIVE);
        EXPECT_EQ(picture(), bare);
        hide_cursor(ctx(), PEN_LIVE);
        EXPECT_EQ(picture(), with_cursor) << "the count is used up: a request toggles the shape";
    }
}

TEST_F(CursorTest, ACursorHandedOverToThePointStaysAsItsMarkerWhileTheCursorMoves) {
    fill_with_stripes();
    const auto bare = picture();
    put_pen(PEN_LIVE, 100, 100, MARKER_CROSS);
    toggle_marker(ctx(), PEN_LIVE);

    // A point confirmed while more are needed: its marker is the cursor's drawing.
    push_point_history(ctx());
    --state().keep_cursor_image;
    // The cursor moves on: hide, step, draw again.
    hide_cursor(ctx(), PEN_LIVE);
    for (int i = 0; i < 20; ++i) step_right(ctx(), PEN_LIVE);
    toggle_marker(ctx(), PEN_LIVE);

    EXPECT_EQ(changed_since(bare), joined({cross_hair_at(100, 100), cross_hair_at(120, 100)}));
    // Its next move takes the cursor's own drawing along.
    hide_cursor(ctx(), PEN_LIVE);
    for (int i = 0; i < 20; ++i) step_right(ctx(), PEN_LIVE);
    toggle_marker(ctx(), PEN_LIVE);
    EXPECT_EQ(changed_since(bare), joined({cross_hair_at(100, 100), cross_hair_at(140, 100)}));

    erase_all_markers(ctx());
    EXPECT_EQ(picture(), bare);
    for (PenSlot slot : {PEN_LIVE, PEN_NEWEST, PEN_PREVIOUS}) EXPECT_EQ(pen(slot).marker, MARKER_NONE) << int{slot};
}

// --- all the markers ---

TEST_F(CursorTest, EraseAllMarkersTakesEveryShapeOffAndClearsTheMarkers) {
    fill_with_stripes();
    const auto bare = picture();
    state().span_x = 30;
    state().span_y = 15;
    put_pen(PEN_PREVIOUS, 10, 20, MARKER_NONE);
    toggle_block_outline(ctx(), PEN_PREVIOUS);
    put_pen(PEN_NEWEST, 200, 50, MARKER_CROSS);
    toggle_marker(ctx(), PEN_NEWEST);
    // The cursor's own marker is not what tells whether it is on the picture.
    put_pen(PEN_LIVE, 100, 150, MARKER_NONE);
    toggle_marker(ctx(), PEN_LIVE);
    ASSERT_NE(picture(), bare);

    erase_all_markers(ctx());

    EXPECT_EQ(picture(), bare);
    for (PenSlot slot : {PEN_LIVE, PEN_NEWEST, PEN_PREVIOUS}) EXPECT_EQ(pen(slot).marker, MARKER_NONE) << int{slot};
    expect_plot_flags_off();
}

TEST_F(CursorTest, EraseAllMarkersLeavesACursorWhoseDrawingBelongsToPenOne) {
    fill_picture(0);
    const auto bare = picture();
    put_pen(PEN_LIVE, 60, 60, MARKER_CROSS);
    toggle_marker(ctx(), PEN_LIVE);
    push_point_history(ctx());  // pen 1 on the cursor's point, marked
    state().keep_cursor_image = -1;

    erase_all_markers(ctx());

    EXPECT_EQ(picture(), bare) << "pen 1 took the one drawing off, the cursor left it";
    for (PenSlot slot : {PEN_LIVE, PEN_NEWEST, PEN_PREVIOUS}) EXPECT_EQ(pen(slot).marker, MARKER_NONE) << int{slot};
    // The next cursor drawn is the cursor's own: hiding it takes it off.
    toggle_marker(ctx(), PEN_LIVE);
    hide_cursor(ctx(), PEN_LIVE);
    EXPECT_EQ(picture(), bare);
}

TEST_F(CursorTest, EraseAllMarkersTogglesTwoMarkedPensOnOnePointTwice) {
    fill_picture(0);
    const auto bare = picture();
    put_pen(PEN_NEWEST, 80, 40, MARKER_CROSS);
    toggle_marker(ctx(), PEN_NEWEST);
    const auto one_drawing = picture();
    copy_pen(ctx(), PEN_PREVIOUS, PEN_NEWEST);
    put_pen(PEN_LIVE, 200, 150, MARKER_CROSS);
    toggle_marker(ctx(), PEN_LIVE);

    erase_all_markers(ctx());

    // The first toggle erases the drawing, the second draws it again; the cursor goes.
    EXPECT_EQ(picture(), one_drawing);
    EXPECT_NE(picture(), bare);
    for (PenSlot slot : {PEN_LIVE, PEN_NEWEST, PEN_PREVIOUS}) EXPECT_EQ(pen(slot).marker, MARKER_NONE) << int{slot};
}

TEST_F(CursorTest, ToggleAllMarkersTakesTheMarkedShapesOffAndPutsThemBack) {
    fill_with_stripes();
    const auto bare = picture();
    state().span_x = 40;
    state().span_y = 30;
    put_pen(PEN_PREVIOUS, 20, 20, MARKER_NONE);
    toggle_block_outline(ctx(), PEN_PREVIOUS);
    put_pen(PEN_NEWEST, 250, 100, MARKER_CROSS);
    toggle_marker(ctx(), PEN_NEWEST);
    put_pen(PEN_LIVE, 150, 180, MARKER_CROSS);
    toggle_marker(ctx(), PEN_LIVE);
    // Toggling is not hiding: the cursor's count is not consulted.
    state().keep_cursor_image = -1;
    const auto with_shapes = picture();

    toggle_all_markers(ctx());
    EXPECT_EQ(picture(), bare);

    toggle_all_markers(ctx());
    EXPECT_EQ(picture(), with_shapes);

    EXPECT_EQ(pen(PEN_PREVIOUS).marker, MARKER_BLOCK);
    EXPECT_EQ(pen(PEN_NEWEST).marker, MARKER_CROSS);
    EXPECT_EQ(pen(PEN_LIVE).marker, MARKER_CROSS);
    expect_plot_flags_off();
    hide_cursor(ctx(), PEN_LIVE);
    EXPECT_EQ(picture(), with_shapes) << "the cursor's drawing is still handed over";
}

TEST_F(CursorTest, ToggleAllMarkersPassesOverPensWithoutAMarker) {
    fill_with_stripes();
    const auto bare = picture();
    put_pen(PEN_PREVIOUS, 30, 30, MARKER_NONE);
    put_pen(PEN_NEWEST, 60, 60, MARKER_CROSS);
    put_pen(PEN_LIVE, 90, 90, MARKER_NONE);

    toggle_all_markers(ctx());

    EXPECT_EQ(changed_since(bare), cross_hair_at(60, 60));
}

}  // namespace
