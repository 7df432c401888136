// Paint and Repaint on the frame buffer of a virtual PC: the regions they
// cover, the room of their run stack, Esc, and their ending; then both modes
// as the user meets them in the whole program.

#include "modes/paint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/bios_keyboard.h"
#include "platform/cpu.h"
#include "raster/brush.h"
#include "raster/cursor_drawing.h"
#include "raster/pen_record.h"
#include "state/edit_modes.h"
#include "support/cross_hair.h"
#include "support/edit_screen_fixture.h"
#include "support/program_fixture.h"
#include "support/scan_codes.h"

namespace {

using namespace chroma;
namespace scan = testing_support::scan;

constexpr int WIDTH = 320, HEIGHT = 200, ALL_POINTS = WIDTH * HEIGHT;

struct Point {
    int x, y;
    bool operator==(const Point&) const = default;
    auto operator<=>(const Point&) const = default;
};

// The 20 points the cross-hair inverts around its centre.
std::vector<Point> cross_hair_points(Point at) {
    std::vector<Point> points;
    for (auto [dx, dy] : testing_support::CROSS_HAIR_OFFSETS) points.push_back({at.x + dx, at.y + dy});
    return points;
}

// The fill patterns at load, by their definitions: index 4 a checkerboard of 3
// and 0, 5 one of 1 and 2, 6 square rings of 1 (outermost) and 2, 7 diagonal
// lines of 3 on 1.
int pattern_code(int colour_index, int x, int y) {
    const int r = y % 8, c = x % 8;
    switch (colour_index) {
        case 4: return (r + c) % 2 == 0 ? 3 : 0;
        case 5: return (r + c) % 2 == 0 ? 1 : 2;
        case 6: return std::min({r, c, 7 - r, 7 - c}) % 2 == 0 ? 1 : 2;
        default: return (r + c) % 3 == 0 ? 3 : 1;
    }
}

enum class Walk { paint, repaint };
const char* name_of(Walk w) { return w == Walk::paint ? "Paint" : "Repaint"; }

class PaintTest : public ::testing::Test {
protected:
    Context& ctx() { return program.context(); }
    EditorState& state() { return program.state(); }
    PenRecord& pen(PenSlot slot) { return state().pens[slot]; }

    std::uint8_t& byte_of(Point p) { return program.picture_screen()[(p.y % 2) * 0x2000 + 80 * (p.y / 2) + p.x / 4]; }
    int code_at(Point p) { return (byte_of(p) >> (6 - 2 * (p.x % 4))) & 3; }
    void set_code(Point p, int code) {
        const int shift = 6 - 2 * (p.x % 4);
        byte_of(p) = static_cast<std::uint8_t>((byte_of(p) & ~(3 << shift)) | (code << shift));
    }
    void fill_picture(int code) {
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) set_code({x, y}, code);
    }
    int count_of(int code) {
        int n = 0;
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) n += code_at({x, y}) == code;
        return n;
    }
    // Every point of the picture against what `expected` says it should hold;
    // the first few that differ are reported.
    void expect_picture(const std::function<int(Point)>& expected) {
        int wrong = 0;
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x)
                if (code_at({x, y}) != expected({x, y}) && ++wrong <= 5)
                    ADD_FAILURE() << "(" << x << ", " << y << ") holds " << code_at({x, y}) << ", not "
                                  << expected({x, y});
        EXPECT_EQ(wrong, 0);
    }
    // The edge points of the rectangle from (left, top) to (right, bottom).
    void outline(Point top_left, Point bottom_right, int code) {
        for (int x = top_left.x; x <= bottom_right.x; ++x) {
            set_code({x, top_left.y}, code);
            set_code({x, bottom_right.y}, code);
        }
        for (int y = top_left.y; y <= bottom_right.y; ++y) {
            set_code({top_left.x, y}, code);
            set_code({bottom_right.x, y}, code);
        }
    }

    // The colour first, so that the pen's colour fields describe it.
    void seed(Point at, std::uint8_t colour) {
        state().current_colour = colour;
        place_pen(ctx(), PEN_LIVE, static_cast<std::uint16_t>(at.x), static_cast<std::uint8_t>(at.y));
    }
    void walk(Walk w, std::uint16_t capacity = RUN_STACK_CAPACITY) {
        if (w == Walk::paint) paint_walk(ctx(), capacity);
        else repaint_walk(ctx(), capacity);
    }
    Point cursor() { return {pen(PEN_LIVE).x, pen(PEN_LIVE).y}; }
    // The ending draws the cross-hair on the pen; a second drawing takes it off.
    void take_cursor_off() { toggle_marker(ctx(), PEN_LIVE); }
    std::uint64_t bells() { return program.machine().bells(); }

    // Keystrokes typed now, through the BIOS's keyboard interrupt into its buffer.
    void type_now(std::initializer_list<std::uint8_t> makes) {
        platform::cpu::enable_interrupts(ctx().pc);
        for (std::uint8_t make : makes) {
            machine::Machine& m = program.machine();
            m.keyboard().press(make, m.now());
            m.keyboard().release(make, m.now());
            platform::cpu::pause(ctx().pc, std::chrono::milliseconds(20));
        }
    }
    std::optional<platform::bios_keyboard::Keystroke> key_waiting() {
        return platform::bios_keyboard::key_status(ctx().pc);
    }

    testing_support::ProgramFixture program;
};

