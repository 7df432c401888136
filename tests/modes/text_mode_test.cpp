// Text mode and the font: the built-in glyphs, the cell grid and its cursor
// steps, glyphs drawn under the precedence rule and at every width, fonts
// whose cells cannot form a grid, and characters typed into the running
// program. Expected points are worked out from the glyph bytes, a row per
// byte, the most significant bit leftmost.

#include "modes/text_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "control/memory_layout.h"
#include "control/program_memory.h"
#include "frontend/game_port_calibration.h"
#include "frontend/programs.h"
#include "input/device_config.h"
#include "platform/memory.h"
#include "raster/brush.h"
#include "raster/cursor_drawing.h"
#include "raster/pen_record.h"
#include "startup/built_in_font.h"
#include "state/direction_code.h"
#include "state/edit_modes.h"
#include "state/editor_state.h"
#include "state/font.h"
#include "support/case_name.h"
#include "support/cross_hair.h"
#include "support/edit_screen_fixture.h"
#include "support/program_fixture.h"
#include "support/scan_codes.h"

namespace {

using namespace chroma;

// The defaulted three-way comparison orders points by x and then by y and also supplies equality.
// The sets and maps below need the order for their keys, and the expectations need the equality.
struct Point {
    int x, y;
    auto operator<=>(const Point&) const = default;
};
using Points = std::set<Point>;

// An 8 x 8 glyph, top row first.
using Glyph = std::array<std::uint8_t, 8>;
constexpr Glyph GLYPH_A{0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00};
constexpr Glyph GLYPH_g{0x00, 0x00, 0x76, 0xCC, 0xCC, 0x7C, 0x0C, 0xF8};
constexpr Glyph GLYPH_0{0x7C, 0xC6, 0xCE, 0xDE, 0xF6, 0xE6, 0x7C, 0x00};

// The points of a glyph with its top-left corner at `corner`, each of its
// points `across` points wide and `down` points high.
Points glyph_points(const Glyph& glyph, Point corner, int across = 1, int down = 1) {
    // Nothing is clipped: a glyph point outside the picture would stay in the result and could
    // never match what is read back, so callers must pass cells that fit. With `across` 2 and a
    // corner at x 32, bit 2 of a row becomes the points 36 and 37.
    Points out;
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
            if (glyph[row] & (0x80 >> column))
                for (int dy = 0; dy < down; ++dy)
                    for (int dx = 0; dx < across; ++dx)
                        out.insert({corner.x + column * across + dx, corner.y + row * down + dy});
    return out;
}

// The cross-hair around a point away from the picture's edges: four points
// out in each direction and the four diagonal neighbours.
Points cross_hair_points(Point at) {
    Points out;
    for (auto [dx, dy] : testing_support::CROSS_HAIR_OFFSETS) out.insert({at.x + dx, at.y + dy});
    return out;
}

// The graphics memory is interleaved: even rows lie in the first 0x2000 bytes, odd rows in the
// second, 80 bytes a row and four points a byte. (10, 16) is byte 8 * 80 + 2 = 642; (13, 21) is
// 0x2000 + 10 * 80 + 3 = 8,995. The point must be inside the picture, as no range is checked.
std::size_t byte_index(Point p) { return (p.y % 2) * 0x2000 + (p.y / 2) * 80 + p.x / 4; }
// The leftmost point of a byte is in its top two bits, so x 8 is shifted down by 6 and x 11 by 0.
int code_in(std::span<const std::uint8_t> screen, Point p) { return (screen[byte_index(p)] >> (6 - 2 * (p.x % 4))) & 3; }

// Every point of the picture and its colour code.
std::map<Point, int> codes_of(std::span<const std::uint8_t> screen) {
    // Points of code 0 get an entry too. The map therefore always has 64,000 entries and can be
    // compared whole with the one from picture_with, which shows a stray point as well as a
    // missing one.
    std::map<Point, int> out;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) out[{x, y}] = code_in(screen, {x, y});
    return out;
}

// The picture as expected: `code` at `drawn`, 0 elsewhere, then the points
// of `inverted` (the cursor) inverted.
std::map<Point, int> picture_with(const Points& drawn, int code, const Points& inverted) {
    std::map<Point, int> out;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) out[{x, y}] = drawn.contains({x, y}) ? code : 0;
    // Inverting both bits of a code is the same as 3 - code: the cursor shows as 3 over background
    // and as 1 over colour 2. An inverted point outside the picture would add an entry that
    // codes_of never has, so the cursor must be given away from the edges.
    for (Point p : inverted) out[p] = 3 - out[p];
    return out;
}

