// The adapter's picture: known frame-buffer bytes and register values to known
// RGB pixels of the 640 x 200 frame.

#include <gtest/gtest.h>

#include "machine/cga.h"
#include "machine/cga_font.h"
#include "machine/display/cga_renderer.h"
#include "machine/memory.h"

namespace {

using machine::BlinkPhase;
using machine::Frame;
using machine::Rgb;

// Takes a colour as 0xRRGGBB. The narrowing casts drop the higher bits, so for 0xFFFF55 the shift
// by 8 leaves 0xFFFF and the cast keeps 0xFF as green.
constexpr Rgb rgb(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

constexpr Rgb BLACK = rgb(0x000000);
constexpr Rgb BLUE = rgb(0x0000AA);
constexpr Rgb LIGHT_GREY = rgb(0xAAAAAA);
constexpr Rgb LIGHT_BLUE = rgb(0x5555FF);
constexpr Rgb YELLOW = rgb(0xFFFF55);
constexpr Rgb WHITE = rgb(0xFFFFFF);

// Mode control values the BIOS uses.
constexpr std::uint8_t TEXT_80 = 0x29;
// TEXT_80 with bit 5, the blink enable, cleared: 0x29 becomes 0x09.
constexpr std::uint8_t TEXT_80_NO_BLINK = 0x09;
constexpr std::uint8_t TEXT_40 = 0x28;
constexpr std::uint8_t FOUR_COLOURS = 0x2A;
// Differs from FOUR_COLOURS in bit 2 alone, the bit that brings in the cyan, red and white
// palette.
constexpr std::uint8_t FOUR_COLOURS_BW = 0x2E;
constexpr std::uint8_t TWO_COLOURS = 0x1E;

class CgaRenderer : public ::testing::Test {
protected:
    machine::Memory memory;
    machine::Cga cga;

    // Bit 5 of the cursor start register switches the cursor off, hence 0x20. A test that wants a
    // cursor calls set_cursor, which overwrites this register.
    void SetUp() override {
        memory.fill(0xB8000, 0x4000, 0);
        cga.set_crtc(machine::crtc::CURSOR_START, 0x20);  // no cursor unless a test asks for one
    }
    void poke(std::uint32_t offset, std::uint8_t v) { memory.write8(0xB8000 + offset, v); }
    // Assumes 80 columns, so 160 bytes a row: row 24, column 79 lands at bytes 3998 and 3999. In
    // 40-column mode it is right for row 0 alone.
    void put_cell(int row, int column, std::uint8_t character, std::uint8_t attribute) {
        poke(row * 160 + column * 2, character);
        poke(row * 160 + column * 2 + 1, attribute);
    }
    // The location is a cell number, not a byte offset, and is split over two registers: 1999 is
    // 0x07CF, so 0x07 goes to the high one and 0xCF to the low one.
    void set_cursor(int location, int start, int end) {
        cga.set_crtc(machine::crtc::CURSOR_HIGH, static_cast<std::uint8_t>(location >> 8));
        cga.set_crtc(machine::crtc::CURSOR_LOW, static_cast<std::uint8_t>(location));
        cga.set_crtc(machine::crtc::CURSOR_START, static_cast<std::uint8_t>(start));
        cga.set_crtc(machine::crtc::CURSOR_END, static_cast<std::uint8_t>(end));
    }
    // Each call draws a new frame from the present memory and registers, so a test can change a
    // register and render again. The default phase has to show the cursor, since the wrapped
    // cursor test relies on it.
    Frame render(BlinkPhase phase = {}) { return machine::render_frame(memory, cga, phase); }

    // Every pixel of an 8 x 8 text cell of `width` device pixels: the glyph's
    // points in `foreground`, the rest `background`.
    static void expect_cell(const Frame& f, int left, int top, int width, std::uint8_t character, Rgb foreground,
                            Rgb background) {
        auto lines = machine::glyph(character);
        for (int line = 0; line < 8; ++line)
            for (int x = 0; x < width; ++x) {
                // Maps a device pixel back to its glyph column, with bit 7 leftmost. At width 16,
                // x 0 and 1 both give column 0 and x 15 gives column 7; at width 8, x is the
                // column itself.
                bool lit = (lines[line] >> (7 - x * 8 / width)) & 1;
                // A failed ASSERT leaves this helper and not the test that called it, so one bad
                // cell reports one pixel and the test goes on to its next check.
                ASSERT_EQ(f.at(left + x, top + line), lit ? foreground : background) << "x " << x << " line " << line;
            }
    }
    static void expect_uniform_cell(const Frame& f, int left, int top, int width, Rgb colour) {
        for (int line = 0; line < 8; ++line)
            for (int x = 0; x < width; ++x) ASSERT_EQ(f.at(left + x, top + line), colour) << "x " << x << " line " << line;
    }
};

TEST(CgaColours, AreTheAdaptersRgbiValues) {
    // Written out rather than computed because entry 6 breaks the pattern: it is brown, 0xAA5500,
    // where the plain RGBI sum would give 0xAAAA00.
    const std::uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                        0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(machine::CGA_COLOURS[i], rgb(expected[i])) << i;
}

// In colour_select the low four bits choose the background shown for code 0, bit 4 makes the other
// three colours intense and bit 5 chooses the palette. 0x31 is thus a blue background with intense
// palette 1.
struct FourColourCase {
    const char* name;
    std::uint8_t mode;
    std::uint8_t colour_select;
    std::uint32_t colours[4];  // codes 0 to 3
};

class CgaFourColours : public CgaRenderer, public ::testing::WithParamInterface<FourColourCase> {};

TEST_P(CgaFourColours, EachCodeIsTwoDevicePixelsInItsPaletteColour) {
    const FourColourCase& c = GetParam();
    cga.write_mode(c.mode);
    cga.write_colour(c.colour_select);
    poke(0x2000 + 80 + 2, 0x1B);  // scan line 3, points 8-11: codes 0, 1, 2, 3

    Frame f = render();
    for (int code = 0; code < 4; ++code) {
        // The 320 points of a line are doubled to 640 pixels, so point 11 covers x 22 and 23.
        int x = (8 + code) * 2;
        EXPECT_EQ(f.at(x, 3), rgb(c.colours[code])) << "code " << code;
        EXPECT_EQ(f.at(x + 1, 3), rgb(c.colours[code])) << "code " << code;
    }
    EXPECT_EQ(f.at(16, 2), rgb(c.colours[0]));  // the even line above holds only code 0
    EXPECT_EQ(f.at(639, 199), rgb(c.colours[0]));
}

// The two black-and-white cases have palette bit 5 clear and set, yet expect the same hues and
// differ in brightness alone: in that mode the bit must not matter. The names become part of the
// test names, so they must be unique and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Palettes, CgaFourColours,
    ::testing::Values(FourColourCase{"palette0", FOUR_COLOURS, 0x00, {0x000000, 0x00AA00, 0xAA0000, 0xAA5500}},
                      FourColourCase{"palette0_intense", FOUR_COLOURS, 0x10, {0x000000, 0x55FF55, 0xFF5555, 0xFFFF55}},
                      FourColourCase{"palette1", FOUR_COLOURS, 0x20, {0x000000, 0x00AAAA, 0xAA00AA, 0xAAAAAA}},
                      FourColourCase{"palette1_intense_blue", FOUR_COLOURS, 0x31, {0x0000AA, 0x55FFFF, 0xFF55FF, 0xFFFFFF}},
                      FourColourCase{"palette0_background_15", FOUR_COLOURS, 0x1F, {0xFFFFFF, 0x55FF55, 0xFF5555, 0xFFFF55}},
                      FourColourCase{"black_and_white", FOUR_COLOURS_BW, 0x00, {0x000000, 0x00AAAA, 0xAA0000, 0xAAAAAA}},
                      FourColourCase{"black_and_white_intense", FOUR_COLOURS_BW, 0x30, {0x000000, 0x55FFFF, 0xFF5555, 0xFFFFFF}}),
    [](const auto& test) { return std::string(test.param.name); });

// The low four bits of the colour register give the lit colour, so 0x3F shows white and 0x0E
// yellow. Dark points stay black, unlike code 0 in the four-colour modes, which takes the
// register's colour.
TEST_F(CgaRenderer, TwoColourModeShowsOneBitAPointInTheColourRegistersColour) {
    cga.write_mode(TWO_COLOURS);
    cga.write_colour(0x3F);
    poke(0, 0xA0);         // scan line 0: lit, dark, lit, dark...
    // Byte 79 of the odd bank, bit 0: x is 79 * 8 + 7 = 639.
    poke(0x2000 + 79, 0x01);  // scan line 1, the last point

    Frame f = render();
    EXPECT_EQ(f.at(0, 0), WHITE);
    EXPECT_EQ(f.at(1, 0), BLACK);
    EXPECT_EQ(f.at(2, 0), WHITE);
    EXPECT_EQ(f.at(3, 0), BLACK);
    EXPECT_EQ(f.at(639, 1), WHITE);
    EXPECT_EQ(f.at(638, 1), BLACK);

    cga.write_colour(0x0E);
    EXPECT_EQ(render().at(0, 0), YELLOW);
}

// Memory is all ones and the background is 15, so a renderer that ignored the video bit would give
// no black pixel at all.
TEST_F(CgaRenderer, VideoOffIsAllBlack) {
    cga.write_mode(FOUR_COLOURS & ~machine::cga_mode::VIDEO_ON);
    cga.write_colour(0x1F);
    memory.fill(0xB8000, 0x4000, 0xFF);
    Frame f = render();
    for (const Rgb& p : f.pixels) ASSERT_EQ(p, BLACK);
}

// A frame at hand, full of another picture, is drawn over whole in every mode.
TEST_F(CgaRenderer, RenderingIntoAFrameAtHandDrawsEveryPixel) {
    // i * 7 alone repeats every 256 bytes; adding i >> 8 makes each 256-byte block differ from the
    // one before, so a wrongly addressed row is likely to show.
    for (std::uint32_t i = 0; i < 0x4000; ++i) poke(i, static_cast<std::uint8_t>(i * 7 + (i >> 8)));
    // Cell 405 is on the page in both text widths: row 5, column 5 in 80 columns and row 10,
    // column 5 in 40.
    set_cursor(5 * 80 + 5, 6, 7);
    constexpr auto VIDEO_OFF = static_cast<std::uint8_t>(FOUR_COLOURS & ~machine::cga_mode::VIDEO_ON);
    for (std::uint8_t mode : {TEXT_80, TEXT_40, FOUR_COLOURS, TWO_COLOURS, VIDEO_OFF}) {
        cga.write_mode(mode);
        cga.write_colour(0x1B);
        Frame at_hand;
        // This colour is none of the adapter's sixteen, so a pixel left undrawn cannot pass for a
        // drawn one.
        std::fill(at_hand.pixels.begin(), at_hand.pixels.end(), rgb(0x123456));
        machine::render_frame(memory, cga, BlinkPhase{}, at_hand);
        EXPECT_EQ(at_hand.pixels, render().pixels) << "mode 0x" << std::hex << int{mode};
    }
}

TEST_F(CgaRenderer, GraphicsStartAddressShiftsThePicture) {
    cga.write_mode(TWO_COLOURS);
    cga.write_colour(0x0F);
    poke(80, 0x80);  // scan line 2
    cga.set_crtc(machine::crtc::START_ADDRESS_LOW, 40);  // one pair of scan lines, 80 bytes
    Frame f = render();
    EXPECT_EQ(f.at(0, 0), WHITE);
    EXPECT_EQ(f.at(0, 2), BLACK);
}

// Attribute 0x1E is foreground 14 on background 1. Character 0xDB is a solid block, so the bottom
// right cell must be red throughout, which also checks the last row and column. The untouched cell
// beside the 'A' has attribute 0 and stays black.
TEST_F(CgaRenderer, TextCellShowsGlyphInForegroundOnBackground) {
    cga.write_mode(TEXT_80);
    put_cell(0, 0, 'A', 0x1E);
    put_cell(24, 79, 0xDB, 0x04);
    Frame f = render();
    expect_cell(f, 0, 0, 8, 'A', YELLOW, BLUE);
    expect_uniform_cell(f, 632, 192, 8, rgb(0xAA0000));
    expect_uniform_cell(f, 8, 0, 8, BLACK);
}

// 0x9E is blink bit 7, background 1 and foreground 14. In the hidden phase the glyph goes but the
// blue background stays.
TEST_F(CgaRenderer, BlinkingCharactersFollowThePhaseWhenBlinkIsOn) {
    cga.write_mode(TEXT_80);
    put_cell(2, 3, 'A', 0x9E);
    expect_cell(render({.characters_visible = true}), 24, 16, 8, 'A', YELLOW, BLUE);
    expect_uniform_cell(render({.characters_visible = false}), 24, 16, 8, BLUE);
}

// The same 0x9E now reads as background 9, light blue, and 0xF0 as background 15. Both phases are
// tried because neither may hide the glyph.
TEST_F(CgaRenderer, WithBlinkOffBitSevenGivesTheIntenseBackground) {
    cga.write_mode(TEXT_80_NO_BLINK);
    put_cell(2, 3, 'A', 0x9E);
    put_cell(2, 4, ' ', 0xF0);
    for (bool visible : {true, false}) {
        Frame f = render({.characters_visible = visible});
        expect_cell(f, 24, 16, 8, 'A', YELLOW, LIGHT_BLUE);
        expect_uniform_cell(f, 32, 16, 8, WHITE);
    }
}

TEST_F(CgaRenderer, FortyColumnTextIsSixteenPixelsACharacter) {
    cga.write_mode(TEXT_40);
    put_cell(0, 1, 'A', 0x07);  // in 40 columns a row is 80 bytes
    // put_cell would place row 1 at byte 160, so the start of the second 40-column row is poked
    // directly.
    poke(80, 'A');
    poke(81, 0x70);
    Frame f = render();
    expect_cell(f, 16, 0, 16, 'A', LIGHT_GREY, BLACK);
    expect_cell(f, 0, 8, 16, 'A', BLACK, LIGHT_GREY);
}

TEST_F(CgaRenderer, TextStartAddressChoosesTheFirstCellShown) {
    cga.write_mode(TEXT_80);
    put_cell(1, 0, 'A', 0x07);
    cga.set_crtc(machine::crtc::START_ADDRESS_LOW, 80);
    expect_cell(render(), 0, 0, 8, 'A', LIGHT_GREY, BLACK);
}

TEST_F(CgaRenderer, CursorCoversItsScanLinesInTheCellsForeground) {
    cga.write_mode(TEXT_80);
    put_cell(1, 1, ' ', 0x1E);
    set_cursor(81, 6, 7);

    Frame f = render({.cursor_visible = true});
    for (int line = 0; line < 8; ++line)
        for (int x = 8; x < 16; ++x) ASSERT_EQ(f.at(x, 8 + line), line >= 6 ? YELLOW : BLUE) << x << "," << line;

    expect_uniform_cell(render({.cursor_visible = false}), 8, 8, 8, BLUE);
}

// With start 6 and end 1 the lit lines are 6, 7, 0 and 1, leaving 2 to 5 dark.
TEST_F(CgaRenderer, CursorWithStartAfterEndWrapsRoundTheCell) {
    cga.write_mode(TEXT_80);
    put_cell(0, 0, ' ', 0x07);
    set_cursor(0, 6, 1);
    Frame f = render();
    for (int line = 0; line < 8; ++line)
        EXPECT_EQ(f.at(3, line), (line <= 1 || line >= 6) ? LIGHT_GREY : BLACK) << line;
}

struct HiddenCursorCase {
    const char* name;
    int location, start, end;
};

class CgaHiddenCursor : public CgaRenderer, public ::testing::WithParamInterface<HiddenCursorCase> {};

TEST_P(CgaHiddenCursor, ShowsNoCursor) {
    cga.write_mode(TEXT_80);
    memory.fill(0xB8000, 0x4000, 0);
    // A grey foreground everywhere makes a stray cursor visible; with attribute 0 it would be
    // drawn black on black and the test would pass regardless.
    for (int cell = 0; cell < 2000; ++cell) poke(cell * 2 + 1, 0x07);
    set_cursor(GetParam().location, GetParam().start, GetParam().end);
    Frame f = render({.cursor_visible = true});
    for (const Rgb& p : f.pixels) ASSERT_EQ(p, BLACK);
    EXPECT_FALSE(machine::blinking_shows(memory, cga)) << "the blink counters' turns change nothing";
}

// Goes through the states in turn on one page: no cursor, a blinking last cell, blink switched
// off, a cursor on the last cell, then graphics. By the end the cursor and the attribute bit are
// both still set, so graphics mode itself must make the answer false.
TEST_F(CgaRenderer, BlinkingShowsWithACursorOnThePageOrABlinkingCharacterWhileBlinkIsOn) {
    cga.write_mode(TEXT_80);
    for (int cell = 0; cell < 2000; ++cell) poke(cell * 2 + 1, 0x07);
    EXPECT_FALSE(machine::blinking_shows(memory, cga));
    put_cell(24, 79, 'A', 0x87);
    EXPECT_TRUE(machine::blinking_shows(memory, cga));
    EXPECT_TRUE(machine::characters_blink(memory, cga));
    cga.write_mode(TEXT_80 & ~machine::cga_mode::BLINK);
    EXPECT_FALSE(machine::blinking_shows(memory, cga)) << "with blinking off bit 7 is a bright background";
    set_cursor(1999, 6, 7);
    EXPECT_TRUE(machine::blinking_shows(memory, cga));
    EXPECT_FALSE(machine::characters_blink(memory, cga)) << "only the cursor blinks";
    cga.write_mode(machine::cga_mode::GRAPHICS | machine::cga_mode::VIDEO_ON);
    EXPECT_FALSE(machine::blinking_shows(memory, cga));
    EXPECT_FALSE(machine::characters_blink(memory, cga));
}

// The page has cells 0 to 1999, so 2000 is the first one outside it and 0xFF00 lies far beyond.
// The value 0xFF for the start also contains the off bit 0x20.
INSTANTIATE_TEST_SUITE_P(Cursor, CgaHiddenCursor,
                         ::testing::Values(HiddenCursorCase{"off_bit", 0, 0x20, 7},
                                           HiddenCursorCase{"shape_ff", 0, 0xFF, 0xFF},
                                           HiddenCursorCase{"location_high_ff", 0xFF00, 0, 7},
                                           HiddenCursorCase{"past_the_page", 2000, 0, 7}),
                         [](const auto& test) { return std::string(test.param.name); });

struct BlinkCase {
    int frame;
    bool characters_visible, cursor_visible;
};

// The cursor is shown for 8 frames and hidden for 8, characters for 16 and 16. The cases sit on
// both sides of the changes; 640 is 20 * 32, a fresh cycle, and 656 is 16 frames into it.
TEST(BlinkPhase, CursorBlinksEvery16FramesAndCharactersEvery32) {
    const BlinkCase cases[] = {{0, true, true},   {7, true, true},    {8, true, false},  {15, true, false},
                               {16, false, true}, {24, false, false}, {31, false, false}, {32, true, true},
                               {640, true, true}, {656, false, true}};
    for (const BlinkCase& c : cases) {
        // The division rounds down, so frame 8 gives 133333, just short of its true start. The
        // extra millisecond puts the time inside the frame, which lasts about 16667 microseconds.
        std::int64_t us = std::int64_t{c.frame} * 1'000'000 / 60 + 1'000;
        BlinkPhase phase = machine::blink_phase_at(us);
        EXPECT_EQ(phase.characters_visible, c.characters_visible) << "frame " << c.frame;
        EXPECT_EQ(phase.cursor_visible, c.cursor_visible) << "frame " << c.frame;
    }
}

}  // namespace
