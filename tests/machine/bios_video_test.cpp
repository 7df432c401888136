// The BIOS video service, INT 10h, called as a program calls it: registers in,
// interrupt, registers, frame buffer, adapter registers and data area out.

#include <gtest/gtest.h>

#include <vector>

#include "machine/bios/bios_data.h"
#include "machine/display/cga_renderer.h"
#include "machine/pc.h"
#include "support/test_host.h"

namespace {

using machine::Registers;

// One byte for each scan line from the top, with bit 7 as the leftmost point; the last line is
// blank.
constexpr std::uint8_t GLYPH_A[8] = {0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00};

// Byte offset of the graphics modes' scan line y: even lines in the first 8 KB, odd in the second.
std::uint32_t scan_line(int y) { return (y & 1) * 0x2000u + (y >> 1) * 80u; }

class BiosVideo : public ::testing::Test {
protected:
    testing_support::TestHost host;
    machine::VirtualPc pc{host, {}};
    machine::Machine& m = pc.machine();

    // Loads all four registers, so an argument left out is zero and a BH of zero means page 0. The
    // result refers to the live registers: the next call overwrites them, so take what is needed
    // first.
    Registers& video(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0, std::uint16_t dx = 0) {
        Registers& r = m.cpu();
        r.ax = ax;
        r.bx = bx;
        r.cx = cx;
        r.dx = dx;
        m.interrupt(0x10);
        return r;
    }
    // The mode becomes AX as it stands: AH is zero, which selects the set-mode function, and bit 7
    // of the mode goes through to the BIOS.
    void set_mode(std::uint8_t mode) { video(mode); }
    // DH takes the row and DL the column: row 5, column 10 is 0x050A.
    void set_cursor(int row, int column) { video(0x0200, 0, 0, static_cast<std::uint16_t>(row << 8 | column)); }
    // The pair is a copy, but the call also leaves the cursor's shape in CX, which one test below
    // reads.
    std::pair<int, int> cursor() {
        Registers& r = video(0x0300);
        return {r.dh(), r.dl()};
    }
    // BL matters in the graphics modes only; in text the cell keeps the attribute it has.
    void teletype(std::uint8_t c, std::uint8_t colour = 0) { video(static_cast<std::uint16_t>(0x0E00 | c), colour); }
    void write_character(std::uint8_t c, std::uint8_t attribute, std::uint16_t count) {
        video(static_cast<std::uint16_t>(0x0900 | c), attribute, count);
    }
    int read_pixel(int x, int y) {
        return video(0x0D00, 0, static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)).al();
    }

    // A reference into the frame buffer, for reading and for planting bytes without going through
    // the BIOS.
    std::uint8_t& vram(std::uint32_t offset) { return m.memory().frame_buffer()[offset]; }
    // Right for 80-column text only: 160 bytes a row, the character in the even byte and its
    // attribute in the odd one after it.
    std::uint8_t text_char(int row, int column) { return vram(row * 160 + column * 2); }
    std::uint8_t text_attr(int row, int column) { return vram(row * 160 + column * 2 + 1); }
    // A copy, so that a picture taken before a call stays as it was while the call draws.
    std::vector<std::uint8_t> frame_buffer() {
        auto fb = m.memory().frame_buffer();
        return {fb.begin(), fb.end()};
    }
    std::uint8_t data8(std::uint16_t offset) { return m.memory().read8(machine::bios_data::linear(offset)); }
    std::uint16_t data16(std::uint16_t offset) { return m.memory().read16(machine::bios_data::linear(offset)); }

    // The points of the 8x8 cell at (row, column) as the BIOS reads them back.
    void expect_glyph_in_cell(const std::uint8_t (&lines)[8], int row, int column, int colour, int points_per_column = 8) {
        for (int line = 0; line < 8; ++line)
            for (int point = 0; point < 8; ++point) {
                int expected = (lines[line] >> (7 - point)) & 1 ? colour : 0;
                ASSERT_EQ(read_pixel(column * points_per_column + point, row * 8 + line), expected)
                    << "line " << line << " point " << point;
            }
    }
};