Points joined(std::initializer_list<Points> parts) {
    Points out;
    for (const Points& p : parts) out.insert(p.begin(), p.end());
    return out;
}

// --- the built-in font ---

// The adapter's glyphs as its character set's text form lists them.
std::map<int, Glyph> adapter_glyphs() {
    // The path is built from the source directory, so the working directory of the test run does
    // not matter. If the file cannot be opened the loop reads nothing and the map comes back
    // empty, which the size check in the test that uses it turns into a failure.
    std::ifstream in(std::string(CHROMA_SOURCE_DIR) + "/assets/cga-8x8.txt");
    std::map<int, Glyph> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // A line is two hex digits for the character code, one separator, then sixteen hex digits:
        // row i starts at column 3 + 2 * i, so the last row is at columns 17 and 18. A second line
        // for the same code would replace the first and leave the map short of 256.
        const int code = std::stoi(line.substr(0, 2), nullptr, 16);
        Glyph g{};
        for (int i = 0; i < 8; ++i) g[i] = static_cast<std::uint8_t>(std::stoi(line.substr(3 + 2 * i, 2), nullptr, 16));
        out[code] = g;
    }
    return out;
}

Glyph glyph_of(const Font& font, int character) {
    Glyph g{};
    // The glyph table starts at character 0x21, so "A" (0x41) is glyph 32 and begins at byte 256.
    // This holds only for cells of 8 x 8, which take 8 bytes each, and for characters from 0x21
    // up; a space would point before the table.
    std::copy_n(font.glyphs.begin() + (character - 0x21) * 8, 8, g.begin());
    return g;
}

TEST(BuiltInFont, HasEightByEightCellsTheSpareByteAndTheGlyphsOfA_g_And0) {
    const Font font = built_in_font();
    EXPECT_EQ(font.cell_width, 8);
    EXPECT_EQ(font.cell_height, 8);
    EXPECT_EQ(font.spare, 0x28);
    EXPECT_EQ(glyph_of(font, 'A'), GLYPH_A);
    EXPECT_EQ(glyph_of(font, 'g'), GLYPH_g);
    EXPECT_EQ(glyph_of(font, '0'), GLYPH_0);
}

TEST(BuiltInFont, HoldsTheAdaptersGlyphsFrom21To7FAndNothingAfterThem) {
    const Font font = built_in_font();
    const std::map<int, Glyph> adapter = adapter_glyphs();
    // This has to be an assertion that stops the test, because at() in the loop below would throw
    // for a character that was not read.
    ASSERT_EQ(adapter.size(), 256u);
    for (int c = 0x21; c <= 0x7F; ++c) EXPECT_EQ(glyph_of(font, c), adapter.at(c)) << std::hex << c;
    // 0x21 to 0x7F are 95 glyphs, so the first 760 bytes are in use and the rest of the table must
    // be zero.
    EXPECT_TRUE(std::all_of(font.glyphs.begin() + 95 * 8, font.glyphs.end(), [](std::uint8_t b) { return b == 0; }));
}

// --- the mode on its own, over a record in a booted PC ---

class TextModeTest : public ::testing::Test {
protected:
    // Each test gets a fixture of its own, so a test may overwrite the font, the precedence table
    // or the picture without restoring them.
    TextModeTest() {
        font() = built_in_font();
        clear_picture();
    }

    Context& ctx() { return program.context(); }
    EditorState& state() { return program.state(); }
    PenRecord& pen(PenSlot slot) { return state().pens[slot]; }
    // This is a reference to the font in the program's memory: a test that assigns to it changes
    // what setup_text_grid and draw_character read next.
    Font& font() { return font_of(ctx()); }
    Point cursor() { return {pen(PEN_LIVE).x, pen(PEN_LIVE).y}; }

    // Text mode entered as the edit loop enters it: the cursor a cross-hair
    // at `at`, then the grid set up.
    void enter(std::uint8_t width, Point at, std::uint8_t colour = 1) {
        // The width has to be stored before setup_text_grid, which sizes the cells from it, and so
        // does any change a test makes to the font. The marker is only recorded as a cross-hair
        // here, not drawn; after the set-up the picture holds one cross-hair, at the snapped
        // point.
        state().width = width;
        state().current_colour = colour;
        place_pen(ctx(), PEN_LIVE, static_cast<std::uint16_t>(at.x), static_cast<std::uint8_t>(at.y));
        pen(PEN_LIVE).marker = MARKER_CROSS;
        setup_text_grid(ctx());
    }
    void move_cursor_to(Point at) {
        toggle_marker(ctx(), PEN_LIVE);
        place_pen(ctx(), PEN_LIVE, static_cast<std::uint16_t>(at.x), static_cast<std::uint8_t>(at.y));
        toggle_marker(ctx(), PEN_LIVE);
    }

