/*
 * Places pens on a picture, moves them with the step functions and compares the resulting records
 * with known values. The picture, the pens and the drawing settings live in a program fixture
 * built anew for each test. A pen's fields are worked out when it is placed or moved, so tests set
 * pixels, colour and precedence first and place the pen afterwards. The address cases pin
 * placement to literal numbers, and the tests of steps, bounds and directions then use a freshly
 * placed pen as their reference. The rest cover writing and inverting a point and moving whole
 * records between slots.
 */
#include "raster/pen_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "state/direction_code.h"
#include "support/program_fixture.h"

namespace {

using namespace chroma;

// A picture position: x needs 16 bits because columns run to 319, while rows stop at 199 and fit
// in 8.
struct Point {
    std::uint16_t x;
    std::uint8_t y;
};

class PenTest : public ::testing::Test {
protected:
    Context& ctx() { return program.context(); }
    EditorState& state() { return program.state(); }
    // Returns a reference, so an assertion after a step sees the changed record; a test that needs
    // the earlier state must copy it first.
    PenRecord& pen(PenSlot slot) { return state().pens[slot]; }

    // The frame buffer as the adapter lays it out: even rows from 0, odd rows from 0x2000.
    std::uint8_t& byte_of(std::uint16_t x, std::uint8_t y) {
        // A row takes 80 bytes of four pixels each. For (161, 37): 0x2000 for the odd row, 80 * 18
        // for the rows above it in that bank, and 40 for the column give 0x25C8.
        return program.picture_screen()[(y % 2) * 0x2000 + 80 * (y / 2) + x / 4];
    }
    void set_code(std::uint16_t x, std::uint8_t y, std::uint8_t code) {
        // The leftmost pixel of a byte has the top two bits: x mod 4 of 0, 1, 2, 3 gives shifts of
        // 6, 4, 2, 0.
        int shift = 6 - 2 * (x % 4);
        // The old pair of bits is cleared before the code is put in, which keeps the other three
        // pixels. The code must be 0 to 3, or it would run into the pixel on its left.
        byte_of(x, y) = static_cast<std::uint8_t>((byte_of(x, y) & ~(3 << shift)) | (code << shift));
    }
    std::uint8_t code_at(std::uint16_t x, std::uint8_t y) { return (byte_of(x, y) >> (6 - 2 * (x % 4))) & 3; }

    // What locate_pen gives for the point, from a fresh pen in another slot.
    PenRecord located(std::uint16_t x, std::uint8_t y, std::uint8_t marker = MARKER_NONE) {
        // Wipes what an earlier call left in the slot, so the result depends only on the
        // arguments, the picture and the settings of the moment. A test must therefore not change
        // colour, precedence or pixels between placing its own pen and calling this.
        pen(PEN_CENTRE) = PenRecord{};
        pen(PEN_CENTRE).marker = marker;
        place_pen(ctx(), PEN_CENTRE, x, y);
        // Handed back as a copy, since the next call reuses the slot.
        return pen(PEN_CENTRE);
    }

    testing_support::ProgramFixture program;
};

// --- locate_pen ---

struct AddressCase {
    // The expected addresses are written out as numbers rather than taken from byte_of, so that a
    // mistake in that formula cannot hide one in the code under test.
    std::uint16_t x;
    std::uint8_t y;
    std::uint16_t byte_offset;
    std::uint8_t pixel_mask;
    std::uint8_t pixel_index;
};

TEST_F(PenTest, LocateComputesTheAddressOfEveryPointOfTheTwoBanks) {
    const AddressCase cases[] = {
        {0, 0, 0x0000, 0xC0, 0},     {319, 199, 0x3F3F, 0x03, 3}, {1, 1, 0x2000, 0x30, 1},
        {160, 100, 0x0FC8, 0xC0, 0}, {2, 0, 0x0000, 0x0C, 2},     {3, 0, 0x0000, 0x03, 3},
        {4, 0, 0x0001, 0xC0, 0},     {0, 2, 0x0050, 0xC0, 0},     {0, 3, 0x2050, 0xC0, 0},
        {319, 0, 0x004F, 0x03, 3},   {0, 198, 0x1EF0, 0xC0, 0},   {0, 199, 0x3EF0, 0xC0, 0},
        {161, 37, 0x25C8, 0x30, 1},  {162, 37, 0x25C8, 0x0C, 2},  {163, 37, 0x25C8, 0x03, 3},
    };
    for (const auto& c : cases) {
        // The row is turned into an int because a std::uint8_t is streamed as a character.
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << int{c.y} << ")");
        place_pen(ctx(), PEN_LIVE, c.x, c.y);
        EXPECT_EQ(pen(PEN_LIVE).byte_offset, c.byte_offset);
        EXPECT_EQ(pen(PEN_LIVE).pixel_mask, c.pixel_mask);
        EXPECT_EQ(pen(PEN_LIVE).pixel_index, c.pixel_index);
    }
}

