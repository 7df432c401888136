// The menu's print, through the printer door: the undo copy (not the screen)
// as PRINTnnn.PNG in drive A's folder, in the colours the edit screen shows
// the picture in, and a report the menu can show when it fails.

#include "menu/print_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "machine/display/cga_renderer.h"
#include "machine/printer.h"
#include "raster/video_mode.h"
#include "support/indexed_png.h"
#include "support/menu_page.h"
#include "support/program_fixture.h"
#include "support/scripted_program.h"
#include "support/test_folder.h"

namespace {

namespace fs = std::filesystem;
using chroma::PrintOutcome;
using chroma::PrintReport;
using testing_support::ProgramFixture;

machine::DosConfig drive_a(const fs::path& folder) {
    machine::DosConfig config;
    config.drives[0] = folder;
    return config;
}

std::vector<std::uint8_t> bytes_of(std::span<const std::uint8_t> memory) { return {memory.begin(), memory.end()}; }

// The value at (x, y) of a picture in the frame buffer's layout, `bits` bits a value.
int value_at(std::span<const std::uint8_t> picture, int bits, int x, int y) {
    int per_byte = 8 / bits;
    std::uint8_t byte = picture[static_cast<std::size_t>(y & 1) * 0x2000 + static_cast<std::size_t>(y >> 1) * 80 + x / per_byte];
    return (byte >> ((per_byte - 1 - x % per_byte) * bits)) & ((1 << bits) - 1);
}

struct Setting {
    const char* name;
    std::uint8_t palette;
    std::uint8_t background;
};
void PrintTo(const Setting& c, std::ostream* out) { *out << c.name; }

class PrintPicture : public ::testing::TestWithParam<Setting> {
protected:
    testing_support::TestFolder folder;
};

TEST_P(PrintPicture, PrintsTheUndoCopyInTheEditScreensColours) {
    ProgramFixture program(drive_a(folder.path()));
    chroma::Context& ctx = program.context();
    ctx.state.palette = GetParam().palette;
    ctx.state.background = GetParam().background;
    auto undo = program.undo_copy();
    for (std::size_t i = 0; i < undo.size(); ++i) undo[i] = static_cast<std::uint8_t>(i * 29 + (i >> 6));
    auto screen = program.picture_screen();
    std::fill(screen.begin(), screen.end(), std::uint8_t{0xFF});
    auto undo_before = bytes_of(undo);
    auto screen_before = bytes_of(screen);
    auto state_before = bytes_of({reinterpret_cast<const std::uint8_t*>(&ctx.state), sizeof ctx.state});

    PrintReport report = chroma::print_picture(ctx);

    EXPECT_EQ(report.outcome, PrintOutcome::printed);
    EXPECT_EQ(report.page, 1);
    EXPECT_EQ(chroma::shown_part(report.message), "");
    EXPECT_EQ(bytes_of(undo), undo_before);
    EXPECT_EQ(bytes_of(screen), screen_before);
    EXPECT_EQ(bytes_of({reinterpret_cast<const std::uint8_t*>(&ctx.state), sizeof ctx.state}), state_before);

    testing_support::IndexedPng page = testing_support::read_indexed_png(folder.path() / "PRINT001.PNG");
    ASSERT_EQ(page.width, machine::Printer::PAGE_WIDTH);
    ASSERT_EQ(page.height, machine::Printer::PAGE_HEIGHT);
    // The colours are those of the edit screen as it comes back from the menu.
    chroma::set_video_mode(ctx);
    std::array<machine::Rgb, 4> shown = machine::graphics_colours(program.machine().cga().mode(), program.machine().cga().colour());
    bool two_colours = GetParam().palette == chroma::PALETTE_TWO_COLOUR;
    int bits = two_colours ? 1 : 2;
    EXPECT_EQ(page.palette, std::vector<machine::Rgb>(shown.begin(), shown.begin() + (1 << bits)));
    // The middle of each block is the undo copy's value there.
    int columns = two_colours ? 640 : 320;
    int block_width = machine::Printer::PAGE_WIDTH / columns;
    int differing = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < columns; ++x)
            if (page.at(x * block_width + block_width / 2, y * 12 + 6) != value_at(undo_before, bits, x, y) && differing++ < 5)
                ADD_FAILURE() << "the block of (" << x << ", " << y << ") is not the undo copy's value";
    EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Menu, PrintPicture,
                         ::testing::Values(Setting{"Palette0OnBlack", chroma::PALETTE_0, 0},
                                           Setting{"Palette0OnRed", chroma::PALETTE_0, 4},
                                           Setting{"Palette1OnLightBlue", chroma::PALETTE_1, 9},
                                           Setting{"TwoColoursOnBlack", chroma::PALETTE_TWO_COLOUR, 0},
                                           Setting{"TwoColoursOnRed", chroma::PALETTE_TWO_COLOUR, 4}),
                         [](const auto& test) { return std::string(test.param.name); });