    void clear_picture() { std::fill(program.picture_screen().begin(), program.picture_screen().end(), 0); }
    void set_code(Point p, int code) {
        std::uint8_t& b = program.picture_screen()[byte_index(p)];
        const int shift = 6 - 2 * (p.x % 4);
        // The two bits are cleared before the new code is put in, so the other three points of the
        // byte keep theirs. For x 10 the shift is 2 and the bits cleared are 0x0C. The code must
        // be 0 to 3, or it would spill into a neighbour.
        b = static_cast<std::uint8_t>((b & ~(3 << shift)) | (code << shift));
    }
    int code_at(Point p) { return code_in(program.picture_screen(), p); }
    Points set_points() {
        Points out;
        // A point drawn with code 0 looks like background here. Tests whose drawing can contain
        // code 0, such as the pattern test, ask for the points one at a time instead.
        for (const auto& [p, code] : codes_of(program.picture_screen()))
            if (code != 0) out.insert(p);
        return out;
    }
    // What has been drawn, the cursor taken off first.
    Points drawn_points() {
        // This changes the picture: the cursor stays off afterwards. A test that also checks the
        // cursor has to call set_points before it.
        erase_all_markers(ctx());
        return set_points();
    }

    testing_support::ProgramFixture program;
};

TEST_F(TextModeTest, EnteringTheModeSizesTheGridFromTheFontAndTheWidthAndSnapsTheCursor) {
    struct Case {
        std::uint8_t font_width, font_height, width;
        Point at;
        int cell_width, cell_height, x_limit, y_limit;
        Point snapped;
    };
    // A limit is the corner of the last whole cell. For width 16 that is (320 / 16 - 1) * 16 =
    // 304; for height 16, 200 / 16 gives 12 whole rows and a limit of 176; for width 12, 26 whole
    // columns and 300. Snapping rounds down to a multiple of the cell and ignores the limit, so y
    // 199 with height 16 becomes 192.
    const Case cases[] = {
        {8, 8, WIDTH_SMALL, {13, 21}, 8, 8, 312, 192, {8, 16}},
        {8, 8, WIDTH_MEDIUM, {13, 21}, 16, 8, 304, 192, {0, 16}},
        {8, 8, WIDTH_LARGE, {40, 21}, 16, 16, 304, 176, {32, 16}},
        // Right of or below the last whole cell: the column or row whose cell the edge cuts.
        {8, 8, WIDTH_LARGE, {319, 199}, 16, 16, 304, 176, {304, 192}},
        {12, 8, WIDTH_SMALL, {315, 100}, 12, 8, 300, 192, {312, 96}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "font " << int(c.font_width) << "x" << int(c.font_height) << " width "
                                        << int(c.width) << " at " << c.at.x << "," << c.at.y);
        clear_picture();
        font().cell_width = c.font_width;
        font().cell_height = c.font_height;
        // Cleared for each case so that the 1 expected below must come from this set-up and cannot
        // be left over from the case before.
        state().points_needed = 0;
        enter(c.width, c.at);
        EXPECT_EQ(state().text_cell_width, c.cell_width);
        EXPECT_EQ(state().text_cell_height, c.cell_height);
        EXPECT_EQ(state().text_x_limit, c.x_limit);
        EXPECT_EQ(state().text_y_limit, c.y_limit);
        EXPECT_EQ(cursor(), c.snapped);
        EXPECT_EQ(pen(PEN_LIVE).byte_offset, byte_index(c.snapped));
        EXPECT_EQ(state().points_needed, 1);
        // cross_hair_points does not cut the cross-hair at an edge, so the comparison is made only
        // where all four arms fit. Of these cases only the one snapped to x 0 is left out.
        if (c.snapped.x >= 4 && c.snapped.x + 4 <= 319 && c.snapped.y >= 4 && c.snapped.y + 4 <= 199) {
            EXPECT_EQ(set_points(), cross_hair_points(c.snapped)) << "the cursor is drawn";
        }
        erase_all_markers(ctx());
    }
}

