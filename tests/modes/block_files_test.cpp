// Block Load, Block Save and Form Xfer's copy, as the block chain calls them:
// a block file on drive A (a folder of the test's own), the live pen on the
// block's corner, the picture read point by point.

#include "modes/block_files.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "files/file_formats.h"
#include "raster/brush.h"
#include "raster/cursor_drawing.h"
#include "raster/pen_record.h"
#include "state/edit_modes.h"
#include "support/disk_fixture.h"

namespace {

using namespace chroma;
using testing_support::Bytes;

struct Point {
    int x, y;
    bool operator==(const Point&) const = default;
};

class BlockFiles : public testing_support::DiskTest {
protected:
    // The picture starts at colour 0, so a code read later comes from the test. Colour 0 gets the
    // lowest precedence and the other colours share one, so a block's 0 leaves what lies under it
    // while its 1, 2 and 3 replace it.
    BlockFiles() {
        std::fill(program.picture_screen().begin(), program.picture_screen().end(), std::uint8_t{0});
        state().current_colour = 1;
        state().precedence = {0, 1, 1, 1, 1, 1, 1, 1};
        set_drawing_bounds(ctx());
        name_file("BLOCK");
    }

    // Even rows lie in the first 0x2000 bytes and odd rows in the second, 80 bytes a row and four
    // points a byte. Point (20, 31) is at 0x2000 + 15 * 80 + 5. Nothing is range-checked, so p
    // must lie on the 320 by 200 picture.
    static std::uint8_t& byte_of(std::span<std::uint8_t> screen, Point p) {
        return screen[static_cast<std::size_t>((p.y % 2) * 0x2000 + (p.y / 2) * 80 + p.x / 4)];
    }
    // The leftmost of a byte's four points sits in the top two bits: x = 21 gives a shift of 4.
    // The old code is masked out first. A code above 3 would spill into the neighbouring points.
    void set_code(std::span<std::uint8_t> screen, Point p, int code) {
        const int shift = 6 - 2 * (p.x % 4);
        byte_of(screen, p) = static_cast<std::uint8_t>((byte_of(screen, p) & ~(3 << shift)) | (code << shift));
    }
    int code_at(Point p) { return (byte_of(program.picture_screen(), p) >> (6 - 2 * (p.x % 4))) & 3; }
    Point live() { return {state().pens[PEN_LIVE].x, state().pens[PEN_LIVE].y}; }