TEST_F(PenTest, LocateRecomputesEveryFieldForEachOfTheFourPointsOfAByte) {
    // Codes 3, 2, 1, 0 from left to right in the byte of x 160..163, row 37.
    byte_of(160, 37) = 0b11'10'01'00;
    // Entries 0 to 3 equal their index, so a point's precedence is the same number as its colour
    // code and expected_under can serve for both.
    state().precedence = {0, 1, 2, 3, 2, 2, 2, 2};
    state().current_colour = 2;
    const std::uint8_t expected_under[] = {3, 2, 1, 0};
    const std::uint8_t expected_mask[] = {0xC0, 0x30, 0x0C, 0x03};
    // Colour 2 is binary 10, moved to each pixel's place: 2 << 6 is 0x80, then 0x20, 0x08 and
    // 0x02.
    const std::uint8_t expected_write[] = {0x80, 0x20, 0x08, 0x02};
    for (std::uint16_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        PenRecord& p = pen(PEN_LIVE);
        // Fills the record with junk, so that a field locate_pen failed to compute would still
        // show 0xA5.
        p = PenRecord{0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5A5, MARKER_CROSS};
        // locate_pen takes the point from the record itself, so x and y must be set before the
        // call.
        p.x = static_cast<std::uint16_t>(160 + k);
        p.y = 37;
        locate_pen(ctx(), PEN_LIVE);
        EXPECT_EQ(p.x, 160 + k);
        EXPECT_EQ(p.y, 37);
        EXPECT_EQ(p.byte_offset, 0x2000 + 80 * 18 + 40);
        EXPECT_EQ(p.pixel_index, k);
        EXPECT_EQ(p.pixel_mask, expected_mask[k]);
        EXPECT_EQ(p.write_bits, expected_write[k]);
        EXPECT_EQ(p.draw_precedence, 2);
        EXPECT_EQ(p.under_colour, expected_under[k]);
        EXPECT_EQ(p.under_precedence, expected_under[k]);
        EXPECT_EQ(p.marker, MARKER_CROSS) << "the marker is not the locator's business";
    }
}

TEST_F(PenTest, WriteBitsHoldTheColourCodeInThePointsPositionOnly) {
    for (std::uint8_t colour = 0; colour < 4; ++colour) {
        state().current_colour = colour;
        for (std::uint16_t x = 40; x < 44; ++x) {
            place_pen(ctx(), PEN_LIVE, x, 10);
            // For colour 3 at x 41 the shift is 4, giving 0x30; colour 0 gives 0 at each position.
            int shift = 6 - 2 * (x % 4);
            EXPECT_EQ(pen(PEN_LIVE).write_bits, colour << shift) << "colour " << int{colour} << " x " << x;
        }
    }
}

// --- patterns as colours ---