TEST_F(TextModeTest, TheDirectionsMoveTheCursorAWholeCellEachPartRefusedOnItsOwn) {
    struct Case {
        std::uint8_t width;
        Point from;
        std::uint8_t direction;
        Point to;
    };
    // The horizontal and vertical parts are tested against the limits separately: from (312, 96)
    // down-right still goes down to (312, 104), while from (0, 0) up-left does nothing. At width
    // Large the last step down ends at 176, although entering the mode can snap the cursor to 192.
    const Case cases[] = {
        {WIDTH_SMALL, {8, 16}, DIRECTION_RIGHT, {16, 16}},
        {WIDTH_SMALL, {8, 16}, DIRECTION_LEFT, {0, 16}},
        {WIDTH_SMALL, {0, 16}, DIRECTION_LEFT, {0, 16}},
        {WIDTH_SMALL, {304, 16}, DIRECTION_RIGHT, {312, 16}},
        {WIDTH_SMALL, {312, 16}, DIRECTION_RIGHT, {312, 16}},
        {WIDTH_SMALL, {8, 184}, DIRECTION_DOWN, {8, 192}},
        {WIDTH_SMALL, {8, 192}, DIRECTION_DOWN, {8, 192}},
        {WIDTH_SMALL, {8, 8}, DIRECTION_UP, {8, 0}},
        {WIDTH_SMALL, {8, 0}, DIRECTION_UP, {8, 0}},
        {WIDTH_SMALL, {0, 0}, DIRECTION_UP_LEFT, {0, 0}},
        {WIDTH_SMALL, {312, 96}, DIRECTION_DOWN_RIGHT, {312, 104}},
        {WIDTH_SMALL, {16, 192}, DIRECTION_DOWN_LEFT, {8, 192}},
        {WIDTH_SMALL, {16, 16}, DIRECTION_UP_RIGHT, {24, 8}},
        // Off the grid (a joystick moved it): the offset is kept.
        {WIDTH_SMALL, {13, 21}, DIRECTION_DOWN_RIGHT, {21, 29}},
        {WIDTH_MEDIUM, {288, 16}, DIRECTION_RIGHT, {304, 16}},
        {WIDTH_MEDIUM, {304, 16}, DIRECTION_RIGHT, {304, 16}},
        {WIDTH_MEDIUM, {16, 16}, DIRECTION_LEFT, {0, 16}},
        {WIDTH_LARGE, {16, 160}, DIRECTION_DOWN, {16, 176}},
        {WIDTH_LARGE, {16, 176}, DIRECTION_DOWN, {16, 176}},
        {WIDTH_LARGE, {16, 16}, DIRECTION_UP, {16, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << int(c.width) << " from " << c.from.x << "," << c.from.y
                                        << " direction " << int(c.direction));
        enter(c.width, {0, 0});
        // The start is set directly because enter would snap it to the grid, and the off-grid case
        // needs (13, 21) as it stands. Only the pen record is checked here, so the picture plays
        // no part.
        place_pen(ctx(), PEN_LIVE, static_cast<std::uint16_t>(c.from.x), static_cast<std::uint8_t>(c.from.y));
        step_text_cell(ctx(), PEN_LIVE, c.direction);
        EXPECT_EQ(cursor(), c.to);
        EXPECT_EQ(pen(PEN_LIVE).byte_offset, byte_index(c.to));
        // The byte offset and the mask must follow the coordinates, or later drawing at the pen
        // would hit another point. For x 21 the remainder is 1 and the mask 0x30.
        EXPECT_EQ(pen(PEN_LIVE).pixel_mask, 0xC0 >> (2 * (c.to.x % 4)));
        toggle_marker(ctx(), PEN_LIVE);
    }
}

// A character typed at a width: its glyph, the cell's corner, how many
// points across and down each of its bits takes, and the cursor after it.
struct TypedAtAWidth {
    const char* name;
    std::uint8_t width;
    char character;
    Glyph glyph;
    Point corner;
    int across, down;
    Point after;
};

// GoogleTest finds this by the argument's type and prints the name instead of the raw bytes of the
// case.
void PrintTo(const TypedAtAWidth& c, std::ostream* out) { *out << c.name; }

// The parameter interface is added to the existing fixture, so these cases share the set-up and
// helpers of the TEST_F tests.
class AGlyph : public TextModeTest, public ::testing::WithParamInterface<TypedAtAWidth> {};

TEST_P(AGlyph, IsDrawnAtTheCursorAndTheCursorMovesOneCell) {
    const TypedAtAWidth& c = GetParam();
    clear_picture();
    enter(c.width, c.corner, 2);
    draw_character(ctx(), static_cast<std::uint8_t>(c.character));
    EXPECT_EQ(cursor(), c.after);
    EXPECT_EQ(pen(PEN_LIVE).marker, MARKER_CROSS);
    EXPECT_EQ(pen(PEN_NEWEST).marker, MARKER_NONE);
    EXPECT_EQ(pen(PEN_PREVIOUS).marker, MARKER_NONE);
    EXPECT_EQ(state().single_point, FLAG_OFF);
    // This comes before drawn_points, which takes the cursor off. The plain union is right because
    // the two do not touch: the top row of "A" at (8, 16) ends at x 11 and the cross-hair around
    // (16, 16) begins at x 12.
    EXPECT_EQ(set_points(), joined({glyph_points(c.glyph, c.corner, c.across, c.down), cross_hair_points(c.after)}))
        << "the glyph and the cursor are apart";
    const Points glyph = glyph_points(c.glyph, c.corner, c.across, c.down);
    EXPECT_EQ(drawn_points(), glyph);
    for (Point p : glyph) EXPECT_EQ(code_at(p), 2) << p.x << "," << p.y;
}

INSTANTIATE_TEST_SUITE_P(EveryWidth, AGlyph,
                         ::testing::Values(TypedAtAWidth{"A at width small", WIDTH_SMALL, 'A', GLYPH_A, {8, 16}, 1, 1, {16, 16}},
                                           TypedAtAWidth{"g at width medium", WIDTH_MEDIUM, 'g', GLYPH_g, {32, 16}, 2, 1, {48, 16}},
                                           TypedAtAWidth{"0 at width large", WIDTH_LARGE, '0', GLYPH_0, {32, 32}, 2, 2, {48, 32}}),
                         testing_support::NAMED_CASE);

TEST_F(TextModeTest, TypingInTheLastColumnWrapsTheCursorToTheLeftEdgeOfTheSameRow) {
    struct Case {
        std::uint8_t width;
        int x;
        int across;
        int x_after;
    };
    // Typing differs from the direction keys here: a step right from 312 is refused, but a
    // character typed there sends the cursor to x 0. At width Medium the same happens at 304,
    // since 304 + 16 is 320. The row stays 96 in both cases.
    const Case cases[] = {
        {WIDTH_SMALL, 312, 1, 0},
        {WIDTH_SMALL, 304, 1, 312},
        {WIDTH_MEDIUM, 304, 2, 0},
        {WIDTH_MEDIUM, 288, 2, 304},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << int(c.width) << " x " << c.x);
        clear_picture();
        enter(c.width, {c.x, 96});
        draw_character(ctx(), 'A');
        EXPECT_EQ(cursor(), (Point{c.x_after, 96}));
        // The cursor is taken off first because at x 0 its left arm is cut by the edge, which
        // cross_hair_points cannot describe.
        EXPECT_EQ(drawn_points(), glyph_points(GLYPH_A, {c.x, 96}, c.across));
    }
}

