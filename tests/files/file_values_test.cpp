// Values a file may hold that the program has no use for, brought into range
// as they are read: a background keeps its low four bits, a palette the
// program lacks is palette 0, a colour code keeps its low two bits, a block
// span is at most the picture's, and a font's cells are 1..160 points by
// 1..63 rows, so that doubled for width Large they still form a grid.

#include "files/file_formats.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "control/program_memory.h"
#include "support/disk_fixture.h"

namespace {

using namespace testing_support;

class FileValuesTest : public DiskTest {
protected:
    // A file of one kind under a name of its own, for each case of a table.
    std::string next_file(const std::string& extension, const Bytes& bytes) {
        const std::string name = "VALUE" + std::to_string(files_++);
        write_host(name + "." + extension, bytes);
        name_file(name);
        return name;
    }

private:
    int files_ = 0;
};

struct PictureSettings {
    std::uint8_t background_byte, palette_byte;
    std::uint8_t background, palette;
};

constexpr PictureSettings PICTURE_SETTINGS[] = {
    {15, 2, 15, 2},        // in range: taken as they are
    {0x10, 3, 0, 0},
    {0x1F, 0xFF, 15, 0},
    {0xA7, 0x80, 7, 0},
};

TEST_F(FileValuesTest, APicturesBackgroundAndPaletteAreBroughtIntoRange) {
    for (const PictureSettings& c : PICTURE_SETTINGS) {
        SCOPED_TRACE(std::to_string(c.background_byte) + ", " + std::to_string(c.palette_byte));
        Bytes file(16'256, 0x00);
        file[0x1F47] = c.background_byte;
        file[0x1F48] = c.palette_byte;
        next_file("BSV", file);

        jump_of([&] { chroma::load_picture_file(ctx()); });

        EXPECT_EQ(state().background, c.background);
        EXPECT_EQ(state().palette, c.palette);
    }
}

struct BlockSpans {
    std::uint16_t span_x_in_file, span_y_in_file;
    std::uint16_t span_x, span_y;
};

constexpr BlockSpans BLOCK_SPANS[] = {
    {319, 199, 319, 199},
    {320, 200, 319, 199},
    {400, 150, 319, 150},
    {100, 0xFFFF, 100, 199},
    {0xFFFF, 0xFFFF, 319, 199},
};

TEST_F(FileValuesTest, ABlocksSpansGoNoFurtherThanThePicture) {
    for (const BlockSpans& c : BLOCK_SPANS) {
        SCOPED_TRACE(std::to_string(c.span_x_in_file) + " x " + std::to_string(c.span_y_in_file));
        // Codes for every point of the block the spans come to, so that the file is a whole block.
        Bytes file{static_cast<std::uint8_t>(c.span_x_in_file), static_cast<std::uint8_t>(c.span_x_in_file >> 8),
                   static_cast<std::uint8_t>(c.span_y_in_file), static_cast<std::uint8_t>(c.span_y_in_file >> 8)};
        file.resize(4 + ((c.span_x + 1u) * (c.span_y + 1u) + 1) / 2, 0x00);
        next_file("BLK", file);

        chroma::open_block_file(ctx());
        chroma::read_block_header(ctx());

        EXPECT_EQ(state().span_x, c.span_x);
        EXPECT_EQ(state().span_y, c.span_y);
    }
}

TEST_F(FileValuesTest, ABlocksColourNibblesKeepTheirLowTwoBits) {
    next_file("BLK", {0x01, 0x00, 0x01, 0x00, 0x47, 0xF3, 0x9C, 0x2B});

    chroma::open_block_file(ctx());
    chroma::read_block_header(ctx());
    chroma::skip_block_lead_in(ctx());
    std::vector<std::uint8_t> codes;
    for (int i = 0; i < 8; ++i) codes.push_back(chroma::read_block_colour(ctx()));

    EXPECT_EQ(codes, (std::vector<std::uint8_t>{0, 3, 3, 3, 1, 0, 2, 3}));
}

TEST_F(FileValuesTest, APatternsCellsKeepTheirLowTwoBits) {
    Bytes file(64);
    for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(i * 37 + 250);
    next_file("PAT", file);

    chroma::load_pattern_file(ctx(), 2);

    for (std::size_t i = 0; i < file.size(); ++i)
        EXPECT_EQ(state().fill_patterns[2][i / 8][i % 8], file[i] & 3) << "cell " << i;
}

struct FontCells {
    std::uint8_t width_in_file, height_in_file;
    std::uint8_t width, height;
};

constexpr FontCells FONT_CELLS[] = {
    {8, 8, 8, 8},
    {160, 63, 160, 63},  // the largest cell that forms a grid at width Large
    {0, 0, 1, 1},
    {161, 64, 160, 63},
    {255, 255, 160, 63},
    {0, 200, 1, 63},
};

TEST_F(FileValuesTest, AFontsCellsAreBroughtIntoTheSizesThatFormAGridAtEveryWidth) {
    for (const FontCells& c : FONT_CELLS) {
        SCOPED_TRACE(std::to_string(c.width_in_file) + " x " + std::to_string(c.height_in_file));
        Bytes file(chroma::FONT_BYTES, 0x5A);
        file[0] = c.width_in_file;
        file[1] = c.height_in_file;
        next_file("FNT", file);

        chroma::load_font_file(ctx());

        const chroma::Font& font = chroma::font_of(ctx());
        EXPECT_EQ(font.cell_width, c.width);
        EXPECT_EQ(font.cell_height, c.height);
        EXPECT_EQ(font.spare, 0x5A);
        EXPECT_EQ(font.glyphs.front(), 0x5A);
        EXPECT_EQ(font.glyphs.back(), 0x5A);
    }
}

}  // namespace