// What one mode is expected to leave in the adapter and the data area.
struct ModeCase {
    std::uint8_t mode;
    std::uint8_t mode_control;
    std::uint8_t colour_select;
    std::uint16_t columns;
    std::uint16_t page_size;
    // Two bytes as one little-endian word: 0x0720 is a space (0x20) with attribute 0x07. The
    // graphics modes are cleared to zero.
    std::uint16_t cleared_word;
    // Not always the same as columns: in mode 6 the BIOS counts 80 columns while the controller
    // displays 40.
    std::uint8_t crtc_displayed;       // register 1
    std::uint8_t crtc_max_scan_line;   // register 9
};

class BiosVideoModes : public BiosVideo, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(BiosVideoModes, SetModeClearsTheScreenAndProgramsAdapterAndDataArea) {
    const ModeCase& c = GetParam();
    // Spoils the picture, the cursor's shape and its position first, so that each value checked
    // after the mode set must have been put there by it. 0x5555 is neither of the cleared words.
    m.memory().fill(0xB8000, 0x4000, 0x55);
    video(0x0100, 0, 0x0001);
    set_cursor(5, 6);

    set_mode(c.mode);

    for (std::uint32_t offset = 0; offset < 0x4000; offset += 2)
        ASSERT_EQ(m.memory().read16(0xB8000 + offset), c.cleared_word) << "offset " << offset;
    EXPECT_EQ(m.cga().mode(), c.mode_control);
    EXPECT_EQ(m.cga().colour(), c.colour_select);
    EXPECT_EQ(m.cga().crtc(1), c.crtc_displayed);
    EXPECT_EQ(m.cga().crtc(9), c.crtc_max_scan_line);
    EXPECT_EQ(m.cga().crtc(machine::crtc::CURSOR_START), 0x06);
    EXPECT_EQ(m.cga().crtc(machine::crtc::CURSOR_END), 0x07);
    EXPECT_EQ(m.cga().cursor_location(), 0);
    EXPECT_EQ(m.cga().start_address(), 0);

    namespace d = machine::bios_data;
    EXPECT_EQ(data8(d::VIDEO_MODE), c.mode);
    EXPECT_EQ(data16(d::VIDEO_COLUMNS), c.columns);
    EXPECT_EQ(data16(d::VIDEO_PAGE_SIZE), c.page_size);
    EXPECT_EQ(data16(d::VIDEO_PAGE_START), 0);
    // Eight pages of two bytes each; the position set above for page 0 has to be gone too.
    for (int page = 0; page < 8; ++page) EXPECT_EQ(data16(static_cast<std::uint16_t>(d::CURSOR_POSITIONS + page * 2)), 0);
    EXPECT_EQ(data16(d::CURSOR_SHAPE), 0x0607);
    EXPECT_EQ(data8(d::ACTIVE_PAGE), 0);
    EXPECT_EQ(data16(d::CRTC_PORT), 0x3D4);
    EXPECT_EQ(data8(d::MODE_CONTROL), c.mode_control);
    EXPECT_EQ(data8(d::COLOUR_SELECT), c.colour_select);

    // The same facts once more through the service: AL the mode, AH the columns, BH the page.
    Registers& r = video(0x0F00);
    EXPECT_EQ(r.al(), c.mode);
    EXPECT_EQ(r.ah(), c.columns);
    EXPECT_EQ(r.bh(), 0);
}