TEST_F(TextModeTest, ASpaceOnlyMovesTheCursor) {
    enter(WIDTH_SMALL, {8, 16});
    // A space lies just below the first glyph of the table, so it has no glyph bytes of its own.
    // The picture must end with nothing but the cross-hair in the next cell, which also shows that
    // the old one was removed.
    draw_character(ctx(), ' ');
    EXPECT_EQ(cursor(), (Point{16, 16}));
    EXPECT_EQ(set_points(), cross_hair_points({16, 16}));
}

TEST_F(TextModeTest, TheGlyphsBackgroundIsTransparentAndItsPointsGiveWayToHigherPrecedence) {
    // "A" at (8, 16): its top row 0x30 sets columns 2 and 3, so (10, 16) is a
    // point of the glyph and (8, 16) is not. The glyph is drawn in colour 1,
    // whose precedence is 1.
    constexpr Point SET_BIT{10, 16}, EMPTY_BIT{8, 16};
    struct Case {
        int under_colour, under_precedence;
        Point at;
        int expected;
    };
    const Case cases[] = {
        {2, 2, SET_BIT, 2},   {2, 2, EMPTY_BIT, 2},  // higher: shows through
        {3, 1, SET_BIT, 1},   {3, 1, EMPTY_BIT, 3},  // equal: covered where the glyph has a point
        {2, 0, SET_BIT, 1},   {2, 0, EMPTY_BIT, 2},  // lower
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "colour " << c.under_colour << " of precedence " << c.under_precedence
                                        << " at " << c.at.x << "," << c.at.y);
        clear_picture();
        // All colours but 0 start equal, and then only the one underneath is changed, so each case
        // turns on a single difference from the glyph's precedence of 1.
        state().precedence = {0, 1, 1, 1, 1, 1, 1, 1};
        state().precedence[c.under_colour] = static_cast<std::uint8_t>(c.under_precedence);
        // The point is set before the cursor is drawn. (10, 16) lies on the right arm of the
        // cross-hair around (8, 16), so a 2 written there afterwards would be inverted to 1 when
        // the cursor was taken off.
        set_code(c.at, c.under_colour);
        enter(WIDTH_SMALL, {8, 16}, 1);
        draw_character(ctx(), 'A');
        erase_all_markers(ctx());
        EXPECT_EQ(code_at(c.at), c.expected);
        Points others = glyph_points(GLYPH_A, {8, 16});
        // For the empty bit this removes nothing, as the point is not in the glyph; then the whole
        // glyph must be in colour 1.
        others.erase(c.at);
        for (Point p : others) EXPECT_EQ(code_at(p), 1) << p.x << "," << p.y;
    }
}