// The picture's bytes that hold no points, behind each bank.
constexpr std::pair<int, int> GAPS[] = {{0x1F40, 0x2000}, {0x3F40, 0x4000}};
constexpr std::uint8_t GAP_FILLER = 0xA5;

// --- the empty picture ---

struct SeedCase {
    Walk walk;
    std::uint8_t colour;
    Point seed;
};
constexpr SeedCase EMPTY_PICTURE_SEEDS[] = {
    {Walk::paint, 1, {160, 100}}, {Walk::paint, 1, {0, 0}},     {Walk::paint, 1, {319, 0}},
    {Walk::paint, 1, {0, 199}},   {Walk::paint, 1, {319, 199}}, {Walk::repaint, 2, {160, 100}},
    {Walk::repaint, 2, {0, 0}},   {Walk::repaint, 2, {319, 0}}, {Walk::repaint, 2, {0, 199}},
    {Walk::repaint, 2, {319, 199}},
};

void PrintTo(const SeedCase& c, std::ostream* out) { *out << name_of(c.walk) << " from (" << c.seed.x << ", " << c.seed.y << ")"; }

// Paint0x0, Repaint160x100, ...
std::string seed_name(const SeedCase& c) {
    return name_of(c.walk) + std::string("From") + std::to_string(c.seed.x) + "x" + std::to_string(c.seed.y);
}

class AWalkOfTheEmptyPicture : public PaintTest, public ::testing::WithParamInterface<SeedCase> {};

TEST_P(AWalkOfTheEmptyPicture, CoversItFromAnySeedAndTheCursorComesBackToIt) {
    const SeedCase& c = GetParam();
    fill_picture(0);
    for (auto [from, to] : GAPS) std::fill(&program.picture_screen()[from], &program.picture_screen()[to], GAP_FILLER);
    const auto bells_before = bells();
    seed(c.seed, c.colour);

    walk(c.walk);

    EXPECT_EQ(bells(), bells_before);
    EXPECT_EQ(cursor(), c.seed);
    take_cursor_off();
    EXPECT_EQ(count_of(c.colour), ALL_POINTS);
    for (auto [from, to] : GAPS)
        EXPECT_TRUE(std::all_of(&program.picture_screen()[from], &program.picture_screen()[to],
                                [](std::uint8_t b) { return b == GAP_FILLER; }))
            << "nothing is written beside the picture";
}

INSTANTIATE_TEST_SUITE_P(Seeds, AWalkOfTheEmptyPicture, ::testing::ValuesIn(EMPTY_PICTURE_SEEDS),
                         [](const auto& test) { return seed_name(test.param); });

// Over the empty picture the walk snakes row by row: from the centre through
// the lower half and then the upper half, from a corner through the whole
// picture, two runs a row. A run stack one run too small gives up.
// A walk given room for `room` runs, the most it needs or one less.
struct RunStackCase {
    SeedCase walk;
    std::uint16_t room;
    bool room_enough;
};