TEST_F(PenTest, PatternColoursDrawThePatternsCodeAnchoredToThePicture) {
    // Cells are chosen by x mod 8 and y mod 8, not by where the drawing began. (319, 199) is cell
    // (7, 7), an even sum, and gives 3; (317, 198) is cell (5, 6), an odd sum, and gives 0.
    state().current_colour = 4;  // the load-time checkerboard of 3 and 0
    state().precedence[4] = 3;
    const struct {
        std::uint16_t x;
        std::uint8_t y;
        std::uint8_t code;
    } cases[] = {{0, 0, 3}, {1, 0, 0}, {8, 0, 3}, {9, 1, 3}, {9, 0, 0}, {319, 199, 3}, {317, 198, 0}};
    for (const auto& c : cases) {
        place_pen(ctx(), PEN_LIVE, c.x, c.y);
        EXPECT_EQ(pen(PEN_LIVE).write_bits, c.code << (6 - 2 * (c.x % 4))) << c.x << ", " << int{c.y};
        EXPECT_EQ(pen(PEN_LIVE).draw_precedence, 3);
    }
}

TEST_F(PenTest, EachPatternColourTakesItsOwnPatternAndPrecedence) {
    // Entries 4 to 7 fall from 3 to 0, so the precedence expected for a pattern colour is 7 -
    // colour. Colour 6, for example, must give precedence 1 and, from pattern 2, write bits 2 << 2
    // = 8.
    state().precedence = {0, 0, 0, 0, 3, 2, 1, 0};
    for (std::uint8_t p = 0; p < 4; ++p) state().fill_patterns[p][5][6] = p;  // row y mod 8, column x mod 8
    for (std::uint8_t colour = 4; colour < 8; ++colour) {
        state().current_colour = colour;
        place_pen(ctx(), PEN_LIVE, 8 * 3 + 6, 8 * 2 + 5);  // column 6, row 5 of the pattern; pixel index 2
        EXPECT_EQ(pen(PEN_LIVE).write_bits, (colour - 4) << 2) << int{colour};
        EXPECT_EQ(pen(PEN_LIVE).draw_precedence, 7 - colour);
    }
}

TEST_F(PenTest, OnlyThePatternEntrysLowTwoBitsDraw) {
    // Colours 4 to 7 draw with patterns 0 to 3, so colour 5 reads this entry. 0xFE ends in binary
    // 10.
    state().fill_patterns[1][0][0] = 0xFE;
    state().current_colour = 5;
    place_pen(ctx(), PEN_LIVE, 0, 0);
    EXPECT_EQ(pen(PEN_LIVE).write_bits, 0x80);  // code 2, nothing spilling into the neighbours' bits
}

TEST_F(PenTest, UnderColourAndPrecedenceComeFromThePicture) {
    // No code has a precedence equal to itself, so a mix-up of the two fields cannot pass.
    state().precedence = {3, 0, 1, 2, 0, 0, 0, 0};
    for (std::uint8_t code = 0; code < 4; ++code) {
        set_code(201, 150, code);
        place_pen(ctx(), PEN_LIVE, 201, 150);
        EXPECT_EQ(pen(PEN_LIVE).under_colour, code);
        EXPECT_EQ(pen(PEN_LIVE).under_precedence, state().precedence[code]);
    }
}

// --- steps ---

// Every step from every point of interest lands on exactly what locate_pen gives there.
TEST_F(PenTest, StepsUpdateTheAddressAsLocateWouldAcrossTheBankSeams) {
    // Gives one pixel in each column the code x mod 4, along the diagonal y = x mod 200, so that
    // under_colour is not the same everywhere: a step left from (4, 3) lands on (3, 3) and must
    // read 3.
    for (std::uint16_t x = 0; x < 320; ++x) set_code(x, static_cast<std::uint8_t>(x % 200), x % 4);
    state().current_colour = 3;
    // The columns include both sides of byte edges such as 3|4 and 159|160, and the rows are of
    // both parities. All stay at least one point inside the picture, so no step here is refused
    // and the casts below never wrap.
    const std::uint16_t xs[] = {1, 3, 4, 5, 159, 160, 163, 164, 316, 318};
    const std::uint8_t ys[] = {1, 2, 3, 97, 98, 99, 100, 101, 197, 198};
    struct Step {
        void (*step)(Context&, PenSlot);
        int dx, dy;
    };
    const Step steps[] = {{step_up, 0, -1}, {step_down, 0, 1}, {step_left, -1, 0}, {step_right, 1, 0}};
    for (auto x : xs)
        for (auto y : ys)
            for (const auto& s : steps) {
                SCOPED_TRACE(testing::Message() << "from (" << x << ", " << int{y} << ") by " << s.dx << ", " << s.dy);
                // Picture and settings are the same for both pens, so the step has to match in the
                // colour fields as well as in the address.
                PenRecord expected = located(static_cast<std::uint16_t>(x + s.dx), static_cast<std::uint8_t>(y + s.dy));
                place_pen(ctx(), PEN_LIVE, x, y);
                s.step(ctx(), PEN_LIVE);
                EXPECT_EQ(pen(PEN_LIVE), expected);
            }
}

