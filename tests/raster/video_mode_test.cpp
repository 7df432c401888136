/*
 * Runs the undo copy, the form buffer and the mode switch on the emulated machine and checks its
 * memory, its CGA registers and the editor state. The areas are filled with numbered bytes that
 * depend on a seed, so a copy that is cut short, shifted or sent to the wrong place shows when
 * whole areas are compared. Saving and restoring the undo copy carry a pen along with the picture.
 * The last test chains them around a mode set, which clears the screen, so there the save has to
 * come first and the restore last.
 */
#include "raster/video_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "machine/cga.h"
#include "raster/pen_record.h"
#include "support/program_fixture.h"

namespace {

using namespace chroma;

// Two banks of 0x2000 bytes. The 100 rows of a bank fill 8000 of its 8192 bytes, which leaves a
// gap of 192 behind each.
constexpr std::size_t PICTURE_BYTES = 0x4000;
constexpr std::uint32_t BIOS_VIDEO_MODE = 0x449;  // current mode byte of the BIOS data area

std::vector<std::uint8_t> bytes_numbered(std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(PICTURE_BYTES);
    // i * 7 alone would repeat every 256 bytes and hide a shift by that much; the slow i / 251
    // term breaks the repeat. With seed 3, byte 0 is 3 and byte 256 is 4.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + seed + i / 251);
    return bytes;
}

void fill(std::span<std::uint8_t> area, const std::vector<std::uint8_t>& bytes) {
    // Nothing here checks the length, so the area must be at least as long as the bytes.
    std::copy(bytes.begin(), bytes.end(), area.begin());
}

// Makes a copy that later writes to the machine's memory do not change, and one that == can
// compare, which a span does not offer.
std::vector<std::uint8_t> contents(std::span<const std::uint8_t> area) { return {area.begin(), area.end()}; }

class VideoModeTest : public ::testing::Test {
protected:
    Context& ctx() { return program.context(); }
    EditorState& state() { return program.state(); }
    PenRecord& pen(PenSlot slot) { return state().pens[slot]; }
    machine::Cga& cga() { return program.machine().cga(); }
    std::uint8_t bios_mode() { return program.machine().memory().read8(BIOS_VIDEO_MODE); }

