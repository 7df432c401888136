// The files as bytes in memory, read and written by the same layouts as the
// program's own loads and saves: what Save Picture writes is what
// picture_file_bytes makes, and what the program saves as a pattern or a block
// reads back from its bytes as the program holds it.

#include "formats/file_bytes.h"

#include <gtest/gtest.h>

#include <string>

#include "files/file_formats.h"
#include "support/disk_fixture.h"

namespace {

using namespace testing_support;

// The first two tests put values into the emulated program's state, save them with its own
// routines and decode the file found on the host. The last two hand made-up bytes straight to the
// decoders, to fix how stray values are corrected and which files are refused. The save routines
// get little more than the context, so state and file name must be set before each save. For
// pictures and fonts, the shortest length accepted in one test is one byte more than the length
// refused in the other.
class FileBytesTest : public DiskTest {};

TEST_F(FileBytesTest, APictureInMemoryIsTheFileSavePictureWrites) {
    chroma::PictureFile picture;
    for (std::uint16_t y = 0; y < chroma::PICTURE_HEIGHT; ++y)
        for (std::uint16_t x = 0; x < chroma::PICTURE_WIDTH; ++x) picture.set_code(x, y, static_cast<std::uint8_t>((x * 7 + y) % 4));
    picture.background = 13;
    picture.palette = chroma::PALETTE_TWO_COLOUR;
    // The save takes the points from the undo copy and the two settings from the state, so all
    // three must match `picture` for the bytes to agree.
    std::copy(picture.image.begin(), picture.image.end(), program.undo_copy().begin());
    state().background = picture.background;
    state().palette = picture.palette;
    name_file("SAVED");

    chroma::save_picture_file(ctx());

    const Bytes saved = read_host("SAVED.BSV");
    EXPECT_EQ(saved, chroma::picture_file_bytes(picture));
    const chroma::PictureFile read = chroma::picture_from_file_bytes(saved);
    EXPECT_EQ(read.background, 13);
    EXPECT_EQ(read.palette, chroma::PALETTE_TWO_COLOUR);
    // Steps of 3 and 5 share no factor with 4, so the sample still meets all four codes, odd and
    // even rows and each x position modulo 4.
    for (std::uint16_t y = 0; y < chroma::PICTURE_HEIGHT; y += 3)
        for (std::uint16_t x = 0; x < chroma::PICTURE_WIDTH; x += 5) ASSERT_EQ(read.code_at(x, y), (x * 7 + y) % 4);
}

TEST_F(FileBytesTest, APatternAndABlockTheProgramSavedReadBackFromTheirBytes) {
    chroma::FillPattern& pattern = state().fill_patterns[2];
    // Row 1, column 0 holds 1 but row 0, column 1 holds 2, so swapped rows and columns would show.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) pattern[r][c] = static_cast<std::uint8_t>((r + 2 * c) % 4);
    name_file("SAVED");
    chroma::save_pattern_file(ctx(), 2);
    EXPECT_EQ(chroma::pattern_from_file_bytes(read_host("SAVED.PAT")), pattern);

    // A span is one less than the size: 4 and 2 make a block of 5 x 3, hence the 15 codes below.
    state().span_x = 4;
    state().span_y = 2;
    std::vector<std::uint8_t> codes;
    for (int i = 0; i < 15; ++i) codes.push_back(static_cast<std::uint8_t>((i * 5 + 1) % 4));
    chroma::create_block_file(ctx());
    chroma::write_block_header(ctx());
    for (std::uint8_t code : codes) chroma::write_block_colour(ctx(), code);
    chroma::close_block_file(ctx());
    const chroma::BlockFile block = chroma::block_from_file_bytes(read_host("SAVED.BLK"));
    EXPECT_EQ(block.width(), 5);
    EXPECT_EQ(block.height(), 3);
    EXPECT_EQ(block.codes, codes);
}

TEST_F(FileBytesTest, ValuesOutOfRangeAreBroughtIntoRangeAsTheProgramLoadsThem) {
    // 16,199 is the 7-byte header plus 16,192 bytes of image, with nothing to spare.
    Bytes picture(16'199, 0);
    picture[0] = 0xFD;
    picture[7 + 0x1F40] = 0x3A;
    picture[7 + 0x1F41] = 7;
    const chroma::PictureFile read = chroma::picture_from_file_bytes(picture);
    // Only the low four bits of 0x3A are kept, while a palette of 7 falls back to palette 0.
    EXPECT_EQ(read.background, 0x0A);
    EXPECT_EQ(read.palette, chroma::PALETTE_0);

    // The 0xFF bytes fill the spans as well as the data; 32,000 data bytes are half a byte for
    // each of 320 x 200 points.
    const chroma::BlockFile wide = chroma::block_from_file_bytes(Bytes(4 + 32'000, 0xFF));
    EXPECT_EQ(wide.codes.size(), 64'000u) << "spans of 0xFFFF are the picture's";
    EXPECT_EQ(wide.codes.front(), 3);

    Bytes font(5763, 0);
    font[0] = 200;
    EXPECT_EQ(chroma::font_from_file_bytes(font).cell_width, chroma::FONT_CELL_WIDTH_MAXIMUM);
    EXPECT_EQ(chroma::font_from_file_bytes(font).cell_height, 1);
}

TEST_F(FileBytesTest, AFileTooShortOrWithoutItsMarkerIsRefusedWithWhatItLacks) {
    Bytes picture(16'198, 0);
    picture[0] = 0xFD;
    EXPECT_THROW(chroma::picture_from_file_bytes(picture), chroma::FileBytesError);
    // Growing the buffer keeps its marker, so after the next line the marker alone is wrong.
    picture.resize(16'199);
    picture[0] = 0xFE;
    EXPECT_THROW(chroma::picture_from_file_bytes(picture), chroma::FileBytesError);
    EXPECT_THROW(chroma::pattern_from_file_bytes(Bytes(63)), chroma::FileBytesError);
    EXPECT_THROW(chroma::block_from_file_bytes(Bytes{1, 0, 1, 0, 0x12}), chroma::FileBytesError) << "2 x 2 needs 2 bytes";
    EXPECT_NO_THROW(chroma::block_from_file_bytes(Bytes{1, 0, 1, 0, 0x12, 0x30}));
    EXPECT_THROW(chroma::font_from_file_bytes(Bytes(5762)), chroma::FileBytesError);
}

}  // namespace