TEST_F(PenTest, StepsAtTheSeamsGiveTheAdaptersOffsets) {
    // Column 13 lies in byte 3 of its row. Going from an odd row up to the even one only drops the
    // 0x2000: 0x2003 becomes 0x0003.
    place_pen(ctx(), PEN_LIVE, 13, 1);
    step_up(ctx(), PEN_LIVE);
    EXPECT_EQ(pen(PEN_LIVE).byte_offset, 0x0003);

    // Going from an even row up to the odd one changes the bank and goes back a row within it:
    // 0x0053 becomes 0x2003.
    place_pen(ctx(), PEN_LIVE, 13, 2);
    step_up(ctx(), PEN_LIVE);
    EXPECT_EQ(pen(PEN_LIVE).byte_offset, 0x2003);

    place_pen(ctx(), PEN_LIVE, 13, 198);
    step_down(ctx(), PEN_LIVE);
    EXPECT_EQ(pen(PEN_LIVE).byte_offset, 0x2000 + 80 * 99 + 3);

    // Row 99 is the 50th of the odd bank, at 80 * 49, and row 100 the 51st of the even one, so
    // this step down leaves the bank and adds 80.
    place_pen(ctx(), PEN_LIVE, 13, 99);
    step_down(ctx(), PEN_LIVE);
    EXPECT_EQ(pen(PEN_LIVE).byte_offset, 80 * 50 + 3);

    // Column 4 is the first pixel of byte 1, so the step left must take the offset back by one and
    // wrap the mask from 0xC0 to 0x03; the step right undoes both.
    place_pen(ctx(), PEN_LIVE, 4, 0);
    step_left(ctx(), PEN_LIVE);
    EXPECT_EQ(pen(PEN_LIVE).byte_offset, 0x0000);
    EXPECT_EQ(pen(PEN_LIVE).pixel_mask, 0x03);
    EXPECT_EQ(pen(PEN_LIVE).pixel_index, 3);
    step_right(ctx(), PEN_LIVE);
    EXPECT_EQ(pen(PEN_LIVE).byte_offset, 0x0001);
    EXPECT_EQ(pen(PEN_LIVE).pixel_mask, 0xC0);
    EXPECT_EQ(pen(PEN_LIVE).pixel_index, 0);
}

TEST_F(PenTest, WalksOverTheWholePictureStayInStepWithLocate) {
    // The pen is placed once and then only stepped: down column 317, left along row 199, up column
    // 0 and right along row 0 to 319. An error in one step would carry into the following ones, so
    // the walk stops at the first mismatch.
    place_pen(ctx(), PEN_LIVE, 317, 0);
    for (std::uint8_t y = 1; y < 200; ++y) {
        step_down(ctx(), PEN_LIVE);
        ASSERT_EQ(pen(PEN_LIVE), located(317, y));
    }
    // The counter is signed because the loop ends when it drops below 0, which an unsigned one
    // never does.
    for (int x = 316; x >= 0; --x) {
        step_left(ctx(), PEN_LIVE);
        ASSERT_EQ(pen(PEN_LIVE), located(static_cast<std::uint16_t>(x), 199));
    }
    for (int y = 198; y >= 0; --y) {
        step_up(ctx(), PEN_LIVE);
        ASSERT_EQ(pen(PEN_LIVE), located(0, static_cast<std::uint8_t>(y)));
    }
    for (std::uint16_t x = 1; x < 320; ++x) {
        step_right(ctx(), PEN_LIVE);
        ASSERT_EQ(pen(PEN_LIVE), located(x, 0));
    }
}