TEST_F(TextModeTest, WithAPatternEachGlyphPointTakesThePatternsCodeThere) {
    // Pattern 1 at load: colour 3 where x + y is even, 0 where it is odd.
    enter(WIDTH_SMALL, {8, 16}, 4);
    draw_character(ctx(), 'A');
    erase_all_markers(ctx());
    // The parity uses picture coordinates, not positions within the cell: (10, 16) takes 3 and
    // (11, 16) takes 0.
    for (Point p : glyph_points(GLYPH_A, {8, 16})) EXPECT_EQ(code_at(p), (p.x + p.y) % 2 == 0 ? 3 : 0) << p.x << "," << p.y;
}

TEST_F(TextModeTest, NoFillRunFollowsTheGlyphsPointsAndTheFillDirectionIsKept) {
    for (std::uint8_t fill : {FILL_UP, FILL_DOWN, FILL_RIGHT, FILL_LEFT}) {
        SCOPED_TRACE(int(fill));
        clear_picture();
        state().fill_direction = fill;
        // The cell is far from every edge, so a fill run in any of the four directions would leave
        // points outside the glyph. draw_character has to draw without the fill and still leave
        // the chosen direction in place.
        enter(WIDTH_SMALL, {80, 80});
        draw_character(ctx(), '0');
        EXPECT_EQ(state().fill_direction, fill);
        EXPECT_EQ(drawn_points(), glyph_points(GLYPH_0, {80, 80}));
    }
}

// --- fonts whose cells cannot form a grid ---

TEST_F(TextModeTest, CellsOfNoSizeOrTooLargeForTheGridAreClamped) {
    struct Case {
        std::uint8_t font_width, font_height, width;
        int cell_width, cell_height, x_limit, y_limit;
    };
    // The clamps apply after the width's doubling: a size of 0 at width Large becomes 1, not 2, a
    // height of 64 becomes 128 and then 127, and a width of 200 at Medium becomes 400 and then
    // 320. A width of 160 doubles to exactly 320 and needs no clamp. A cell of 320 leaves one
    // column, hence a limit of 0.
    const Case cases[] = {
        {0, 8, WIDTH_SMALL, 1, 8, 319, 192},      {8, 0, WIDTH_SMALL, 8, 1, 312, 199},
        {0, 0, WIDTH_LARGE, 1, 1, 319, 199},      {8, 127, WIDTH_SMALL, 8, 127, 312, 0},
        {8, 64, WIDTH_LARGE, 16, 127, 304, 0},    {200, 8, WIDTH_MEDIUM, 320, 8, 0, 192},
        {160, 8, WIDTH_MEDIUM, 320, 8, 0, 192},   {255, 255, WIDTH_LARGE, 320, 127, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "font " << int(c.font_width) << "x" << int(c.font_height) << " width "
                                        << int(c.width));
        font().cell_width = c.font_width;
        font().cell_height = c.font_height;
        enter(c.width, {319, 199});
        EXPECT_EQ(state().text_cell_width, c.cell_width);
        EXPECT_EQ(state().text_cell_height, c.cell_height);
        EXPECT_EQ(state().text_x_limit, c.x_limit);
        EXPECT_EQ(state().text_y_limit, c.y_limit);
        // The steps follow one another without going back to the start, so each begins where the
        // last one ended. With a cell height of 127 the cursor is snapped to y 127, and a step
        // down that was not refused would reach 254, below the picture.
        for (std::uint8_t d : {DIRECTION_DOWN_RIGHT, DIRECTION_RIGHT, DIRECTION_DOWN}) {
            step_text_cell(ctx(), PEN_LIVE, d);
            EXPECT_LE(cursor().x, 319);
            EXPECT_LE(cursor().y, 199);
        }
        toggle_marker(ctx(), PEN_LIVE);
    }
}