// The fields stand in the order of ModeCase. Mode 1 has half the columns of mode 3 and so half the
// page size, 0x0800 bytes against 0x1000.
INSTANTIATE_TEST_SUITE_P(Modes, BiosVideoModes,
                         ::testing::Values(ModeCase{3, 0x29, 0x30, 80, 0x1000, 0x0720, 80, 7},
                                           ModeCase{4, 0x2A, 0x30, 40, 0x4000, 0x0000, 40, 1},
                                           ModeCase{6, 0x1E, 0x3F, 80, 0x4000, 0x0000, 40, 1},
                                           ModeCase{1, 0x28, 0x30, 40, 0x0800, 0x0720, 40, 7},
                                           ModeCase{5, 0x2E, 0x30, 40, 0x4000, 0x0000, 40, 1}));

// No mode is set here: this is the state in which the machine is built, and the text tests below
// start from it.
TEST_F(BiosVideo, PowerOnLeavesEightyColumnTextWithBlinking) {
    EXPECT_EQ(m.cga().mode(), 0x29);
    EXPECT_EQ(data8(machine::bios_data::VIDEO_MODE), 3);
    EXPECT_EQ(text_char(12, 40), ' ');
    EXPECT_EQ(text_attr(12, 40), 0x07);
}

TEST_F(BiosVideo, SetModeWithBitSevenKeepsTheFrameBuffer) {
    set_mode(4);
    vram(0x1234) = 0xA5;
    // Mode 6 with bit 7 set. The bit only asks for the picture to be kept, so the data area below
    // holds 6, not 0x86.
    set_mode(0x86);
    EXPECT_EQ(vram(0x1234), 0xA5);
    EXPECT_EQ(m.cga().mode(), 0x1E);
    EXPECT_EQ(data8(machine::bios_data::VIDEO_MODE), 6);
}

TEST_F(BiosVideo, UnknownModeChangesNothing) {
    vram(0) = 'Q';
    // Mode 7 belongs to the monochrome adapter. The 'Q' shows that the screen was not cleared
    // before the mode was refused.
    set_mode(7);
    EXPECT_EQ(vram(0), 'Q');
    EXPECT_EQ(m.cga().mode(), 0x29);
    EXPECT_EQ(data8(machine::bios_data::VIDEO_MODE), 3);
}

TEST_F(BiosVideo, CursorPositionGoesToDataAreaAndHardwareCursor) {
    set_cursor(5, 10);
    EXPECT_EQ(data16(machine::bios_data::CURSOR_POSITIONS), 0x050A);
    // The controller counts character cells, not bytes: 5 * 80 + 10 = 410.
    EXPECT_EQ(m.cga().cursor_location(), 5 * 80 + 10);
    EXPECT_EQ(cursor(), (std::pair{5, 10}));
    EXPECT_EQ(m.cpu().cx, 0x0607);
}

TEST_F(BiosVideo, CursorOfAnotherPageLeavesTheHardwareCursor) {
    set_cursor(1, 1);
    video(0x0200, 0x0200, 0, 0x0304);
    // Each page has two bytes, so page 2's position lies 4 bytes in.
    EXPECT_EQ(data16(machine::bios_data::CURSOR_POSITIONS + 4), 0x0304);
    // Still page 0's own position, 1 * 80 + 1, since page 0 is the one displayed.
    EXPECT_EQ(m.cga().cursor_location(), 81);
    Registers& r = video(0x0300, 0x0200);
    EXPECT_EQ(r.dx, 0x0304);
}

TEST_F(BiosVideo, CursorShapeProgramsStartAndEndLines) {
    video(0x0100, 0, 0x0001);
    EXPECT_EQ(m.cga().crtc(machine::crtc::CURSOR_START), 0x00);
    EXPECT_EQ(m.cga().crtc(machine::crtc::CURSOR_END), 0x01);
    EXPECT_EQ(data16(machine::bios_data::CURSOR_SHAPE), 0x0001);
    // Both bytes go to the controller as they are, with no masking to the lines a character has.
    video(0x0100, 0, 0xFFFF);
    EXPECT_EQ(m.cga().crtc(machine::crtc::CURSOR_START), 0xFF);
    EXPECT_EQ(video(0x0300).cx, 0xFFFF);
}