TEST_F(PenTest, StepsAreRefusedAtTheDefaultBoundsLeavingEveryFieldAsItWas) {
    const struct {
        Point at;
        void (*step)(Context&, PenSlot);
    } cases[] = {{{319, 50}, step_right}, {{0, 50}, step_left}, {{160, 0}, step_up}, {{160, 199}, step_down}};
    for (const auto& c : cases) {
        state().current_colour = 1;
        place_pen(ctx(), PEN_LIVE, c.at.x, c.at.y);
        const PenRecord before = pen(PEN_LIVE);
        state().current_colour = 3;  // a refused step does not even refresh the colours
        // Changes the point under the pen, so that reading the picture again would show in
        // under_colour, as the new colour would in write_bits.
        set_code(c.at.x, c.at.y, 2);
        c.step(ctx(), PEN_LIVE);
        EXPECT_EQ(pen(PEN_LIVE), before) << c.at.x << ", " << int{c.at.y};
    }
}

TEST_F(PenTest, StepsAreRefusedAtAndBeyondNarrowerBounds) {
    // A step is refused when the pen is at its limit or already past it, so the test is an
    // inequality and not a match with the limit. From x 25 with x_max 20 a step right stays put,
    // while a step left goes to 24 although that is still outside. Placing a pen does not pull it
    // inside the bounds.
    state().x_min = 10;
    state().x_max = 20;
    state().y_min = 5;
    state().y_max = 15;
    const struct {
        Point at;
        void (*step)(Context&, PenSlot);
        Point expected;
    } cases[] = {
        {{20, 8}, step_right, {20, 8}}, {{25, 8}, step_right, {25, 8}}, {{25, 8}, step_left, {24, 8}},
        {{10, 8}, step_left, {10, 8}},  {{4, 8}, step_left, {4, 8}},    {{4, 8}, step_right, {5, 8}},
        {{12, 5}, step_up, {12, 5}},    {{12, 2}, step_up, {12, 2}},    {{12, 2}, step_down, {12, 3}},
        {{12, 15}, step_down, {12, 15}}, {{12, 30}, step_down, {12, 30}}, {{12, 30}, step_up, {12, 29}},
        {{19, 14}, step_right, {20, 14}}, {{11, 6}, step_up, {11, 5}},
    };
    for (const auto& c : cases) {
        place_pen(ctx(), PEN_LIVE, c.at.x, c.at.y);
        c.step(ctx(), PEN_LIVE);
        EXPECT_EQ(pen(PEN_LIVE), located(c.expected.x, c.expected.y)) << "from " << c.at.x << ", " << int{c.at.y};
    }
}

TEST_F(PenTest, StepDirectionMovesHorizontallyThenVerticallyByTheCodesGrid) {
    // Codes run down the columns of a 3 by 3 grid: 1 to 3 go left, 4 to 6 keep the column, 7 to 9
    // go right, and within each three dy is -1, 0, 1. Code 7 is therefore right and up.
    const struct {
        std::uint8_t code;
        int dx, dy;
    } cases[] = {{1, -1, -1}, {2, -1, 0}, {3, -1, 1}, {4, 0, -1}, {5, 0, 0},
                 {6, 0, 1},   {7, 1, -1}, {8, 1, 0},  {9, 1, 1}};
    for (const auto& c : cases) {
        place_pen(ctx(), PEN_LIVE, 100, 50);
        step_direction(ctx(), PEN_LIVE, c.code);
        EXPECT_EQ(pen(PEN_LIVE), located(static_cast<std::uint16_t>(100 + c.dx), static_cast<std::uint8_t>(50 + c.dy)))
            << "code " << int{c.code};
    }
}