    testing_support::ProgramFixture program;
};

// --- the undo copy ---

TEST_F(VideoModeTest, SaveUndoCopyTakesTheWholeScreenAndTheLivePen) {
    const auto picture = bytes_numbered(3);
    fill(program.picture_screen(), picture);
    place_pen(ctx(), PEN_LIVE, 123, 45);
    // Set after placing, so that the comparison of the two pens also shows the marker being
    // copied.
    pen(PEN_LIVE).marker = MARKER_CROSS;

    save_undo_copy(ctx());

    EXPECT_EQ(contents(program.undo_copy()), picture) << "gaps behind the banks included";
    EXPECT_EQ(contents(program.picture_screen()), picture);
    EXPECT_EQ(pen(PEN_UNDO), pen(PEN_LIVE));
}

TEST_F(VideoModeTest, SaveUndoCopyDoesNothingWhileTheFormIsShown) {
    const auto old_copy = bytes_numbered(9);
    fill(program.undo_copy(), old_copy);
    fill(program.picture_screen(), bytes_numbered(1));
    place_pen(ctx(), PEN_UNDO, 7, 7);
    const PenRecord old_undo_pen = pen(PEN_UNDO);
    place_pen(ctx(), PEN_LIVE, 200, 100);
    // With the flag on, the screen stands for the form, and a save would put the form in place of
    // the undo picture. Both the copy and its pen must stay.
    state().form_shown = FLAG_ON;

    save_undo_copy(ctx());

    EXPECT_EQ(contents(program.undo_copy()), old_copy);
    EXPECT_EQ(pen(PEN_UNDO), old_undo_pen);
}

TEST_F(VideoModeTest, RestoreUndoCopyPutsPictureAndPenBackWithFreshColours) {
    // The undo copy holds colour 3 at (40, 41); the screen has since been drawn over.
    auto copy = bytes_numbered(5);
    // Sets all four pixels of the byte, x 40 to 43, to colour 3.
    copy[picture_byte_offset(40, 41)] = 0xFF;
    fill(program.undo_copy(), copy);
    fill(program.picture_screen(), bytes_numbered(77));
    state().precedence = {0, 1, 2, 3, 1, 1, 1, 1};
    // The undo pen is placed with colour 1, which gives write bits 0x40 at x 40. The 0x80 expected
    // at the end can therefore only come from computing them again with colour 2.
    state().current_colour = 1;
    place_pen(ctx(), PEN_UNDO, 40, 41);
    pen(PEN_UNDO).marker = MARKER_BLOCK;
    pen(PEN_UNDO).under_colour = 0;  // stale: as the screen was when the copy was taken, say
    state().current_colour = 2;      // chosen after the copy was taken
    place_pen(ctx(), PEN_LIVE, 300, 190);

    // Position and marker come from the undo pen, but the colour fields are computed anew. That
    // has to happen after the picture is copied back, or under_colour would be read from the
    // screen that is being replaced.
    restore_undo_copy(ctx());

    EXPECT_EQ(contents(program.picture_screen()), copy);
    EXPECT_EQ(contents(program.undo_copy()), copy);
    const PenRecord& live = pen(PEN_LIVE);
    EXPECT_EQ(live.x, 40);
    EXPECT_EQ(live.y, 41);
    EXPECT_EQ(live.byte_offset, picture_byte_offset(40, 41));
    EXPECT_EQ(live.marker, MARKER_BLOCK);
    EXPECT_EQ(live.under_colour, 3) << "read from the restored picture";
    EXPECT_EQ(live.under_precedence, 3);
    EXPECT_EQ(live.write_bits, 0x80) << "colour 2 at pixel index 0";
    EXPECT_EQ(live.draw_precedence, 2);
}

TEST_F(VideoModeTest, RestoreUndoCopyIgnoresTheFormFlag) {
    const auto copy = bytes_numbered(11);
    fill(program.undo_copy(), copy);
    // The flag stops a save but not a restore, and restoring leaves it on.
    state().form_shown = FLAG_ON;
    restore_undo_copy(ctx());
    EXPECT_EQ(contents(program.picture_screen()), copy);
    EXPECT_EQ(state().form_shown, FLAG_ON);
}

TEST_F(VideoModeTest, SaveThenRestoreBringsBackThePictureAndTheCursor) {
    const auto picture = bytes_numbered(21);
    fill(program.picture_screen(), picture);
    place_pen(ctx(), PEN_LIVE, 160, 100);
    save_undo_copy(ctx());
    const PenRecord at_copy = pen(PEN_LIVE);

    // Spoils the first 4000 bytes, which are the 50 even rows from 0 to 98.
    std::fill(program.picture_screen().begin(), program.picture_screen().begin() + 4000, std::uint8_t{0x55});
    place_pen(ctx(), PEN_LIVE, 3, 4);

    restore_undo_copy(ctx());
    EXPECT_EQ(contents(program.picture_screen()), picture);
    // Colour and precedence have not changed since the save, so even the recomputed fields must
    // equal the old ones.
    EXPECT_EQ(pen(PEN_LIVE), at_copy);
}

TEST_F(VideoModeTest, AnUnplacedUndoCopyIsAnErrorThatTouchesNothing) {
    // Segment 0 starts at address 0, where the 256 interrupt vectors of four bytes each lie.
    // Taking the unset segment for a real buffer would overwrite them.
    const auto vectors = contents(program.machine().memory().span(std::uint32_t{0}, 0x400));
    const auto picture = bytes_numbered(2);
    fill(program.picture_screen(), picture);
    state().undo_copy_segment = 0;
    EXPECT_THROW(save_undo_copy(ctx()), std::logic_error);
    EXPECT_THROW(restore_undo_copy(ctx()), std::logic_error);
    EXPECT_EQ(contents(program.machine().memory().span(std::uint32_t{0}, 0x400)), vectors);
    EXPECT_EQ(contents(program.picture_screen()), picture);
}

// --- the form buffer ---

TEST_F(VideoModeTest, SwapFormBufferExchangesBothAreasExactly) {
    // The two seeds differ by 199, so the areas differ in each byte and none can match without
    // having been exchanged.
    const auto picture = bytes_numbered(1), form = bytes_numbered(200);
    fill(program.picture_screen(), picture);
    fill(program.form_buffer(), form);

    swap_form_buffer(ctx());
    EXPECT_EQ(state().form_shown, FLAG_ON);
    EXPECT_EQ(contents(program.picture_screen()), form);
    EXPECT_EQ(contents(program.form_buffer()), picture);

    // The same call goes both ways: each swap turns the flag over, and the second one brings both
    // areas back.
    swap_form_buffer(ctx());
    EXPECT_EQ(state().form_shown, FLAG_OFF);
    EXPECT_EQ(contents(program.picture_screen()), picture);
    EXPECT_EQ(contents(program.form_buffer()), form);
}

TEST_F(VideoModeTest, SwapFormBufferLeavesTheUndoCopyAndThePensAlone) {
    const auto copy = bytes_numbered(40);
    fill(program.undo_copy(), copy);
    place_pen(ctx(), PEN_LIVE, 17, 18);
    // A copy of all the pens. They go on describing the picture while the form is on the screen,
    // so a swap must not refresh them.
    const auto pens = state().pens;
    swap_form_buffer(ctx());
    EXPECT_EQ(contents(program.undo_copy()), copy);
    EXPECT_EQ(state().pens, pens);
}

TEST_F(VideoModeTest, SwapWithoutAFormBufferIsAnErrorThatChangesNothing) {
    // Covers 0x4000 bytes, as many as a swap with segment 0 would exchange.
    const auto vectors = contents(program.machine().memory().span(std::uint32_t{0}, 0x4000));
    const auto picture = bytes_numbered(8);
    fill(program.picture_screen(), picture);
    state().form_buffer_segment = 0;
    EXPECT_THROW(swap_form_buffer(ctx()), std::logic_error);
    // The flag must not turn over when the swap is refused, or it would no longer tell what the
    // screen holds.
    EXPECT_EQ(state().form_shown, FLAG_OFF);
    EXPECT_EQ(contents(program.picture_screen()), picture);
    EXPECT_EQ(contents(program.machine().memory().span(std::uint32_t{0}, 0x4000)), vectors);
}

// --- the video mode, through the BIOS ---

struct FourColourCase {
    std::uint8_t palette;
    std::uint8_t background;
    // Bits 0-3 are the background, bit 4 the intense bit and bit 5 the palette. Palette 0 with
    // background 9 gives 0x10 + 9 = 0x19; palette 1 with background 15 gives 0x20 + 0x10 + 15 =
    // 0x3F.
    std::uint8_t colour_select;  // port 0x3D9, bits 0-5
};

TEST_F(VideoModeTest, FourColourModeSetsPaletteAndIntenseBackgroundThroughTheBios) {
    const FourColourCase cases[] = {{1, 0, 0x30}, {0, 0, 0x10}, {0, 5, 0x15}, {1, 15, 0x3F}, {0, 9, 0x19}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "palette " << int{c.palette} << ", background " << int{c.background});
        state().palette = c.palette;
        state().background = c.background;
        // Filled again for each case, since the mode set of the case before has left the screen
        // all zero.
        fill(program.picture_screen(), bytes_numbered(4));

        set_video_mode(ctx());

        EXPECT_EQ(bios_mode(), 4);
        EXPECT_TRUE(cga().mode() & machine::cga_mode::GRAPHICS);
        EXPECT_FALSE(cga().mode() & machine::cga_mode::GRAPHICS_640);
        EXPECT_TRUE(cga().mode() & machine::cga_mode::VIDEO_ON);
        EXPECT_EQ(cga().colour() & 0x3F, c.colour_select);
        EXPECT_TRUE(std::all_of(program.picture_screen().begin(), program.picture_screen().end(),
                                [](std::uint8_t b) { return b == 0; }))
            << "a mode set clears the picture";
    }
}