TEST_F(TextModeTest, AGlyphLargerThanThePictureIsSqueezedAgainstItsEdgesAndWritesNothingBeyondThem) {
    // 255 x 255 cells with every bit set, at width Large: the cell clamped to
    // 320 x 127, the cursor snapped from (319, 199) to (0, 127).
    font().cell_width = 255;
    font().cell_height = 255;
    std::fill(font().glyphs.begin(), font().glyphs.end(), 0xFF);
    enter(WIDTH_LARGE, {319, 199});
    ASSERT_EQ(cursor(), (Point{0, 127}));
    draw_character(ctx(), '!');
    EXPECT_EQ(cursor(), (Point{0, 127})) << "one column: the next cell is the same one";
    Points below;
    // The cell starts at row 127 and is 127 high, so it reaches past row 199. Its points beyond
    // the edge are pressed onto the edge, and everything from row 127 down is covered.
    for (int y = 127; y < 200; ++y)
        for (int x = 0; x < 320; ++x) below.insert({x, y});
    EXPECT_EQ(drawn_points(), below);
    const auto screen = program.picture_screen();
    // Each half of the screen memory holds 100 rows of 80 bytes, 0x1F40 in all, which leaves 0xC0
    // bytes before the next 0x2000 boundary. The fixture cleared them, so a value other than 0
    // would mean that the glyph was written past the last row.
    for (std::size_t gap : {std::size_t{0x1F40}, std::size_t{0x3F40}})
        EXPECT_TRUE(std::all_of(screen.begin() + gap, screen.begin() + gap + 0xC0, [](std::uint8_t b) { return b == 0; }))
            << "the bytes that hold no points stay as they were, from " << std::hex << gap;
}

TEST_F(TextModeTest, AFontOfNoWidthDrawsNothingAndMovesOnePoint) {
    font().cell_width = 0;
    // Every bit is set so that any glyph byte read for a cell of no width would show. The clamped
    // cell is one point wide and 8 high, which is why (100, 100) snaps to (100, 96) and the cursor
    // then moves to 101.
    std::fill(font().glyphs.begin(), font().glyphs.end(), 0xFF);
    enter(WIDTH_SMALL, {100, 100});
    draw_character(ctx(), 'A');
    EXPECT_EQ(cursor(), (Point{101, 96}));
    EXPECT_EQ(drawn_points(), Points{});
}

TEST_F(TextModeTest, GlyphRowsBeyondTheFontsBytesAreEmpty) {
    // 64 x 64 cells take 8 bytes a row and 512 a glyph: "," (the twelfth)
    // starts at 5,632, so its rows 0..15 are the last 128 bytes of the glyph
    // data and the rest would lie beyond them, where the code area goes on
    // with bytes of its own.
    font().cell_width = 64;
    font().cell_height = 64;
    std::fill(font().glyphs.begin(), font().glyphs.end(), 0);
    // Byte 7 of row 15 is byte 127 of the glyph, 5,632 + 127 = 5,759, the last of the table. It is
    // the only one set, so the expected drawing is one run of eight points.
    font().glyphs[FONT_GLYPH_BYTES - 1] = 0xFF;  // row 15, points 56..63
    // The bytes after the font are made 0xFF so that reading on past the table would draw points;
    // zeros there would hide it. The glyph's remaining 48 rows take 384 bytes, well within the
    // 0x400 filled.
    platform::memory::fill(ctx().pc, code_area_address(ctx(), static_cast<std::uint16_t>(layout::FONT_OFFSET + FONT_BYTES)),
                           0x400, 0xFF);
    enter(WIDTH_SMALL, {0, 0});
    draw_character(ctx(), ',');
    Points expected;
    for (int x = 56; x <= 63; ++x) expected.insert({x, 15});
    EXPECT_EQ(drawn_points(), expected);
}

// --- typed into the running program ---

namespace scan = testing_support::scan;

// The keys and checks are only scheduled by the calls in a test, each at its time in milliseconds,
// and take place inside run(). Values to be examined after it have to be captured by the scheduled
// functions.
class TypedText : public testing_support::EditScreenTest {
protected:
    explicit TypedText(const DeviceConfig& device = {}) : EditScreenTest(device) {}

    Point cursor() { return {state().pens[PEN_LIVE].x, state().pens[PEN_LIVE].y}; }
    std::map<Point, int> picture() { return codes_of(f.machine().memory().frame_buffer()); }
};