TEST_F(PenTest, StepDirectionSlidesAlongABound) {
    // The two halves of a diagonal are refused separately. Down-right from (319, 50) loses its
    // step right but still moves to row 51, while in a corner both halves are refused and the pen
    // stays.
    const struct {
        Point at;
        std::uint8_t code;
        Point expected;
    } cases[] = {
        {{319, 50}, DIRECTION_DOWN_RIGHT, {319, 51}}, {{0, 0}, DIRECTION_UP_LEFT, {0, 0}},
        {{319, 0}, DIRECTION_UP_RIGHT, {319, 0}},     {{0, 199}, DIRECTION_DOWN_LEFT, {0, 199}},
        {{100, 0}, DIRECTION_UP_LEFT, {99, 0}},       {{0, 100}, DIRECTION_DOWN_LEFT, {0, 101}},
        {{100, 199}, DIRECTION_DOWN_RIGHT, {101, 199}},
    };
    for (const auto& c : cases) {
        place_pen(ctx(), PEN_LIVE, c.at.x, c.at.y);
        step_direction(ctx(), PEN_LIVE, c.code);
        EXPECT_EQ(pen(PEN_LIVE), located(c.expected.x, c.expected.y)) << "code " << int{c.code};
    }
}

TEST_F(PenTest, NoDirectionMovesNothing) {
    place_pen(ctx(), PEN_LIVE, 100, 50);
    const PenRecord before = pen(PEN_LIVE);
    // 0 and 10 lie just outside the codes 1 to 9 and must be ignored, not treated as errors.
    for (std::uint8_t code : {std::uint8_t{0}, DIRECTION_NONE, std::uint8_t{10}}) {
        step_direction(ctx(), PEN_LIVE, code);
        EXPECT_EQ(pen(PEN_LIVE), before) << int{code};
    }
}

TEST_F(PenTest, ABlockCornerKeepsTheWholeBlockInsideTheBounds) {
    // The block's size comes off the right and lower limits: 319 - 25 = 294 and 199 - 19 = 180.
    // The scratch pen therefore moves on the first round and is refused on the other four, while
    // the live pen makes all five moves.
    state().span_x = 25;
    state().span_y = 19;
    pen(PEN_SCRATCH).marker = MARKER_BLOCK;
    place_pen(ctx(), PEN_SCRATCH, 293, 179);
    place_pen(ctx(), PEN_LIVE, 293, 179);
    for (int i = 0; i < 5; ++i) {
        step_right(ctx(), PEN_SCRATCH);
        step_down(ctx(), PEN_SCRATCH);
        step_direction(ctx(), PEN_LIVE, DIRECTION_DOWN_RIGHT);
    }
    EXPECT_EQ(pen(PEN_SCRATCH), located(294, 180, MARKER_BLOCK));
    EXPECT_EQ(pen(PEN_LIVE), located(298, 184)) << "a pen without the block marker is not held back";
    step_left(ctx(), PEN_SCRATCH);
    step_up(ctx(), PEN_SCRATCH);
    EXPECT_EQ(pen(PEN_SCRATCH), located(293, 179, MARKER_BLOCK)) << "left and up keep the ordinary bounds";
}

TEST_F(PenTest, AStepBackReadsThePictureAgain) {
    state().current_colour = 2;
    place_pen(ctx(), PEN_LIVE, 50, 60);
    EXPECT_EQ(pen(PEN_LIVE).under_colour, 0);
    write_pen_point(ctx(), PEN_LIVE);
    EXPECT_EQ(pen(PEN_LIVE).under_colour, 0) << "fields describe the picture as it was at the last refresh";
    // Leaving the point and coming back is what makes the pen read it again after the write.
    step_right(ctx(), PEN_LIVE);
    step_left(ctx(), PEN_LIVE);
    EXPECT_EQ(pen(PEN_LIVE).under_colour, 2);
    // The 1 is the precedence colour 2 has from the start, as this test sets none.
    EXPECT_EQ(pen(PEN_LIVE).under_precedence, 1);
}

// --- the point under a pen ---