    // A block file: the spans, then the codes two to a byte, the first in the high half.
    void write_block_file(std::uint16_t span_x, std::uint16_t span_y, const std::vector<int>& codes) {
        // The spans are stored low byte first, and each is one less than the number of columns or
        // rows: 319 becomes 0x3F, 0x01 and stands for 320 columns.
        Bytes bytes{static_cast<std::uint8_t>(span_x), static_cast<std::uint8_t>(span_x >> 8),
                    static_cast<std::uint8_t>(span_y), static_cast<std::uint8_t>(span_y >> 8)};
        // The codes run on across the rows without padding: 1 2 3 / 0 0 1 packs into 0x12, 0x30,
        // 0x01. An odd count leaves the last low half 0.
        for (std::size_t i = 0; i < codes.size(); i += 2)
            bytes.push_back(static_cast<std::uint8_t>(codes[i] << 4 | (i + 1 < codes.size() ? codes[i + 1] : 0)));
        // Codes not given are 0, so that the file holds the whole block.
        bytes.resize(std::max<std::size_t>(bytes.size(), 4 + ((span_x + 1u) * (span_y + 1u) + 1) / 2), 0);
        // The length is rounded up to whole 128-byte records. A 3 x 2 block needs 4 + 3 bytes and
        // takes one record; the whole picture needs 32,004 and takes 251.
        bytes.resize(128 * ((bytes.size() + 127) / 128), 0);
        write_host("BLOCK.BLK", bytes);
        open_block_file(ctx());
    }
};

TEST_F(BlockFiles, BlockLoadCentresTheOutlineAndKeepsTheBlockInsideTheBounds) {
    struct Case {
        std::uint16_t span_x, span_y;
        std::uint8_t width;
        Point corner;
    };
    // The corner is (160, 100) less half of each span, rounded down: 100 x 50 gives 160 - 50 and
    // 100 - 25. For 319 that would be 1, putting the right edge at 320, one past the last column,
    // so the corner has to be 0. A span of 318 just fits from 1.
    const Case cases[] = {
        {100, 50, WIDTH_SMALL, {110, 75}}, {1, 1, WIDTH_SMALL, {160, 100}}, {319, 199, WIDTH_SMALL, {0, 0}},
        // Too large for the Large width's bounds: kept on the picture instead.
        {319, 199, WIDTH_LARGE, {0, 0}}, {300, 10, WIDTH_LARGE, {10, 95}}, {318, 10, WIDTH_LARGE, {1, 95}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.span_x << " x " << c.span_y << " width " << int{c.width});
        // The bounds depend on the width, so they are worked out again after it changes and before
        // the setup places the block.
        state().width = c.width;
        set_drawing_bounds(ctx());
        write_block_file(c.span_x, c.span_y, {});
        block_load_setup(ctx());
        EXPECT_EQ(live(), c.corner);
        EXPECT_EQ(state().current_mode, MODE_PLACE);
        EXPECT_EQ(state().pens[PEN_LIVE].marker, MARKER_BLOCK);
        toggle_block_outline(ctx(), PEN_LIVE);  // the outline off again
    }
}

TEST_F(BlockFiles, BlockLoadLaysTheBlockUnderThePrecedenceRuleAndCentresTheNextCopy) {
    // A 3 x 2 block: 1 2 3 / 0 0 1, laid at (20, 30) over a point of colour 2.
    write_block_file(2, 1, {1, 2, 3, 0, 0, 1});
    // The setup shows the outline at the centred corner. It is taken off there, before the pen
    // moves to (20, 30); otherwise its inverted points would stay in the picture.
    block_load_setup(ctx());
    toggle_block_outline(ctx(), PEN_LIVE);
    set_code(program.picture_screen(), {20, 31}, 2);
    state().pens[PEN_LIVE].marker = MARKER_NONE;
    place_pen(ctx(), PEN_LIVE, 20, 30);
    const auto jump = jump_of([&] { block_load_handler(ctx()); });
    EXPECT_EQ(jump, Continuation::enter_mode);
    // The first row lands on colour 0 and is taken over whole. In the second, the block's 0 at
    // (20, 31) ranks below the 2 already there, so the 2 stays.
    const int expected[2][3] = {{1, 2, 3}, {2, 0, 1}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(code_at({20 + x, 30 + y}), expected[y][x]) << x << ", " << y;
    EXPECT_EQ(state().current_mode, MODE_BLOCK_LOAD);
    EXPECT_EQ(state().current_colour, 1) << "the colour chosen before";
    EXPECT_EQ(state().width, WIDTH_SMALL);
}

TEST_F(BlockFiles, BlockSaveWritesTheSpansAndTheCodesAndReturnsToTheMenuInDot) {
    create_block_file(ctx());
    const int codes[2][3] = {{1, 2, 3}, {3, 0, 1}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) set_code(program.picture_screen(), {40 + x, 50 + y}, codes[y][x]);
    state().span_x = 2;
    state().span_y = 1;
    state().selected_mode = MODE_BLOCK_SAVE;
    // The live pen marks the block's top-left corner, and the spans of 2 and 1 take the saved area
    // on to (42, 51).
    place_pen(ctx(), PEN_LIVE, 40, 50);
    EXPECT_EQ(jump_of([&] { block_save_handler(ctx()); }), Continuation::enter_menu);
    const Bytes file = read_host("BLOCK.BLK");
    ASSERT_EQ(file.size(), 128u);
    // Four bytes of spans, then the codes 1 2, 3 3 and 0 1. The second byte joins the end of the
    // first row to the start of the second, which shows that rows are not padded to whole bytes.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 7), (Bytes{0x02, 0x00, 0x01, 0x00, 0x12, 0x33, 0x01}));
    EXPECT_EQ(state().selected_mode, MODE_DOT);
    EXPECT_EQ(state().current_mode, MODE_DOT);
}

TEST_F(BlockFiles, BlockFilesAreWholeRecordsOfTheSpansAndTheCodesTwoToAByte) {
    struct Case {
        std::uint16_t span_x, span_y;
        std::size_t file_bytes;
    };
    // 2 x 2: the header and two bytes; the whole picture: 4 + 32,000 bytes in 251 records.
    const Case cases[] = {{1, 1, 128}, {319, 199, 251 * 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.span_x << " x " << c.span_y);
        create_block_file(ctx());
        state().span_x = c.span_x;
        state().span_y = c.span_y;
        // With spans of 319 and 199 this is the one corner from which the block stays on the
        // picture.
        place_pen(ctx(), PEN_LIVE, 0, 0);
        EXPECT_EQ(jump_of([&] { block_save_handler(ctx()); }), Continuation::enter_menu);
        const Bytes file = read_host("BLOCK.BLK");
        ASSERT_EQ(file.size(), c.file_bytes);
        EXPECT_EQ(Bytes(file.begin(), file.begin() + 4),
                  (Bytes{static_cast<std::uint8_t>(c.span_x), static_cast<std::uint8_t>(c.span_x >> 8),
                         static_cast<std::uint8_t>(c.span_y), 0}));
        // The file is removed so that the next case creates its own and cannot pass on what this
        // one wrote.
        std::filesystem::remove(folder / "BLOCK.BLK");
    }
}

TEST_F(BlockFiles, ABlockSaveThatFailsLeavesNoFileAndTheMenuInDot) {
    create_block_file(ctx());
    // The refusal is set once the file has been created, so the failure comes while the handler is
    // writing and there is a file for it to get rid of.
    refuse_dos_service(0x15, 1, 1);  // the first record written: the disk is full
    state().span_x = 2;
    state().span_y = 1;
    state().selected_mode = MODE_BLOCK_SAVE;
    state().edit_screen_active = FLAG_ON;  // Block Save runs on the edit screen
    place_pen(ctx(), PEN_LIVE, 40, 50);
    EXPECT_EQ(jump_of([&] { block_save_handler(ctx()); }), Continuation::enter_menu);
    stop_refusing();
    EXPECT_FALSE(host_has("BLOCK.BLK"));
    EXPECT_EQ(state().selected_mode, MODE_DOT);
    EXPECT_EQ(state().file_error_code, 4) << "the full disk, waiting for the menu";
}

TEST_F(BlockFiles, FormXferCopiesTheFormsBlockAndStaysReadyForTheNextCopy) {
    // The form's 2 x 2 block at (4, 6): 3 1 / 2 0.
    const int codes[2][2] = {{3, 1}, {2, 0}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) set_code(program.form_buffer(), {4 + x, 6 + y}, codes[y][x]);
    set_code(program.picture_screen(), {101, 101}, 1);
    state().span_x = 1;
    state().span_y = 1;
    // The two pens refer to different buffers: PEN_PREVIOUS gives the source in the form, PEN_LIVE
    // the destination in the picture.
    place_pen(ctx(), PEN_PREVIOUS, 4, 6);
    place_pen(ctx(), PEN_LIVE, 100, 100);
    form_handler(ctx());
    EXPECT_EQ(state().pens[PEN_LIVE].marker, MARKER_BLOCK);
    // An outline this small covers all four points of the block, so while it is shown each code
    // reads as 3 less its value. The marker is checked first because the toggle draws the shape
    // the pen's marker names.
    toggle_marker(ctx(), PEN_LIVE);  // the outline shown for the next copy, off again
    EXPECT_EQ(code_at({100, 100}), 3);
    EXPECT_EQ(code_at({101, 100}), 1);
    EXPECT_EQ(code_at({100, 101}), 2);
    EXPECT_EQ(code_at({101, 101}), 1) << "the form's colour 0 leaves the picture's colour 1";
    EXPECT_EQ(live(), (Point{100, 100}));
    // The source went in through PEN_PREVIOUS and comes out in PEN_NEWEST, while the live pen
    // keeps the destination.
    EXPECT_EQ((Point{state().pens[PEN_NEWEST].x, state().pens[PEN_NEWEST].y}), (Point{4, 6})) << "the source again";
    EXPECT_EQ(state().current_mode, MODE_APPLY);
    EXPECT_EQ(state().current_colour, 1);
}

}  // namespace
