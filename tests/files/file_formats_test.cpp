// The four kinds of file byte for byte, and the load and save operations the
// menu, the pattern editor and the block modes call once the name is chosen.
// Expected files are built here from the formats' layouts: a picture is
// BSAVE's 7-byte header and the frame buffer's first 16,192 bytes with the
// background and palette at image offsets 0x1F40 and 0x1F41; a block is its
// two spans and a nibble a point; a pattern its 64 cells; a font its 5,763 bytes.

#include "files/file_formats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "control/memory_layout.h"
#include "control/program_memory.h"
#include "support/disk_fixture.h"

namespace {

using chroma::Continuation;
using namespace testing_support;

// 0x3F40 in hexadecimal, the length the last two bytes of BSAVE_HEADER give, low byte first.
constexpr std::size_t IMAGE_BYTES = 16'192;
// 127 records of 128 bytes. Header and image make 7 + 16,192 = 16,199 bytes, so the last record
// ends in 57 bytes of padding.
constexpr std::size_t PICTURE_FILE_BYTES = 16'256;
// BSAVE's mark 0xFD, then three little-endian words: segment 0xB800, offset 0x0000 and length
// 0x3F40.
const Bytes BSAVE_HEADER{0xFD, 0x00, 0xB8, 0x00, 0x00, 0x40, 0x3F};

// A picture image whose every byte tells where it lies, with its settings in the gap.
Bytes picture_image(std::uint8_t background, std::uint8_t palette) {
    Bytes image(IMAGE_BYTES);
    // Since 13 is odd, 256 neighbouring bytes all differ (7, 20, 33 ...), so a picture moved by a
    // few bytes does not compare equal. The values do repeat every 256 bytes, so a shift by
    // exactly that much would go unseen except at the settings.
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 13 + 7);
    // The 100 even rows of 80 bytes end at 8,000 = 0x1F40 and the odd rows start at 0x2000. The
    // settings therefore lie between the two halves and cover no point of the picture.
    image[0x1F40] = background;
    image[0x1F41] = palette;
    return image;
}

Bytes picture_file(const Bytes& image) {
    Bytes file = BSAVE_HEADER;
    file.insert(file.end(), image.begin(), image.end());
    // The padding is compared too: anything but zeros after the image makes a saved file differ.
    file.resize(PICTURE_FILE_BYTES, 0x00);
    return file;
}

// Copies, so the result keeps its bytes when the program's memory changes later. The count must
// not exceed the size of the span, as nothing here checks it.
Bytes first(std::span<const std::uint8_t> bytes, std::size_t count) { return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count)}; }
Bytes from(std::span<const std::uint8_t> bytes, std::size_t start) { return {bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end()}; }

struct Settings {
    std::uint8_t background;
    std::uint8_t palette;
};

// Background and palette differ in each pair, so a save or load that swapped the two would fail.
constexpr Settings SETTINGS[] = {{1, 0}, {9, 2}, {15, 1}};

class FileFormatsTest : public DiskTest {
protected:
    // The 0x66 stays behind the image's 16,192 bytes. A save that took more than the image from
    // the undo copy would put 0x66 where the file must have zeros.
    void fill_undo_copy(const Bytes& image) {
        std::fill(program.undo_copy().begin(), program.undo_copy().end(), 0x66);
        std::copy(image.begin(), image.end(), program.undo_copy().begin());
    }
    chroma::Font& font() { return chroma::font_of(ctx()); }
    // The span lies directly over the machine's memory, so the tests both prepare and inspect the
    // font through it. A count above the font's size also takes in the bytes behind it.
    std::span<std::uint8_t> font_area(std::size_t count) {
        return machine().memory().span(chroma::code_area_address(ctx(), chroma::layout::FONT_OFFSET), count);
    }
};

// --- pictures ---

TEST_F(FileFormatsTest, SavePictureWritesBsavesHeaderThePictureAndItsSettingsIn127Records) {
    int file = 0;
    for (const Settings& c : SETTINGS) {
        SCOPED_TRACE(std::to_string(c.background) + ", " + std::to_string(c.palette));
        const std::string name = "SAVED" + std::to_string(file++);
        name_file(name);
        // 0xEE stands in both settings' places, so the right values can reach the file only from
        // the state set below.
        fill_undo_copy(picture_image(0xEE, 0xEE));
        state().background = c.background;
        state().palette = c.palette;

        EXPECT_EQ(jump_of([&] { chroma::save_picture_file(ctx()); }), std::nullopt);

        const Bytes saved = read_host(name + ".BSV");
        EXPECT_EQ(saved, picture_file(picture_image(c.background, c.palette)));
        ASSERT_EQ(saved.size(), PICTURE_FILE_BYTES);
        // Offset 0x1F40 of the image, moved on by the 7 bytes of the header.
        EXPECT_EQ(saved[0x1F47], c.background);
        EXPECT_EQ(saved[0x1F48], c.palette);
    }
}