TEST_F(PenTest, WritingAPointChangesOnlyItsTwoBits) {
    for (std::uint16_t x = 120; x < 124; ++x) {
        // Set again for each x because the write below changes it. None of the four codes is 0, so
        // the written pixel must differ from before.
        byte_of(120, 77) = 0b01'10'11'01;
        const std::uint8_t before[] = {code_at(120, 77), code_at(121, 77), code_at(122, 77), code_at(123, 77)};
        // Colour 0 has no bits to set, so the write has to clear the old ones; merely adding bits
        // would leave the point unchanged.
        state().current_colour = 0;
        place_pen(ctx(), PEN_LIVE, x, 77);
        write_pen_point(ctx(), PEN_LIVE);
        for (std::uint16_t n = 120; n < 124; ++n)
            EXPECT_EQ(code_at(n, 77), n == x ? 0 : before[n - 120]) << "write at " << x << ", look at " << n;
        // Reads the picture itself; under_colour would still hold the code from before the write.
        EXPECT_EQ(read_pen_point(ctx(), PEN_LIVE), 0);
    }
}

TEST_F(PenTest, InvertingAPointTurnsCodeCIntoThreeMinusC) {
    for (std::uint8_t code = 0; code < 4; ++code) {
        // 3 - c is the same as flipping both bits, so code 1 becomes 2 and a second inversion
        // brings it back. The pen need not be placed again in between.
        set_code(7, 8, code);
        // A neighbour in the same byte, which must come through both inversions unchanged.
        set_code(6, 8, 1);
        place_pen(ctx(), PEN_LIVE, 7, 8);
        invert_pen_point(ctx(), PEN_LIVE);
        EXPECT_EQ(code_at(7, 8), 3 - code);
        EXPECT_EQ(code_at(6, 8), 1);
        invert_pen_point(ctx(), PEN_LIVE);
        EXPECT_EQ(code_at(7, 8), code);
    }
}

// --- copies ---

TEST_F(PenTest, CopyPenCarriesEveryFieldIncludingTheMarker) {
    // Not what placing a pen at (301, 177) gives, which would be mask 0x30 and offset 0x3BCB. The
    // copy must carry the record as it stands and not compute it again.
    pen(PEN_HOLD) = PenRecord{301, 177, 0x0C, 3, 0x0C, 7, 2, 2, 0x3BB0, MARKER_BLOCK};
    copy_pen(ctx(), PEN_CENTRE, PEN_HOLD);
    EXPECT_EQ(pen(PEN_CENTRE), pen(PEN_HOLD));
}

TEST_F(PenTest, PushPointHistoryShiftsTheConfirmedPoints) {
    place_pen(ctx(), PEN_LIVE, 10, 11);
    place_pen(ctx(), PEN_NEWEST, 20, 21);
    place_pen(ctx(), PEN_PREVIOUS, 30, 31);
    const PenRecord live = pen(PEN_LIVE), newest = pen(PEN_NEWEST);
    // Marked after the copy above was taken, so the expected record needs the marker added by
    // hand.
    pen(PEN_LIVE).marker = MARKER_CROSS;
    // The newest point has to move to the previous slot before the live pen replaces it, or it
    // would be lost. The old previous point is dropped, and the live pen stays as it was.
    push_point_history(ctx());
    EXPECT_EQ(pen(PEN_PREVIOUS), newest);
    PenRecord expected_newest = live;
    expected_newest.marker = MARKER_CROSS;
    EXPECT_EQ(pen(PEN_NEWEST), expected_newest);
    EXPECT_EQ(pen(PEN_LIVE), expected_newest);
}

TEST_F(PenTest, TheScratchPenParksAndReturnsAPen) {
    place_pen(ctx(), PEN_NEWEST, 222, 111);
    const PenRecord parked = pen(PEN_NEWEST);
    save_scratch_pen(ctx(), PEN_NEWEST);
    place_pen(ctx(), PEN_NEWEST, 1, 2);
    EXPECT_EQ(pen(PEN_SCRATCH), parked);
    // A parked pen may return to a different slot from the one it came from.
    restore_scratch_pen(ctx(), PEN_HOLD);
    EXPECT_EQ(pen(PEN_HOLD), parked);
}

TEST_F(PenTest, ASlotOutsideTheSevenPensIsAnError) {
    // PEN_COUNT is not a usable slot, and it must be refused with an exception, not used as an
    // index into the pens.
    EXPECT_THROW(locate_pen(ctx(), PEN_COUNT), std::out_of_range);
}

}  // namespace