void PrintTo(const RunStackCase& c, std::ostream* out) {
    PrintTo(c.walk, out);
    *out << " with room for " << c.room << " runs";
}

std::vector<RunStackCase> deepest_stacks_and_one_less() {
    const std::pair<SeedCase, std::uint16_t> deepest[] = {
        {{Walk::paint, 1, {160, 100}}, 204},   {{Walk::paint, 1, {0, 0}}, 398},
        {{Walk::paint, 1, {319, 199}}, 398},   {{Walk::repaint, 2, {160, 100}}, 204},
        {{Walk::repaint, 2, {0, 0}}, 398},     {{Walk::repaint, 2, {319, 199}}, 398},
    };
    std::vector<RunStackCase> cases;
    for (const auto& [walk, runs] : deepest) {
        cases.push_back({walk, runs, true});
        cases.push_back({walk, static_cast<std::uint16_t>(runs - 1), false});
    }
    return cases;
}

class TheRunStack : public PaintTest, public ::testing::WithParamInterface<RunStackCase> {};

TEST_P(TheRunStack, HoldsAtMost204RunsFromTheCentreAnd398FromACorner) {
    const RunStackCase& c = GetParam();
    fill_picture(0);
    const auto bells_before = bells();
    seed(c.walk.seed, c.walk.colour);

    walk(c.walk.walk, c.room);

    EXPECT_EQ(bells() - bells_before, c.room_enough ? 0u : 1u);
    take_cursor_off();
    if (c.room_enough) {
        EXPECT_EQ(count_of(c.walk.colour), ALL_POINTS);
    } else {
        EXPECT_GT(count_of(0), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(DeepestWalks, TheRunStack, ::testing::ValuesIn(deepest_stacks_and_one_less()),
                         [](const auto& test) { return seed_name(test.param.walk) + "WithRoomFor" + std::to_string(test.param.room); });

// --- what bounds the regions ---

TEST_F(PaintTest, NothingHappensWhereTheSeedCannotBeTaken) {
    struct Case {
        Walk walk;
        int picture;
        std::uint8_t colour;
    };
    const Case cases[] = {
        // Colour 1 covers only colour 0 at the precedences of load; colour 0 covers nothing.
        {Walk::paint, 1, 1},   {Walk::paint, 2, 1},   {Walk::paint, 3, 1},   {Walk::paint, 0, 0},
        {Walk::paint, 1, 4},
        // Repaint with the seed's own colour.
        {Walk::repaint, 0, 0}, {Walk::repaint, 1, 1}, {Walk::repaint, 2, 2}, {Walk::repaint, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << name_of(c.walk) << " with colour " << int{c.colour} << " on colour "
                                        << c.picture);
        fill_picture(c.picture);
        const auto bells_before = bells();
        seed({50, 60}, c.colour);

        walk(c.walk);

        EXPECT_EQ(bells(), bells_before);
        EXPECT_EQ(cursor(), (Point{50, 60}));
        take_cursor_off();
        EXPECT_EQ(count_of(c.picture), ALL_POINTS);
    }
}

// A diamond of one-point-wide diagonal lines |dx| + |dy| = 20 about the
// centre: its points touch only at their corners. Paint stays inside it,
// Repaint slips between them.
TEST_F(PaintTest, ADiagonalOutlineBoundsPaintButNotRepaint) {
    const auto on_diamond = [](Point p) { return std::abs(p.x - 160) + std::abs(p.y - 100) == 20; };
    const auto inside = [](Point p) { return std::abs(p.x - 160) + std::abs(p.y - 100) < 20; };
    struct Case {
        Walk walk;
        std::function<int(Point)> expected;
    };
    const Case cases[] = {
        {Walk::paint, [&](Point p) { return on_diamond(p) ? 1 : inside(p) ? 2 : 0; }},
        {Walk::repaint, [&](Point p) { return on_diamond(p) ? 1 : 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(name_of(c.walk));
        fill_picture(0);
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x)
                if (on_diamond({x, y})) set_code({x, y}, 1);
        const auto bells_before = bells();
        seed({160, 100}, 2);

        walk(c.walk);

        EXPECT_EQ(bells(), bells_before);
        take_cursor_off();
        expect_picture(c.expected);
    }
}

// A box outline from (100, 50) to (140, 80) around an inside of one colour;
// the seed is inside.
TEST_F(PaintTest, PrecedenceBoundsPaintWhileRepaintGoesByTheSeedsColourAlone) {
    struct Case {
        const char* name;
        Walk walk;
        std::uint8_t colour;
        int outline, inside;
        std::array<std::uint8_t, 8> precedence;
        int expected_outline, expected_inside, expected_outside;
    };
    constexpr std::array<std::uint8_t, 8> AT_LOAD{0, 1, 1, 1, 1, 1, 1, 1};
    const Case cases[] = {
        {"an outline of equal precedence bounds Paint", Walk::paint, 1, 2, 0, AT_LOAD, 2, 1, 0},
        {"an outline of higher precedence bounds Paint", Walk::paint, 1, 2, 0, {0, 1, 2, 1, 1, 1, 1, 1}, 2, 1, 0},
        {"a colour raised above the outline's paints over it", Walk::paint, 1, 2, 0, {0, 2, 1, 1, 1, 1, 1, 1}, 1, 1, 1},
        {"an outline of lower precedence is painted over", Walk::paint, 1, 3, 0, {0, 1, 1, 0, 1, 1, 1, 1}, 1, 1, 1},
        {"a pattern's own precedence bounds Paint", Walk::paint, 5, 3, 0, {0, 1, 1, 1, 1, 1, 1, 1}, 3, -1, 0},
        {"Repaint stops at an outline of lower precedence", Walk::repaint, 1, 3, 0, {0, 1, 1, 0, 1, 1, 1, 1}, 3, 1, 0},
        {"Repaint covers a colour of higher precedence", Walk::repaint, 1, 3, 2, {0, 1, 3, 1, 1, 1, 1, 1}, 3, 1, 0},
        {"Paint cannot start on that colour", Walk::paint, 1, 3, 2, {0, 1, 3, 1, 1, 1, 1, 1}, 3, 2, 0},
    };
    const Point top_left{100, 50}, bottom_right{140, 80};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill_picture(0);
        for (int y = top_left.y + 1; y < bottom_right.y; ++y)
            for (int x = top_left.x + 1; x < bottom_right.x; ++x) set_code({x, y}, c.inside);
        outline(top_left, bottom_right, c.outline);
        state().precedence = c.precedence;
        seed({120, 65}, c.colour);

        walk(c.walk);

        take_cursor_off();
        expect_picture([&](Point p) {
            const bool on_outline =
                (p.x == top_left.x || p.x == bottom_right.x || p.y == top_left.y || p.y == bottom_right.y) &&
                p.x >= top_left.x && p.x <= bottom_right.x && p.y >= top_left.y && p.y <= bottom_right.y;
            const bool within = p.x > top_left.x && p.x < bottom_right.x && p.y > top_left.y && p.y < bottom_right.y;
            if (on_outline) return c.expected_outline;
            if (!within) return c.expected_outside;
            // -1: the current colour is a pattern, whose code at the point is written.
            return c.expected_inside < 0 ? pattern_code(c.colour, p.x, p.y) : c.expected_inside;
        });
    }
}

// --- patterns ---

// The checkerboard's colour-0 points stay paintable after they are painted,
// so the walk enters them again and turns at nearly every point.
TEST_F(PaintTest, TheCheckerboardIsAbandonedOverTheEmptyPictureButFillsABox) {
    fill_picture(0);
    seed({160, 100}, 4);

    walk(Walk::paint);

    EXPECT_EQ(bells(), 1u);
    EXPECT_NE(cursor(), (Point{160, 100})) << "the cursor stays on the last painted point";
    take_cursor_off();
    int left_unpainted = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            const int code = code_at({x, y});
            if (code != 0) {
                EXPECT_EQ(code, pattern_code(4, x, y));
            }
            left_unpainted += code == 0 && pattern_code(4, x, y) == 3;
        }
    EXPECT_GT(left_unpainted, 0);
    EXPECT_GT(count_of(3), 0);

    // A 20 x 20 inside, from (100, 50) to (119, 69), within an outline of colour 1.
    fill_picture(0);
    outline({99, 49}, {120, 70}, 1);
    seed({110, 60}, 4);

    walk(Walk::paint);

    EXPECT_EQ(bells(), 1u) << "no second beep";
    EXPECT_EQ(cursor(), (Point{110, 60}));
    take_cursor_off();
    expect_picture([](Point p) {
        if (p.x >= 100 && p.x <= 119 && p.y >= 50 && p.y <= 69) return pattern_code(4, p.x, p.y);
        const bool on_outline = p.x >= 99 && p.x <= 120 && p.y >= 49 && p.y <= 70;
        return on_outline ? 1 : 0;
    });
}

// Patterns 2 to 4 hold no colour 0, so over the empty picture nothing painted
// is entered again; the first pattern runs as well, and runs out of stack.
TEST_F(PaintTest, RepaintWithAnyPatternRuns) {
    for (std::uint8_t pattern : {5, 6, 7}) {
        SCOPED_TRACE(int{pattern});
        fill_picture(0);
        const auto bells_before = bells();
        seed({160, 100}, pattern);

        walk(Walk::repaint);

        EXPECT_EQ(bells(), bells_before);
        EXPECT_EQ(cursor(), (Point{160, 100}));
        take_cursor_off();
        expect_picture([&](Point p) { return pattern_code(pattern, p.x, p.y); });
    }
    fill_picture(0);
    const auto bells_before = bells();
    seed({160, 100}, 4);

    walk(Walk::repaint);

    EXPECT_EQ(bells() - bells_before, 1u);
    take_cursor_off();
    EXPECT_GT(count_of(3), 0);
}

// --- running out of room ---

// 1,500 points of colours 1 to 3 at places of a fixed pseudo-random sequence
// (the minimal standard generator from 1), none on the seed; a place drawn
// twice keeps its last colour.
std::map<Point, int> scattered_points() {
    std::map<Point, int> points;
    std::uint64_t v = 1;
    auto next = [&v] { return v = v * 48271 % 2147483647; };
    for (int i = 0; i < 1500; ++i) {
        const int x = static_cast<int>(next() % WIDTH);
        const int y = static_cast<int>(next() % HEIGHT);
        const int code = 1 + static_cast<int>(next() % 3);
        if (Point{x, y} != Point{160, 100}) points[{x, y}] = code;
    }
    return points;
}

TEST_F(PaintTest, ScatteredPointsMakeTheWalkTurnEverywhereAndRunOutOfStack) {
    const auto points = scattered_points();
    for (auto [w, colour] : {std::pair{Walk::paint, 1}, std::pair{Walk::repaint, 2}}) {
        SCOPED_TRACE(name_of(w));
        fill_picture(0);
        for (auto [p, code] : points) set_code(p, code);
        const auto bells_before = bells();
        seed({160, 100}, static_cast<std::uint8_t>(colour));

        walk(w);

        EXPECT_EQ(bells() - bells_before, 1u);
        take_cursor_off();
        for (auto [p, code] : points) EXPECT_EQ(code_at(p), code);
        EXPECT_GT(count_of(0), 0) << "part of the area is left";
        EXPECT_GT(count_of(colour), 1000) << "part of it is painted";
    }
}

// Two columns wide, a walk turns at every point. Three such strips, joined at
// the bottom (by (2, 199)) and at the top (by (5, 0)), the third ending with
// the single point (6, 108), all else colour 1: from (0, 0) the walk goes down
// the first strip (397 runs when it reaches (1, 199)), up the second (795 at
// (4, 0)) and down the third, where it reaches (6, 108) with its 1,011th run.
// It leaves (0, 199) and (3, 0) for the way back.
TEST_F(PaintTest, BoxAndCircleFillsHaveRoomForOneRunLessThanPaintMode) {
    struct Case {
        const char* entry;
        void (*run)(Context&);
        std::uint64_t beeps;
        Point cursor;
        std::vector<Point> left;
    };
    const Case cases[] = {
        {"Paint mode", paint_handler, 0, {0, 0}, {}},
        {"the figures' fill", paint_fill, 1, {6, 108}, {{0, 199}, {3, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        fill_picture(1);
        for (int y = 0; y < HEIGHT; ++y)
            for (int x : {0, 1, 3, 4}) set_code({x, y}, 0);
        set_code({2, 199}, 0);
        set_code({5, 0}, 0);
        for (int y = 0; y < 108; ++y)
            for (int x : {6, 7}) set_code({x, y}, 0);
        set_code({6, 108}, 0);
        const int open = count_of(0);
        const auto bells_before = bells();
        seed({0, 0}, 2);

        c.run(ctx());

        EXPECT_EQ(bells() - bells_before, c.beeps);
        EXPECT_EQ(cursor(), c.cursor);
        take_cursor_off();
        EXPECT_EQ(count_of(2), open - static_cast<int>(c.left.size()));
        for (Point p : c.left) EXPECT_EQ(code_at(p), 0);
    }
}

// --- Esc ---

// From the centre of the empty picture the walk goes right to the edge and
// first turns on stepping down to (319, 101), then left to (318, 101).
TEST_F(PaintTest, EscStopsTheWalkAtItsNextTurnAndOtherKeysAreThrownAway) {
    struct Case {
        const char* keys;
        std::vector<std::uint8_t> makes;
        Point last;
    };
    const Case cases[] = {
        {"Esc", {scan::ESC}, {319, 101}},
        {"A, Esc", {scan::A, scan::ESC}, {318, 101}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        fill_picture(0);
        for (std::uint8_t make : c.makes) type_now({make});
        const auto bells_before = bells();
        seed({160, 100}, 1);

        walk(Walk::paint);

        EXPECT_EQ(bells() - bells_before, 1u);
        EXPECT_EQ(cursor(), c.last);
        EXPECT_FALSE(key_waiting()) << "the keys were read";
        take_cursor_off();
        expect_picture([&](Point p) {
            const bool on_row = p.y == 100 && p.x >= 160;
            const bool turned = p.y == 101 && p.x >= c.last.x;
            return on_row || turned ? 1 : 0;
        });
    }
}

TEST_F(PaintTest, AWalkThatNeverTurnsDoesNotLookAtTheKeyboard) {
    fill_picture(1);
    for (int x = 100; x <= 220; ++x) set_code({x, 100}, 0);
    type_now({scan::ESC});
    seed({160, 100}, 2);

    walk(Walk::paint);

    EXPECT_EQ(bells(), 0u);
    take_cursor_off();
    EXPECT_EQ(count_of(2), 121);
    const auto waiting = key_waiting();
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->character, 0x1B);
}

// --- the ending ---

TEST_F(PaintTest, TheWalkPlotsSinglePointsAndTheEndingPutsTheSettingsBackAndWaitsForASeed) {
    state().width = WIDTH_LARGE;
    state().fill_direction = FILL_DOWN;
    set_drawing_bounds(ctx());
    pen(PEN_NEWEST).marker = MARKER_CROSS;
    pen(PEN_PREVIOUS).marker = MARKER_CROSS;
    state().keep_cursor_image = -1;
    fill_picture(0);
    outline({100, 50}, {140, 80}, 1);
    seed({120, 65}, 2);

    walk(Walk::paint);

    const EditorState& s = state();
    EXPECT_EQ(s.width, WIDTH_LARGE);
    EXPECT_EQ(s.fill_direction, FILL_DOWN);
    EXPECT_EQ(std::vector<int>({s.x_min, s.x_max, s.y_min, s.y_max}), std::vector<int>({2, 317, 2, 197}));
    EXPECT_EQ(pen(PEN_LIVE).marker, MARKER_CROSS);
    EXPECT_EQ(pen(PEN_NEWEST).marker, MARKER_NONE);
    EXPECT_EQ(pen(PEN_PREVIOUS).marker, MARKER_NONE);
    EXPECT_EQ(cursor(), (Point{120, 65}));
    // The cross-hair is on the picture, in inverted points around the seed,
    // and it is the cursor's own: hiding the cursor takes it off.
    const auto cross = cross_hair_points({120, 65});
    for (Point p : cross) EXPECT_EQ(code_at(p), 1) << "colour 2 inverted";
    hide_cursor(ctx(), PEN_LIVE);
    // The brush was one point and no colour ran down: the outline holds.
    expect_picture([](Point p) {
        if (p.x > 100 && p.x < 140 && p.y > 50 && p.y < 80) return 2;
        return p.x >= 100 && p.x <= 140 && p.y >= 50 && p.y <= 80 ? 1 : 0;
    });
}

// Stopped at the picture's right edge, the walk's last point lies beyond the
// bounds of width Large (x 2..317); the cursor stands on the nearest point
// inside them, and its cross-hair comes off without a trace.
TEST_F(PaintTest, AfterAnAbandonedWalkTheCursorIsKeptInsideTheBoundsOfTheRestoredWidth) {
    struct Case {
        std::uint8_t width;
        Point cursor;
    };
    const Case cases[] = {{WIDTH_SMALL, {319, 101}}, {WIDTH_MEDIUM, {318, 101}}, {WIDTH_LARGE, {317, 101}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.width});
        state().width = c.width;
        set_drawing_bounds(ctx());
        fill_picture(0);
        type_now({scan::ESC});
        seed({160, 100}, 1);

        walk(Walk::paint);

        EXPECT_EQ(cursor(), c.cursor);
        // The edit loop takes the cursor off before it moves it.
        take_cursor_off();
        EXPECT_EQ(cursor(), c.cursor);
        expect_picture([](Point p) { return (p.y == 100 && p.x >= 160) || p == Point{319, 101} ? 1 : 0; });
    }
}

// --- the whole program ---

class PaintModes : public testing_support::EditScreenTest {
protected:
    int code_at(Point p) {
        const auto screen = f.machine().memory().frame_buffer();
        return (screen[(p.y % 2) * 0x2000 + (p.y / 2) * 80 + p.x / 4] >> (6 - 2 * (p.x % 4))) & 3;
    }
    // The whole picture holds `code`, but for the cross-hair at the centre, which inverts it.
    void expect_all_but_the_cursor(int code) {
        const auto cross = cross_hair_points({160, 100});
        const std::set<Point> cursor(cross.begin(), cross.end());
        int wrong = 0;
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) wrong += code_at({x, y}) != (cursor.contains({x, y}) ? 3 - code : code);
        EXPECT_EQ(wrong, 0);
    }
    std::uint64_t bells() { return f.machine().bells(); }
};

TEST_F(PaintModes, PaintFillsTheEmptyPictureFromTheCursorAndBackspaceTakesItBack) {
    std::uint64_t bells_before = 0;
    at(0, [&] { bells_before = bells(); });
    tap(10, scan::P);
    confirm(100);
    at(400, [&] {
        EXPECT_EQ(state().current_mode, MODE_PAINT);
        EXPECT_EQ(state().pens[PEN_LIVE].x, 160);
        EXPECT_EQ(state().pens[PEN_LIVE].y, 100);
        EXPECT_EQ(bells(), bells_before);
        expect_all_but_the_cursor(1);
    });
    tap(500, scan::BACKSPACE);
    at(700, [&] { expect_all_but_the_cursor(0); });
    run();
}

TEST_F(PaintModes, RepaintTurnsTheRegionUnderTheCursorIntoTheCurrentColour) {
    tap(10, scan::P);
    confirm(100);
    tap(400, scan::R);
    tap(450, scan::F3);
    confirm(500);
    at(800, [&] {
        EXPECT_EQ(state().current_mode, MODE_REPAINT);
        EXPECT_EQ(state().repaint_seed_colour, 1);
        expect_all_but_the_cursor(2);
    });
    // The next point is the next seed.
    tap(900, scan::F4);
    confirm(1000);
    at(1300, [&] { expect_all_but_the_cursor(3); });
    run();
}

}  // namespace