TEST_F(BiosVideo, SelectPageMovesDisplayStartAndCursor) {
    // Page 1's cursor is set while page 0 is shown; the hardware cursor has to take it up when the
    // page is selected.
    video(0x0200, 0x0100, 0, 0x0203);
    video(0x0501);
    EXPECT_EQ(data8(machine::bios_data::ACTIVE_PAGE), 1);
    EXPECT_EQ(data16(machine::bios_data::VIDEO_PAGE_START), 0x1000);
    // The data area gives the page's start in bytes, 0x1000; the controller wants it in cells of
    // two bytes, hence 0x0800.
    EXPECT_EQ(m.cga().start_address(), 0x0800);
    EXPECT_EQ(m.cga().cursor_location(), 0x0800 + 2 * 80 + 3);
    EXPECT_EQ(video(0x0F00).bh(), 1);
}

TEST_F(BiosVideo, WriteCharacterAndAttributeRepeatsIntoTheNextRowWithoutMovingTheCursor) {
    // Two cells are left in this row, so the last two of the four characters fall at the start of
    // row 2.
    set_cursor(1, 78);
    write_character('A', 0x1E, 4);
    for (auto [row, column] : {std::pair{1, 78}, {1, 79}, {2, 0}, {2, 1}}) {
        EXPECT_EQ(text_char(row, column), 'A') << row << "," << column;
        EXPECT_EQ(text_attr(row, column), 0x1E) << row << "," << column;
    }
    EXPECT_EQ(text_char(2, 2), ' ');
    EXPECT_EQ(text_attr(1, 77), 0x07);
    EXPECT_EQ(cursor(), (std::pair{1, 78}));
}

TEST_F(BiosVideo, WriteCharacterOnlyKeepsTheAttributes) {
    set_cursor(3, 0);
    write_character('x', 0x4F, 3);
    // The 0x07 in BL must have no effect in text mode; the cells keep 0x4F.
    video(0x0A00 | 'y', 0x07, 2);
    EXPECT_EQ(text_char(3, 0), 'y');
    EXPECT_EQ(text_char(3, 1), 'y');
    // The count of 2 stops short of this cell.
    EXPECT_EQ(text_char(3, 2), 'x');
    EXPECT_EQ(text_attr(3, 0), 0x4F);
    EXPECT_EQ(text_attr(3, 1), 0x4F);
}

TEST_F(BiosVideo, ReadCharacterAndAttributeAtTheCursor) {
    set_cursor(7, 9);
    write_character(0xC9, 0x5A, 1);
    Registers& r = video(0x0800);
    EXPECT_EQ(r.al(), 0xC9);
    EXPECT_EQ(r.ah(), 0x5A);
}

TEST_F(BiosVideo, FourColourModeDrawsTheGlyphInTheAttributeColour) {
    set_mode(4);
    set_cursor(2, 3);
    write_character('A', 0x02, 2);

    // Line 0 of 'A' is 00110000: in colour 2 (binary 10) the two bytes 00001010 00000000.
    EXPECT_EQ(vram(scan_line(16) + 6), 0x0A);
    EXPECT_EQ(vram(scan_line(16) + 7), 0x00);
    // Line 1, 01111000, falls in the odd bank.
    EXPECT_EQ(vram(scan_line(17) + 6), 0x2A);
    EXPECT_EQ(vram(scan_line(17) + 7), 0x80);
    expect_glyph_in_cell(GLYPH_A, 2, 3, 2);
    expect_glyph_in_cell(GLYPH_A, 2, 4, 2);
    // Column 5, just past the two characters asked for.
    EXPECT_EQ(vram(scan_line(16) + 10), 0x00);
    EXPECT_EQ(cursor(), (std::pair{2, 3}));
}