struct Failure {
    const char* name;
    bool folder_missing;  // otherwise the folder holds every page name
    PrintOutcome outcome;
};
void PrintTo(const Failure& c, std::ostream* out) { *out << c.name; }

class PrintPictureFailure : public ::testing::TestWithParam<Failure> {
protected:
    testing_support::TestFolder folder;
};

TEST_P(PrintPictureFailure, IsReportedInALineForThePromptRow) {
    fs::path drive = folder.path() / "drive-a";
    if (!GetParam().folder_missing) {
        fs::create_directory(drive);
        for (int page = 1; page <= machine::Printer::LAST_PAGE; ++page) std::ofstream(drive / machine::Printer::page_name(page));
    }
    ProgramFixture program(drive_a(drive));

    PrintReport report = chroma::print_picture(program.context());

    EXPECT_EQ(report.outcome, GetParam().outcome);
    EXPECT_EQ(report.page, 0);
    EXPECT_TRUE(report.message.ends_with('$'));
    // After "Trouble - " on the prompt row.
    EXPECT_FALSE(chroma::shown_part(report.message).empty());
    EXPECT_LE(chroma::shown_part(report.message).size(),
              chroma::TEXT_COLUMNS - chroma::PROMPT_POSITION.column - std::string_view("Trouble - ").size());
    EXPECT_EQ(GetParam().folder_missing, !fs::exists(drive));
}

INSTANTIATE_TEST_SUITE_P(Menu, PrintPictureFailure,
                         ::testing::Values(Failure{"DriveFolderMissing", true, PrintOutcome::disk_error},
                                           Failure{"EveryNameTaken", false, PrintOutcome::no_free_name}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace

namespace {

// A print that fails is told on the menu's prompt rows as a file error is:
// "Trouble - " in white on red, the trouble in yellow after it, and the key prompt below.
TEST(PrintPictureTrouble, IsShownOnThePromptRowsUntilAKeyIsPressed) {
    testing_support::TestFolder folder;
    const fs::path drive = folder.path() / "a";
    fs::create_directory(drive);
    for (int page = 1; page <= machine::Printer::LAST_PAGE; ++page) std::ofstream(drive / machine::Printer::page_name(page));
    testing_support::ScriptedProgram program(drive, testing_support::from_the_menu("type ?\nwait 300ms\n"));
    ASSERT_EQ(program.run().status(), 0);

    const std::string trouble = "Trouble - ";
    const std::string message = "Picture NOT printed : PRINT001 to PRINT999 are all taken!";
    EXPECT_EQ(program.row(18), "     " + trouble + message);
    EXPECT_EQ(program.row(19), "        Press A Key to Continue :");
    const std::vector<std::uint8_t> page = program.frame_buffer();
    auto attribute_at = [&](int row, int column) { return page[static_cast<std::size_t>(row * 80 + column) * 2 + 1]; };
    EXPECT_EQ(attribute_at(18, 5), 0xCF);
    EXPECT_EQ(attribute_at(18, 5 + static_cast<int>(trouble.size()) - 1), 0xCF);
    EXPECT_EQ(attribute_at(18, 5 + static_cast<int>(trouble.size())), 0x0E);
    EXPECT_EQ(attribute_at(19, 8), 0x07);
}

// "?" in the menu, twice, after a dot of colour 1 at (160, 100): each print
// is the next free page, and the menu comes back after each.
TEST(PrintPictureFromTheMenu, IsTheNextFreePageAndTheMenuComesBack) {
    testing_support::TestFolder folder;
    testing_support::ScriptedProgram program(
        folder.path(), testing_support::edit_script("confirm\ntype +\ntype ?\nwait 100ms\ntype ?\nwait 100ms"));
    ASSERT_EQ(program.run().status(), 0);
    EXPECT_EQ(testing_support::page_differences(testing_support::MenuPage{}, program.frame_buffer().data()), "");
    const auto page = testing_support::read_indexed_png(folder.path() / "PRINT001.PNG");
    ASSERT_EQ(page.width, 3200);
    ASSERT_EQ(page.height, 2400);
    // Each point is 10 x 12 pixels: the dot's block in colour 1 (light green in
    // palette 0), its neighbours in the background's black.
    const machine::Rgb light_green{0x55, 0xFF, 0x55}, black{0, 0, 0};
    EXPECT_EQ(page.palette.at(page.at(1600, 1200)), light_green);
    EXPECT_EQ(page.palette.at(page.at(1609, 1211)), light_green);
    EXPECT_EQ(page.palette.at(page.at(1610, 1200)), black);
    EXPECT_EQ(page.palette.at(page.at(1600, 1212)), black);
    EXPECT_TRUE(fs::exists(folder.path() / "PRINT002.PNG")) << "a second page beside the first";
}

}  // namespace
