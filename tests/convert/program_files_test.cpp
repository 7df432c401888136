// Patterns, blocks and fonts drawn as PNG: a pattern's 8 x 8 cells and a
// block at its size in the colours of the settings asked for (palette 0 on
// black unless asked), a font as a sheet of its cells for the characters 32
// to 255, sixteen a row, white on black.

#include <gtest/gtest.h>

#include <string>

#include "convert_files.h"
#include "support/indexed_png.h"
#include "support/test_folder.h"

namespace {

using namespace convert_test;
using testing_support::IndexedPng;
using testing_support::read_indexed_png;

class ProgramFilesTest : public ::testing::Test {
protected:
    fs::path at(const std::string& name) const { return folder.path() / name; }
    IndexedPng drawn(const std::string& file, std::vector<std::string> options = {}) {
        options.push_back(at(file));
        options.push_back(at("drawn.png"));
        const Outcome run = convert(options);
        EXPECT_EQ(run.status, 0) << run.errors;
        return read_indexed_png(at("drawn.png"));
    }
    testing_support::TestFolder folder;
};

std::uint8_t pattern_code(int row, int column) { return static_cast<std::uint8_t>((row * 3 + column * column) % 4); }

TEST_F(ProgramFilesTest, APatternIsItsEightByEightCellsInTheColoursAskedFor) {
    Bytes file(128, 0xEE);  // the filler after the cells is not read
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) file[r * 8 + c] = static_cast<std::uint8_t>(pattern_code(r, c) | 0x80);
    write_bytes(at("CELLS.PAT"), file);

    const IndexedPng plain = drawn("CELLS.PAT", {"--scale", "1"});
    ASSERT_EQ(plain.width, 8);
    ASSERT_EQ(plain.height, 8);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) EXPECT_EQ(plain.palette[plain.at(c, r)], colour_of_code(0, 0, pattern_code(r, c)));

    const IndexedPng coloured = drawn("CELLS.PAT", {"--palette", "1", "--background", "4"});
    ASSERT_EQ(coloured.width, 40);
    ASSERT_EQ(coloured.height, 48);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(coloured.palette[coloured.at(c * 5 + 4, r * 6 + 5)], colour_of_code(1, 4, pattern_code(r, c)));
}

TEST_F(ProgramFilesTest, ABlockIsDrawnAtItsSizeFromItsNibbles) {
    // Spans 2 and 1: three points across, two rows; six nibbles in three bytes.
    write_bytes(at("SMALL.BLK"), {0x02, 0x00, 0x01, 0x00, 0x01, 0x23, 0x32, 0xFF});
    const std::uint8_t codes[2][3] = {{0, 1, 2}, {3, 3, 2}};

    const IndexedPng plain = drawn("SMALL.BLK", {"--scale", "1"});
    ASSERT_EQ(plain.width, 3);
    ASSERT_EQ(plain.height, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(plain.palette[plain.at(x, y)], colour_of_code(0, 0, codes[y][x]));

    const IndexedPng two_colour = drawn("SMALL.BLK", {"--palette", "2"});
    ASSERT_EQ(two_colour.width, 30);
    ASSERT_EQ(two_colour.height, 24);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int half = 0; half < 2; ++half)
                EXPECT_EQ(two_colour.palette[two_colour.at(x * 10 + half * 5, y * 12)], colour_of_code(2, 0, codes[y][x], half));
}

TEST_F(ProgramFilesTest, AFontIsASheetOfItsCellsSixteenCharactersARow) {
    // Cells 6 points by 5 rows, a byte a row: "!" a full cell, "A" (0x41) its
    // leftmost column only, every other glyph empty.
    Bytes file(5763, 0);
    file[0] = 6;
    file[1] = 5;
    for (int r = 0; r < 5; ++r) {
        file[3 + r] = 0xFC;
        file[3 + (0x41 - 0x21) * 5 + r] = 0x80;
    }
    write_bytes(at("SMALL.FNT"), file);

    const IndexedPng sheet = drawn("SMALL.FNT", {"--scale", "1"});
    ASSERT_EQ(sheet.width, 16 * 6);
    ASSERT_EQ(sheet.height, 14 * 5) << "characters 32 to 255: 14 rows of 16";
    auto lit = [&](int x, int y) { return sheet.palette[sheet.at(x, y)] == machine::CGA_COLOURS[15]; };
    int lit_points = 0;
    for (int y = 0; y < sheet.height; ++y)
        for (int x = 0; x < sheet.width; ++x) lit_points += lit(x, y);
    EXPECT_EQ(lit_points, 6 * 5 + 5);
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 6; ++c) EXPECT_TRUE(lit(6 + c, r)) << "\"!\" is the second cell of the first row";
        EXPECT_TRUE(lit(6, 2 * 5 + r)) << "\"A\" is the second cell of the third row";
    }

    EXPECT_EQ(drawn("SMALL.FNT").width, 16 * 6 * 5) << "points 5 x 6 as on the monitor";
}

}  // namespace