TEST_F(BiosVideo, FourColourModeGlyphZeroBitsPutColourZero) {
    set_mode(4);
    // Every bit is set beforehand, so the glyph's zero bits show only if they are really written.
    m.memory().fill(0xB8000, 0x4000, 0xFF);
    write_character('A', 0x01, 1);
    // 00110000 in colour 1: 00000101 00000000, whatever was there before.
    EXPECT_EQ(vram(0), 0x05);
    EXPECT_EQ(vram(1), 0x00);
    EXPECT_EQ(vram(2), 0xFF);
}

TEST_F(BiosVideo, FourColourModeXorTwiceRestoresThePicture) {
    set_mode(4);
    // A pattern that differs from byte to byte, so that a change in the wrong place is noticed.
    for (std::uint32_t i = 0; i < 0x4000; ++i) vram(i) = static_cast<std::uint8_t>(i * 7);
    auto before = frame_buffer();
    set_cursor(10, 20);

    // Bit 7 of the attribute asks for exclusive or, and the rest is colour 3. Doing it a second
    // time undoes the first.
    write_character('A', 0x83, 1);
    std::uint32_t offset = scan_line(80) + 40;
    EXPECT_EQ(vram(offset), before[offset] ^ 0x0F);  // 00110000 in colour 3: 00001111 00000000
    EXPECT_EQ(vram(offset + 1), before[offset + 1]);

    write_character('A', 0x83, 1);
    EXPECT_EQ(frame_buffer(), before);
}

TEST_F(BiosVideo, TwoColourModeDrawsTheGlyphOneBitAPoint) {
    set_mode(6);
    set_cursor(1, 79);
    write_character('A', 0x01, 1);
    // At one bit a point the glyph's bytes go into memory unchanged, here in the last byte of each
    // line.
    for (int line = 0; line < 8; ++line) EXPECT_EQ(vram(scan_line(8 + line) + 79), GLYPH_A[line]) << line;
    // Colour 0 draws the glyph in the background colour, which wipes it out.
    write_character('A', 0x00, 1);
    for (int line = 0; line < 8; ++line) EXPECT_EQ(vram(scan_line(8 + line) + 79), 0) << line;
}

TEST_F(BiosVideo, GraphicsReadCharacterRecognisesTheGlyph) {
    set_mode(4);
    set_cursor(4, 5);
    write_character('Z', 0x03, 1);
    // Graphics memory holds points and no character codes, so the service has to recognise the
    // character by its shape.
    EXPECT_EQ(video(0x0800).al(), 'Z');
}

TEST_F(BiosVideo, TeletypeInFourColourModePutsGlyphsAndAdvances) {
    set_mode(4);
    teletype('A', 3);
    teletype('A', 1);
    expect_glyph_in_cell(GLYPH_A, 0, 0, 3);
    expect_glyph_in_cell(GLYPH_A, 0, 1, 1);
    EXPECT_EQ(cursor(), (std::pair{0, 2}));
}

TEST_F(BiosVideo, TeletypeWrapsAtTheEndOfTheRow) {
    set_mode(4);
    // Mode 4 has 40 columns, so 39 is the last.
    set_cursor(3, 39);
    teletype('A', 2);
    expect_glyph_in_cell(GLYPH_A, 3, 39, 2);
    EXPECT_EQ(cursor(), (std::pair{4, 0}));
}

TEST_F(BiosVideo, TeletypeAtTheBottomScrollsTheGraphicsScreenByEightScanLines) {
    set_mode(4);
    set_cursor(1, 0);
    write_character('A', 0x02, 1);
    // A mark at the start of the bottom line, away from the character that is about to be drawn in
    // the last column.
    vram(scan_line(199)) = 0xFF;
    // The last cell of the screen: the character is drawn, the cursor moves past row 24, and that
    // makes the screen scroll.
    set_cursor(24, 39);

    teletype('A', 1);

    expect_glyph_in_cell(GLYPH_A, 0, 0, 2);
    // Drawn in row 24 before the scroll, so it ends up in row 23.
    expect_glyph_in_cell(GLYPH_A, 23, 39, 1);
    // The mark went up by eight lines, from 199 to 191.
    EXPECT_EQ(vram(scan_line(191)), 0xFF);
    for (int y = 192; y < 200; ++y)
        for (int x = 0; x < 80; ++x) ASSERT_EQ(vram(scan_line(y) + x), 0) << y << "," << x;
    EXPECT_EQ(cursor(), (std::pair{24, 0}));
}