TEST_F(TypedText, TheProgramStartsWithTheBuiltInFontAndTypedLettersGoIntoThePicture) {
    tap(0, scan::F3);  // colour 2
    tap(100, scan::T);
    // Expectations in a scheduled function that never ran would pass unnoticed; this flag, set at
    // the end of the last one, proves that they were reached.
    bool checked = false;
    at(200, [&] {
        Context running = ctx();
        const Font& font = font_of(running);
        EXPECT_EQ(font.cell_width, 8);
        EXPECT_EQ(font.cell_height, 8);
        EXPECT_EQ(font.spare, 0x28);
        EXPECT_EQ(glyph_of(font, 'A'), GLYPH_A);
        EXPECT_EQ(state().current_mode, MODE_TEXT);
        EXPECT_EQ(cursor(), (Point{160, 96})) << "snapped from the middle of the picture";
    });
    shifted_tap(300, scan::A);
    tap(400, scan::G);
    at(500, [&] {
        EXPECT_EQ(cursor(), (Point{176, 96}));
        EXPECT_EQ(picture(), picture_with(joined({glyph_points(GLYPH_A, {160, 96}), glyph_points(GLYPH_g, {168, 96})}), 2,
                                          cross_hair_points({176, 96})));
        // The letters typed must have gone into the picture as characters, not acted as mode keys.
        EXPECT_EQ(state().current_mode, MODE_TEXT);
        checked = true;
    });
    run();
    EXPECT_TRUE(checked);
}

TEST_F(TypedText, AtWidthMediumWithFillOnTheCellsAreDoubledTheKeysStepByCellsAndNoFillRuns) {
    // Width, fill and colour are chosen before T, because in Text mode the letter keys are typed
    // into the picture.
    tap(0, scan::W);  // Medium
    tap(50, scan::F);  // fill Up
    tap(100, scan::F3);
    tap(150, scan::T);
    tap(250, scan::ZERO);
    tap(350, scan::RIGHT);
    shifted_tap(450, scan::A);
    bool checked = false;
    at(600, [&] {
        EXPECT_EQ(state().fill_direction, FILL_UP);
        // The cells are 16 wide: "0" at 160 moves the cursor to 176, the Right key to 192, and "A"
        // drawn there to 208. The cell at 176 stays empty.
        EXPECT_EQ(cursor(), (Point{208, 96}));
        EXPECT_EQ(picture(), picture_with(joined({glyph_points(GLYPH_0, {160, 96}, 2), glyph_points(GLYPH_A, {192, 96}, 2)}),
                                          2, cross_hair_points({208, 96})));
        checked = true;
    });
    run();
    EXPECT_TRUE(checked);
}

TEST_F(TypedText, AHeldDirectionKeyMovesOneCellAPassWhateverTheSpeed) {
    tap(0, scan::T);
    int before = 0;
    std::vector<int> xs;
    at(90, [&] { before = cursor().x; });
    press(100, scan::RIGHT);
    for (int ms = 175; ms <= 375; ms += 50) at(ms, [&] { xs.push_back(cursor().x); });
    release(380, scan::RIGHT);
    run();
    EXPECT_EQ(before, 160);
    ASSERT_EQ(xs.size(), 5u);
    // Samples 50 ms apart differ by exactly one cell of 8 points, so there was one step between
    // each pair. The count is asserted first, since this loop would check nothing if no sample had
    // been taken.
    for (std::size_t i = 1; i < xs.size(); ++i) EXPECT_EQ(xs[i] - xs[i - 1], 8) << i;
}


class TypedTextWithJoystick : public TypedText {
protected:
    TypedTextWithJoystick() : TypedText(frontend::device_block_for(frontend::PointingDevice::joystick)) {
        // The stick is put at its centre at time 0, ahead of the steps the tests schedule later,
        // so the cursor has no push until a test gives one.
        f.host().after_ms(0, [](machine::Machine& m) { set_stick(m, frontend::STICK_CENTRE); });
    }
    static void set_stick(machine::Machine& m, std::uint16_t x) {
        m.game_port().set_axis(0, x);
        // The second axis is always set back to its centre, so a test moves the cursor sideways
        // only and can expect y to stay at the snapped 96.
        m.game_port().set_axis(1, frontend::STICK_CENTRE);
    }
};

TEST_F(TypedTextWithJoystick, TheStickMovesTheCursorPointByPointAtTheSpeed) {
    tap(0, scan::T);
    std::vector<int> xs;
    on_machine(100, [](machine::Machine& m) { set_stick(m, frontend::STICK_MAX); });
    for (int ms = 125; ms <= 325; ms += 50) at(ms, [&] { xs.push_back(cursor().x); });
    on_machine(330, [](machine::Machine& m) { set_stick(m, frontend::STICK_CENTRE); });
    run();
    ASSERT_EQ(xs.size(), 5u);
    // A pass with the game port read takes a little longer than the keyboard's.
    for (int x : xs) EXPECT_EQ((x - 160) % 5, 0) << x;
    // A stick that did nothing would leave every sample at 160 and satisfy the check above, so
    // movement to the right is checked as well.
    EXPECT_GT(xs.back(), xs.front());
    EXPECT_EQ(state().pens[PEN_LIVE].y, 96);
}

}  // namespace