TEST_F(VideoModeTest, TwoColourModeIsThe640ModeWithTheBiosWhite) {
    state().palette = PALETTE_TWO_COLOUR;
    // In the 640 mode the low four bits of the colour register choose the colour of lit pixels, so
    // applying this background would turn them from white to colour 4.
    state().background = 4;
    set_video_mode(ctx());
    EXPECT_EQ(bios_mode(), 6);
    EXPECT_TRUE(cga().mode() & machine::cga_mode::GRAPHICS);
    EXPECT_TRUE(cga().mode() & machine::cga_mode::GRAPHICS_640);
    EXPECT_EQ(cga().colour() & 0x0F, 0x0F) << "lit pixels white, the background setting not applied";
}

TEST_F(VideoModeTest, SelectBackgroundChangesTheColourButNotThePicture) {
    state().palette = 1;
    set_video_mode(ctx());
    const auto picture = bytes_numbered(6);
    fill(program.picture_screen(), picture);
    const std::uint8_t mode = cga().mode();

    state().background = 6;
    // Only the colour register may change. Going through a full mode set would give the same
    // colour but clear the picture.
    select_background(ctx());

    EXPECT_EQ(cga().colour() & 0x3F, 0x36) << "palette 1 kept, background 6 with the intense bit";
    EXPECT_EQ(cga().mode(), mode);
    EXPECT_EQ(bios_mode(), 4);
    EXPECT_EQ(contents(program.picture_screen()), picture);
}

TEST_F(VideoModeTest, APaletteChangeKeepsThePictureThroughTheUndoCopy) {
    // What the palette key does around the mode set: copy out, set the mode, copy back.
    state().palette = 0;
    set_video_mode(ctx());
    const auto picture = bytes_numbered(12);
    fill(program.picture_screen(), picture);
    place_pen(ctx(), PEN_LIVE, 99, 98);
    const PenRecord live = pen(PEN_LIVE);

    // set_video_mode takes the palette from the state, so the new one must be stored before the
    // call.
    state().palette = PALETTE_TWO_COLOUR;
    save_undo_copy(ctx());
    set_video_mode(ctx());
    restore_undo_copy(ctx());

    EXPECT_EQ(bios_mode(), 6);
    EXPECT_EQ(contents(program.picture_screen()), picture);
    EXPECT_EQ(pen(PEN_LIVE), live);
}

}  // namespace