TEST_F(BiosVideo, TeletypeInTextModeKeepsAttributesAndHandlesControlCharacters) {
    set_cursor(2, 5);
    write_character(' ', 0x1F, 3);
    teletype('o');
    teletype('k');
    EXPECT_EQ(text_char(2, 5), 'o');
    EXPECT_EQ(text_attr(2, 5), 0x1F);
    EXPECT_EQ(cursor(), (std::pair{2, 7}));
    EXPECT_EQ(m.cga().cursor_location(), 2 * 80 + 7);

    teletype(0x08);
    EXPECT_EQ(cursor(), (std::pair{2, 6}));
    EXPECT_EQ(text_char(2, 6), 'k');  // backspace does not erase
    teletype(0x0D);
    EXPECT_EQ(cursor(), (std::pair{2, 0}));
    // At column 0 a backspace stays where it is and does not go back to the row above.
    teletype(0x08);
    EXPECT_EQ(cursor(), (std::pair{2, 0}));
    teletype(0x0A);
    EXPECT_EQ(cursor(), (std::pair{3, 0}));
}

TEST_F(BiosVideo, TeletypeLineFeedAtTheBottomScrollsWithTheAttributeAtTheCursor) {
    set_cursor(24, 0);
    // Gives the bottom row an attribute of its own, so that the new blank row shows where its
    // attribute came from.
    write_character('z', 0x4E, 80);
    set_cursor(0, 0);
    write_character('t', 0x07, 1);
    set_cursor(1, 0);
    write_character('s', 0x07, 1);
    set_cursor(24, 10);

    teletype(0x0A);

    EXPECT_EQ(text_char(0, 0), 's');
    EXPECT_EQ(text_char(23, 0), 'z');
    EXPECT_EQ(text_attr(23, 0), 0x4E);
    for (int column = 0; column < 80; ++column) {
        EXPECT_EQ(text_char(24, column), ' ');
        EXPECT_EQ(text_attr(24, column), 0x4E);
    }
    // A line feed keeps the column; only the carriage return goes back to column 0.
    EXPECT_EQ(cursor(), (std::pair{24, 10}));
}

TEST_F(BiosVideo, TeletypeBellRingsAndWritesNothing) {
    for (std::uint8_t mode : {3, 4}) {
        set_mode(mode);
        set_cursor(3, 4);
        auto before = frame_buffer();
        std::uint64_t bells = m.bells();
        teletype(0x07, 3);
        EXPECT_EQ(m.bells(), bells + 1) << int{mode};
        EXPECT_EQ(frame_buffer(), before) << int{mode};
        EXPECT_EQ(cursor(), (std::pair{3, 4})) << int{mode};
    }
    // One ring in text mode and one in graphics.
    EXPECT_EQ(host.bells, 2);
}

TEST_F(BiosVideo, ColourSelectChangesThePortAndDataAreaNotThePicture) {
    set_mode(4);
    vram(100) = 0x1B;
    auto before = frame_buffer();

    // BH of 0 replaces the low five bits and keeps the palette bit: 0x30 with 0x11 gives 0x31.
    video(0x0B00, 0x0011);
    EXPECT_EQ(m.cga().colour(), 0x31);
    EXPECT_EQ(data8(machine::bios_data::COLOUR_SELECT), 0x31);
    // BH of 1 changes the palette bit alone, 0x20: cleared, 0x31 becomes 0x11, and the next call
    // sets it again.
    video(0x0B00, 0x0100);
    EXPECT_EQ(m.cga().colour(), 0x11);
    video(0x0B00, 0x0101);
    EXPECT_EQ(m.cga().colour(), 0x31);
    video(0x0B00, 0x0004);
    EXPECT_EQ(m.cga().colour(), 0x24);
    EXPECT_EQ(data8(machine::bios_data::COLOUR_SELECT), 0x24);

    EXPECT_EQ(frame_buffer(), before);
    EXPECT_EQ(m.cga().mode(), 0x2A);
}