TEST_F(FileFormatsTest, LoadPictureReadsThePictureScreenAndTakesBackgroundAndPaletteFromIt) {
    int file = 0;
    for (const Settings& c : SETTINGS) {
        SCOPED_TRACE(std::to_string(c.background) + ", " + std::to_string(c.palette));
        const std::string name = "LOADED" + std::to_string(file++);
        const Bytes image = picture_image(c.background, c.palette);
        Bytes longer = picture_file(image);
        // The file's own padding is zero, just like a cleared screen, and would hide a read that
        // went too far. With the 0xEE behind it, filling all 16,384 bytes of the screen would
        // bring in 57 zeros and then 135 bytes of 0xEE.
        longer.resize(PICTURE_FILE_BYTES + 300, 0xEE);
        write_host(name + ".BSV", longer);
        name_file(name);

        EXPECT_EQ(jump_of([&] { chroma::load_picture_file(ctx()); }), Continuation::enter_menu);

        EXPECT_EQ(first(program.picture_screen(), IMAGE_BYTES), image);
        EXPECT_EQ(from(program.picture_screen(), IMAGE_BYTES), Bytes(16'384 - IMAGE_BYTES, 0x00))
            << "only 16,192 bytes are read, onto a screen the mode set cleared";
        EXPECT_EQ(state().background, c.background);
        EXPECT_EQ(state().palette, c.palette);
        EXPECT_EQ(state().edit_screen_active, chroma::FLAG_ON);
    }
}

TEST_F(FileFormatsTest, APictureSavedAndLoadedAgainIsTheSamePictureWithTheSameSettings) {
    name_file("ROUND");
    fill_undo_copy(picture_image(0, 0));
    state().background = 3;
    state().palette = chroma::PALETTE_TWO_COLOUR;
    chroma::save_picture_file(ctx());
    // Taken after the save, not before: the image was built with settings 0 and 0, while the
    // loaded one carries 3 and the two-colour palette. The comparison below thus also needs the
    // save to have put the settings into the undo copy.
    const Bytes saved_picture = first(program.undo_copy(), IMAGE_BYTES);
    // Cleared so that the values checked at the end can only have come out of the file.
    state().background = 0;
    state().palette = 0;

    EXPECT_EQ(jump_of([&] { chroma::load_picture_file(ctx()); }), Continuation::enter_menu);

    EXPECT_EQ(first(program.picture_screen(), IMAGE_BYTES), saved_picture);
    EXPECT_EQ(state().background, 3);
    EXPECT_EQ(state().palette, chroma::PALETTE_TWO_COLOUR);
}

TEST_F(FileFormatsTest, LoadPictureOfAMissingFileChangesNothingButTheMessage) {
    name_file("ABSENT");
    state().background = 4;
    state().palette = 1;
    fill_undo_copy(picture_image(4, 1));
    const Bytes undo_before = first(program.undo_copy(), 16'384);
    // Must come before the load, which does not return to the test until its message has been
    // answered.
    type_later({key(scan::SPACE)});

    EXPECT_EQ(jump_of([&] { chroma::load_picture_file(ctx()); }), Continuation::redraw_menu);

    EXPECT_EQ(text_at({18, 15}, 25), " File is NOT on the disk.");
    EXPECT_EQ(state().background, 4);
    EXPECT_EQ(state().palette, 1);
    EXPECT_EQ(state().edit_screen_active, chroma::FLAG_OFF);
    EXPECT_EQ(first(program.undo_copy(), 16'384), undo_before);
    // The byte of the BIOS data area that holds the current video mode. A load that changed the
    // mode before it knew the file was there would show here.
    constexpr std::uint32_t BIOS_VIDEO_MODE = 0x449;
    EXPECT_EQ(machine().memory().read8(BIOS_VIDEO_MODE), platform::bios_video::MODE_TEXT_80X25) << "still the menu's text mode";
}

// --- the form ---

TEST_F(FileFormatsTest, FormLoadFillsTheFormBufferAndLeavesTheSettingsAndThePicture) {
    write_host("FORM.BSV", picture_file(picture_image(7, 2)));
    name_file("FORM");
    // Marks the whole buffer, so the last 192 bytes show whether the load also took the file's
    // zero padding.
    std::fill(program.form_buffer().begin(), program.form_buffer().end(), 0x99);
    const Bytes screen_before = first(program.picture_screen(), 16'384);

    EXPECT_EQ(jump_of([&] { chroma::load_form_file(ctx()); }), std::nullopt);

    EXPECT_EQ(first(program.form_buffer(), IMAGE_BYTES), picture_image(7, 2));
    EXPECT_EQ(from(program.form_buffer(), IMAGE_BYTES), Bytes(16'384 - IMAGE_BYTES, 0x99));
    EXPECT_EQ(state().background, 0);
    EXPECT_EQ(state().palette, 0);
    EXPECT_EQ(first(program.picture_screen(), 16'384), screen_before);
}

TEST_F(FileFormatsTest, FormLoadWithoutAFormBufferReadsNothing) {
    // Segment 0 stands for no buffer. The named file does not exist either, so an attempt to open
    // it would not go unnoticed.
    state().form_buffer_segment = 0;
    name_file("ABSENT");

    EXPECT_EQ(jump_of([&] { chroma::load_form_file(ctx()); }), std::nullopt) << "not even an open is tried";
    EXPECT_EQ(state().file_error_code, 0);
}

// --- fonts ---

TEST_F(FileFormatsTest, FontLoadReadsExactlyTheFontsBytesOverTheFont) {
    Bytes file(chroma::FONT_BYTES + 200);
    for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(i * 5 + 1);
    // A size other than the 8 x 8 the program starts with, so that the new cell size must come
    // from the file.
    file[0] = 12;  // cell width
    file[1] = 16;  // cell height
    write_host("LETTERS.FNT", file);
    name_file("LETTERS");
    // Sixteen bytes more than the font, as a guard. The file would go on there with 0x90, 0x95 and
    // so on, never 0x77, so each byte read too many shows.
    auto area = font_area(chroma::FONT_BYTES + 16);
    std::fill(area.begin(), area.end(), 0x77);

    EXPECT_EQ(jump_of([&] { chroma::load_font_file(ctx()); }), std::nullopt);

    EXPECT_EQ(first(area, chroma::FONT_BYTES), first(file, chroma::FONT_BYTES));
    EXPECT_EQ(from(area, chroma::FONT_BYTES), Bytes(16, 0x77)) << "not a byte more than 5,763";
    EXPECT_EQ(font().cell_width, 12);
    EXPECT_EQ(font().cell_height, 16);
}

// --- patterns ---

TEST_F(FileFormatsTest, APatternFileIsItsSixtyFourCellsRowByRowAndLoadsIntoAnySlot) {
    chroma::FillPattern& second = state().fill_patterns[1];
    // Row 0 is 0 1 2 3 0 1 2 3 and row 1 is 3 0 1 2 3 0 1 2. Cells written column by column would
    // give 0 3 2 1 first and so fail.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) second[r][c] = static_cast<std::uint8_t>((r * 3 + c) % 4);
    // A copy made after slot 1 is filled, against which the slots that are not loaded are checked.
    const auto before = state().fill_patterns;
    name_file("STRIPES");

    chroma::save_pattern_file(ctx(), 1);
    chroma::load_pattern_file(ctx(), 3);

    Bytes expected;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) expected.push_back(static_cast<std::uint8_t>((r * 3 + c) % 4));
    expected.resize(128, 0x00);
    EXPECT_EQ(read_host("STRIPES.PAT"), expected);
    EXPECT_EQ(state().fill_patterns[3], second);
    EXPECT_EQ(state().fill_patterns[0], before[0]);
    EXPECT_EQ(state().fill_patterns[1], before[1]);
    EXPECT_EQ(state().fill_patterns[2], before[2]);
}

// --- blocks ---

struct BlockCase {
    const char* what;
    // Spans count the steps between the first and last point, one less than the points: span 1 is
    // two points, and 319 by 199 is 320 x 200.
    std::uint16_t span_x;
    std::uint16_t span_y;
    Bytes header;  // as the format gives it, little-endian
    // The four header bytes and the packed codes, rounded up to whole records of 128. The whole
    // picture has 64,000 codes in 32,000 bytes, so 32,004 bytes become 251 x 128 = 32,128.
    std::size_t file_bytes;
};

const BlockCase BLOCKS[] = {
    {"2 x 2: four codes in two bytes", 1, 1, {0x01, 0x00, 0x01, 0x00}, 128},
    {"3 x 2: six codes in three bytes", 2, 1, {0x02, 0x00, 0x01, 0x00}, 128},
    {"3 x 3: nine codes, the fifth byte's low half 0", 2, 2, {0x02, 0x00, 0x02, 0x00}, 128},
    {"the whole picture: 32,004 bytes in 251 records", 319, 199, {0x3F, 0x01, 0xC7, 0x00}, 32'128},
};

std::vector<std::uint8_t> block_codes(const BlockCase& c) {
    std::vector<std::uint8_t> codes((c.span_x + 1u) * (c.span_y + 1u));
    // The i / 7 term breaks the regular run of four codes, so a lost or doubled code shows. The
    // nine codes of the 3 x 3 block are 1 0 3 2 1 0 3 3 2, packed as 0x10 0x32 0x10 0x33 0x20.
    for (std::size_t i = 0; i < codes.size(); ++i) codes[i] = static_cast<std::uint8_t>((i * 3 + 1 + i / 7) % 4);
    return codes;
}

// Two codes to a byte, the first in bits 7-4; an odd last code has 0 below it.
Bytes packed(const std::vector<std::uint8_t>& codes) {
    Bytes bytes;
    for (std::size_t i = 0; i < codes.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(codes[i] << 4 | (i + 1 < codes.size() ? codes[i + 1] : 0)));
    return bytes;
}

TEST_F(FileFormatsTest, ABlockFileIsItsSpansAndANibbleAPointAndReadsBackAfterTwoLeadInNibbles) {
    int file = 0;
    for (const BlockCase& c : BLOCKS) {
        SCOPED_TRACE(c.what);
        const std::string name = "BLOCK" + std::to_string(file++);
        const std::vector<std::uint8_t> codes = block_codes(c);
        name_file(name);
        state().span_x = c.span_x;
        state().span_y = c.span_y;

        // The order is fixed by the format: the spans go in front of the codes, and the file is
        // complete for the comparison only after the close. With nine codes the last byte is still
        // half filled when the close comes.
        chroma::create_block_file(ctx());
        chroma::write_block_header(ctx());
        for (std::uint8_t code : codes) chroma::write_block_colour(ctx(), code);
        chroma::close_block_file(ctx());

        Bytes expected = c.header;
        const Bytes data = packed(codes);
        expected.insert(expected.end(), data.begin(), data.end());
        expected.resize(c.file_bytes, 0x00);
        EXPECT_EQ(read_host(name + ".BLK"), expected);

        // Without this the spans would still hold the values just saved, and the checks below
        // would pass even if the header were not read.
        state().span_x = state().span_y = 0;
        chroma::open_block_file(ctx());
        chroma::read_block_header(ctx());
        // Needed between the header and the first code. The file has the codes directly behind the
        // spans, so this step must not use up any of them.
        chroma::skip_block_lead_in(ctx());
        std::vector<std::uint8_t> read_back;
        for (std::size_t i = 0; i < codes.size(); ++i) read_back.push_back(chroma::read_block_colour(ctx()));
        EXPECT_EQ(state().span_x, c.span_x);
        EXPECT_EQ(state().span_y, c.span_y);
        EXPECT_EQ(read_back, codes);
    }
}

TEST_F(FileFormatsTest, ABlockFileOpensAgainFromItsStartForEachPlacement) {
    write_host("AGAIN.BLK", {0x01, 0x00, 0x01, 0x00, 0x12, 0x30});
    name_file("AGAIN");
    for (int placement = 0; placement < 2; ++placement) {
        SCOPED_TRACE(placement);
        // The first pass has read all four codes, so the second open must start again at the spans
        // and drop any half-read byte; otherwise the second pass would not give 1 2 3 0 again.
        chroma::open_block_file(ctx());
        chroma::read_block_header(ctx());
        chroma::skip_block_lead_in(ctx());
        std::vector<std::uint8_t> codes;
        for (int i = 0; i < 4; ++i) codes.push_back(chroma::read_block_colour(ctx()));
        EXPECT_EQ(codes, (std::vector<std::uint8_t>{1, 2, 3, 0}));
    }
}

}  // namespace