TEST_F(BiosVideo, FourColourScreenShowsTheSelectedBackgroundAndPalette) {
    set_mode(4);
    video(0x0B00, 0x0011);  // blue background, intense palette
    video(0x0B00, 0x0101);  // palette 1
    // Character 0xDB is a solid block, so each point of its cell has the colour asked for.
    write_character(0xDB, 0x03, 1);
    set_cursor(0, 1);
    write_character(0xDB, 0x01, 1);

    machine::Frame f = machine::render_frame(m.memory(), m.cga());
    EXPECT_EQ(f.at(0, 0), (machine::Rgb{0xFF, 0xFF, 0xFF}));   // colour 3: white
    // The rendered frame is 640 points wide, so a point of this mode takes two across and column 1
    // begins at 16.
    EXPECT_EQ(f.at(16, 7), (machine::Rgb{0x55, 0xFF, 0xFF}));  // colour 1: light cyan
    EXPECT_EQ(f.at(32, 0), (machine::Rgb{0x00, 0x00, 0xAA}));  // colour 0: the background
}

TEST_F(BiosVideo, TwoColourScreenShowsLitPointsWhiteByDefault) {
    set_mode(6);
    write_character(0xDB, 0x01, 1);
    machine::Frame f = machine::render_frame(m.memory(), m.cga());
    // The last point of the solid cell; the next check is the first point of the empty cell beside
    // it.
    EXPECT_EQ(f.at(7, 7), (machine::Rgb{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(f.at(8, 0), (machine::Rgb{0, 0, 0}));
}

TEST_F(BiosVideo, ColourSelectInTwoColourModeSetsTheForeground) {
    set_mode(6);
    video(0x0B00, 0x000E);
    // In this mode the low four bits choose the colour of lit points, not a background.
    EXPECT_EQ(m.cga().colour() & 0x0F, 0x0E);
}

struct PixelCase {
    std::uint8_t mode;
    int x, y;
    std::uint8_t colour;
    // Where the point's byte lies in the frame buffer, and below it the value that byte must have
    // with all the others zero.
    std::uint32_t offset;
    std::uint8_t byte;
};

class BiosVideoPixels : public BiosVideo, public ::testing::WithParamInterface<PixelCase> {};

TEST_P(BiosVideoPixels, WritePixelSetsItsBitsAndReadsBack) {
    const PixelCase& c = GetParam();
    set_mode(c.mode);
    video(static_cast<std::uint16_t>(0x0C00 | c.colour), 0, static_cast<std::uint16_t>(c.x), static_cast<std::uint16_t>(c.y));
    EXPECT_EQ(vram(c.offset), c.byte);
    EXPECT_EQ(read_pixel(c.x, c.y), c.colour);
    // The mode set cleared the buffer, so a stray write anywhere else shows as a byte that is not
    // zero.
    for (std::uint32_t i = 0; i < 0x4000; ++i) {
        if (i != c.offset) {
            ASSERT_EQ(vram(i), 0) << i;
        }
    }
}

// First row: y = 3 is the second line of the odd bank, 0x2000 + 80. x = 5 is in byte 1, second of
// its four points, so colour 3 fills bits 5 and 4: 0x30.
INSTANTIATE_TEST_SUITE_P(Points, BiosVideoPixels,
                         ::testing::Values(PixelCase{4, 5, 3, 3, 0x2000 + 80 + 1, 0x30},
                                           PixelCase{4, 0, 0, 2, 0, 0x80},
                                           PixelCase{4, 319, 199, 1, 0x2000 + 99 * 80 + 79, 0x01},
                                           PixelCase{6, 9, 2, 1, 80 + 1, 0x40},
                                           PixelCase{6, 639, 199, 1, 0x2000 + 99 * 80 + 79, 0x01}));

TEST_F(BiosVideo, WritePixelWithBitSevenXors) {
    set_mode(4);
    video(0x0C03, 0, 5, 3);
    video(0x0C81, 0, 5, 3);
    // 3 exclusive or 1 is 2. The write after this one lacks bit 7 and so simply replaces the
    // colour.
    EXPECT_EQ(read_pixel(5, 3), 2);
    video(0x0C00, 0, 5, 3);
    EXPECT_EQ(read_pixel(5, 3), 0);
}

TEST_F(BiosVideo, PixelsOutsideTheScreenAreIgnored) {
    set_mode(4);
    auto before = frame_buffer();
    // One past the right edge and then one past the bottom. Worked out as addresses both would
    // still fall inside the buffer, so the whole of it is compared.
    video(0x0C03, 0, 320, 0);
    video(0x0C03, 0, 0, 200);
    EXPECT_EQ(frame_buffer(), before);
}

TEST_F(BiosVideo, ScrollUpMovesTheWindowAndBlanksItsBottomRows) {
    set_cursor(6, 12);
    write_character('b', 0x07, 1);
    set_cursor(5, 12);
    write_character('a', 0x07, 1);
    set_cursor(6, 9);
    // Just left of the window, to show that a row is moved only between the window's columns.
    write_character('o', 0x07, 1);

    video(0x0601, 0x4E00, 0x050A, 0x0714);  // one line up in rows 5-7, columns 10-20

    EXPECT_EQ(text_char(5, 12), 'b');
    EXPECT_EQ(text_char(7, 12), ' ');
    EXPECT_EQ(text_attr(7, 12), 0x4E);
    EXPECT_EQ(text_attr(7, 20), 0x4E);
    // One column past the window's right edge, so it keeps the old attribute.
    EXPECT_EQ(text_attr(7, 21), 0x07);
    EXPECT_EQ(text_char(6, 9), 'o');
}

TEST_F(BiosVideo, ScrollDownAndClearWindow) {
    set_cursor(5, 10);
    write_character('a', 0x07, 1);
    // Two lines down in rows 5 to 10 over the full width: the 'a' goes from row 5 to 7, and rows 5
    // and 6 are blanked with 0x17.
    video(0x0702, 0x1700, 0x0500, 0x0A4F);
    EXPECT_EQ(text_char(7, 10), 'a');
    EXPECT_EQ(text_attr(5, 10), 0x17);
    EXPECT_EQ(text_attr(6, 10), 0x17);

    // A line count of zero blanks the whole window, here the full screen: 0x184F is row 24, column
    // 79.
    video(0x0600, 0x7000, 0x0000, 0x184F);
    for (int row = 0; row < 25; ++row) {
        EXPECT_EQ(text_char(row, 79), ' ');
        EXPECT_EQ(text_attr(row, 79), 0x70);
    }
}

TEST_F(BiosVideo, ScrollInGraphicsMovesWholeCharacterRows) {
    set_mode(6);
    // Marks on the first and last line of character row 1, one in each bank, so both banks have to
    // move.
    vram(scan_line(8) + 3) = 0xAA;
    vram(scan_line(15) + 3) = 0x55;
    video(0x0601, 0, 0x0000, 0x184F);
    EXPECT_EQ(vram(scan_line(0) + 3), 0xAA);
    EXPECT_EQ(vram(scan_line(7) + 3), 0x55);
    EXPECT_EQ(vram(scan_line(8) + 3), 0x00);
}

}  // namespace
