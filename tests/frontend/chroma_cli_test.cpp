// The program as a user's script drives it, through the real binary: one
// scenario for each screen (the banner and the menu, the edit screen, the
// file dialogs, the zoomed block, the pattern editor, the resident prompt and
// the editor over another program's screen) and the command line's options,
// exit statuses and error messages. What the screens do is tested in this
// process, beside the code (tests/modes/keyboard_drawing_test.cpp and the
// screens' own tests).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "support/menu_page.h"
#include "support/picture_points.h"
#include "support/scripted_program.h"
#include "support/test_folder.h"

namespace {

using testing_support::Codes;
using testing_support::edit_keys;
using testing_support::edit_script;
using testing_support::from_the_menu;
using testing_support::horizontal;
using testing_support::io_with_new_name;
using testing_support::joined;
using testing_support::set_points_of;
using testing_support::with_cursor;

std::filesystem::path scratch_folder() {
    auto dir = std::filesystem::temp_directory_path() / ("chroma-cli-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// A run of the real binary in `folder`, its output and errors in out.txt and err.txt there.
int run_in(const std::filesystem::path& folder, const std::string& args) {
    std::string command = "cd " + folder.string() + " && " + CHROMATOSCRIBE_BINARY + " " + args +
                          " </dev/null >out.txt 2>err.txt";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int run(const std::string& args) { return run_in(scratch_folder(), args); }

std::vector<std::uint8_t> bytes_in(const std::filesystem::path& folder, const std::string& name) {
    std::ifstream in(folder / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::uint8_t> bytes_of(const std::string& name) { return bytes_in(scratch_folder(), name); }

std::string trimmed(std::string s) { return s.erase(s.find_last_not_of(' ') + 1); }

std::vector<std::string> lines_of(const std::string& name) {
    std::ifstream in(scratch_folder() / name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The file's lines, trailing blanks cut.
std::vector<std::string> lines_in(const std::filesystem::path& folder, const std::string& name) {
    std::ifstream in(folder / name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(trimmed(line));
    return lines;
}

}  // namespace

TEST(ChromaCli, StandAloneGoesFromTheBannerToTheMenuWithAClearedPicture) {
    std::ofstream(scratch_folder() / "banner.script") << "clock 2026-12-22 13:45:07\n"
                                                      << "wait 1s\nscreenshot mid.png\ndump-vram mid.bin\n"
                                                      << "wait 3s\n";
    ASSERT_EQ(run("--headless --script banner.script --dump-vram v.bin --dump-text t.txt"), 0);
    auto mid = bytes_of("mid.bin"), end = bytes_of("v.bin");
    ASSERT_EQ(mid.size(), 16384u);
    ASSERT_EQ(end.size(), 16384u);
    // The banner's two lines are the first sixteen rows of the graphics screen.
    int banner = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 80; ++x) banner += mid[(y % 2) * 0x2000 + (y / 2) * 80 + x] != 0;
    EXPECT_GT(banner, 50);
    EXPECT_GT(bytes_of("mid.png").size(), 100u);
    // Then the menu, cell by cell and attribute by attribute, with the
    // settings of a new picture and the clock running from the time the script set.
    testing_support::MenuPage menu;
    const std::string seconds(1, static_cast<char>(end[69 * 2 + 14]));
    menu.clock("December  22, 2026     ", "01:45:1" + seconds + " PM");
    EXPECT_EQ(testing_support::page_differences(menu, end.data(), testing_support::Clock::compared), "");
    EXPECT_TRUE(seconds >= "0" && seconds <= "1") << "the clock is drawn every second: " << seconds;
    auto lines = lines_of("t.txt");
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(trimmed(lines[3]), "    D  Dot (Draw)       Y  CopY          L  Load Picture        P  Patterns");
    EXPECT_NE(lines[15].find("Current Mode is  Dot "), std::string::npos) << lines[15];
}

TEST(ChromaCli, ResidentBannerAtThePromptThatComesBack) {
    // The prompt greets, shows CHROMA/b as if it had been typed, CHROMA its
    // banner, and the prompt waits again below it.
    ASSERT_EQ(run("--headless --dump-text t.txt /b"), 0);
    auto lines = lines_of("t.txt");
    ASSERT_EQ(lines.size(), 25u);
    for (const std::string& l : lines) EXPECT_EQ(l.size(), 80u);
    EXPECT_EQ(trimmed(lines[0]), "Type HELP for the commands.");
    EXPECT_EQ(trimmed(lines[1]), "A>CHROMA/b");
    EXPECT_EQ(trimmed(lines[2]), "     The Chromatoscribe (tm)");
    EXPECT_EQ(trimmed(lines[3]), "     System Enhancement Mode");
    EXPECT_EQ(trimmed(lines[6]), "Instructions :");
    EXPECT_EQ(trimmed(lines[11]), "again.");
    EXPECT_EQ(trimmed(lines[12]), "");
    EXPECT_EQ(trimmed(lines[13]), "A>");
}

TEST(ChromaCli, BadScriptLinesAndOptionsAreRefusedWithStatusTwo) {
    std::ofstream(scratch_folder() / "bad.script") << "wait 1s\nkey Hyper\n";
    EXPECT_EQ(run("--headless --script bad.script"), 2);
    std::ifstream err(scratch_folder() / "err.txt");
    std::string message;
    std::getline(err, message);
    EXPECT_NE(message.find("bad.script:2: unknown key 'Hyper'"), std::string::npos) << message;
    EXPECT_EQ(run("--headless --drive"), 2);
    EXPECT_EQ(run("--headless --script no-such.script"), 2);
    std::filesystem::create_directories(scratch_folder() / "folder.script");
    EXPECT_EQ(run("--headless --script folder.script"), 2);
    EXPECT_EQ(lines_of("err.txt"), std::vector<std::string>{"chromatoscribe: folder.script: a folder, not a script"});
    EXPECT_EQ(run("--headless --script /dev/zero"), 2);
    EXPECT_EQ(lines_of("err.txt"),
              std::vector<std::string>{"chromatoscribe: /dev/zero: longer than 16 MiB, the most a script may hold"});
    // The trace follows the window's keys into the frames it presents.
    EXPECT_EQ(run("--headless --trace-latency trace.txt"), 2);
    std::ifstream refused(scratch_folder() / "err.txt");
    std::getline(refused, message);
    EXPECT_EQ(message, "chromatoscribe: option --trace-latency traces the keys of the window; it cannot be used with --headless");
}

TEST(ChromaCli, VersionPrintsTheNameAndVersionAndRunsNothing) {
    ASSERT_EQ(run("--version --dump-text never-written.txt"), 0);
    EXPECT_EQ(lines_of("out.txt"), std::vector<std::string>{"chromatoscribe " CHROMA_VERSION});
    EXPECT_TRUE(lines_of("err.txt").empty());
    EXPECT_FALSE(std::filesystem::exists(scratch_folder() / "never-written.txt")) << "no run, so no snapshot";
}

namespace {

// On a cleared picture only the cross-hair's points are set, each to colour 3.
void expect_only_the_cross_hair_at(const std::vector<std::uint8_t>& vram, int cx, int cy) {
    ASSERT_EQ(vram.size(), 16384u);
    Codes cross;
    for (const auto& p : testing_support::cross_hair_points(cx, cy)) cross[p] = 3;
    EXPECT_EQ(set_points_of(vram), cross);
}

// A device block as a user writes it: little-endian words at their offsets.
void write_device_block(const std::string& name, std::vector<std::uint8_t> block) {
    std::ofstream out(scratch_folder() / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
}

}  // namespace

TEST(ChromaCli, APadCalibratedByADeviceConfigFilePutsTheCursorWhereThePenIs) {
    // Type 2 (a pad), button bits 0x30, x on bit 0 and y on bit 1, 640 counts
    // over the 320 columns and 400 over the 200 rows, both from 33.
    write_device_block("pad.cfg", {2, 0, 0, 0, 0, 0, 0, 0, 0, 0x30, 0x01, 0x02, 0x80, 0x02, 0x90, 0x01, 33, 0, 33, 0});
    // Column c and row r are the settings 33 + 2c and 33 + 2r; 32 lifts the pen.
    std::ofstream(scratch_folder() / "pad.script") << "pad 32 32\nwait 4s\ntype +\nwait 100ms\n"
                                                   << "pad 107 333\nwait 100ms\npad off\nwait 100ms\n";
    ASSERT_EQ(run("--headless --device-config pad.cfg --script pad.script --dump-vram v.bin"), 0);
    expect_only_the_cross_hair_at(bytes_of("v.bin"), 37, 150);
}

TEST(ChromaCli, ADeviceConfigFileOfTheWrongSizeIsRefusedWithStatusTwo) {
    write_device_block("short.cfg", std::vector<std::uint8_t>(19, 0));
    EXPECT_EQ(run("--headless --device-config short.cfg"), 2);
    std::ifstream err(scratch_folder() / "err.txt");
    std::string message;
    std::getline(err, message);
    EXPECT_NE(message.find("'short.cfg' holds 19 bytes; a device block is 20"), std::string::npos) << message;
}

namespace {

// The walk of the line from (160, 100) to (175, 105): three points a row, two at each end.
testing_support::Points line_to_175_105() {
    return joined({horizontal(160, 161, 100), horizontal(162, 164, 101), horizontal(165, 167, 102),
                   horizontal(168, 170, 103), horizontal(171, 173, 104), horizontal(174, 175, 105)});
}

}  // namespace

// From the middle at five points a tap, as a user draws it.
TEST(ChromaCli, ALineDrawnWithTheKeyboard) {
    std::ofstream(scratch_folder() / "line.script")
        << edit_script("type l\nconfirm\nkey Right\nkey Right\nkey Right\nkey Down\nconfirm");
    ASSERT_EQ(run("--headless --script line.script --dump-vram line.bin"), 0);
    EXPECT_EQ(set_points_of(bytes_of("line.bin")), with_cursor(line_to_175_105(), 175, 105));
}

TEST(ChromaCli, APictureSavedAndLoadedComesBackWithItsPaletteAndBackground) {
    std::filesystem::remove(scratch_folder() / "PIC.BSV");
    // A dot at the centre; palette 2 and background 1 chosen in the menu; saved.
    std::ofstream(scratch_folder() / "save.script")
        << edit_script("confirm\ntype +") << "type -\nwait 60ms\ntype -\nwait 60ms\ntype #\nwait 60ms\n"
        << io_with_new_name("type s", "pic") << "dump-vram saved-menu.bin\n";
    ASSERT_EQ(run("--headless --script save.script --dump-vram saved.bin"), 0);
    const auto file = bytes_of("PIC.BSV");
    ASSERT_EQ(file.size(), 16256u);
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 7),
              (std::vector<std::uint8_t>{0xFD, 0x00, 0xB8, 0x00, 0x00, 0x40, 0x3F}));
    EXPECT_EQ(file[0x1F47], 1) << "the background";
    EXPECT_EQ(file[0x1F48], 2) << "the palette";
    EXPECT_EQ(file[7 + 0x0FC8], 0x40) << "the dot, colour 1 at (160, 100)";

    // A new run loads it and goes to the edit screen: 640 x 200, the same bytes.
    std::ofstream(scratch_folder() / "load.script") << from_the_menu(io_with_new_name("type l", "pic") + "type +\nwait 200ms\n");
    ASSERT_EQ(run("--headless --script load.script --dump-vram loaded.bin --screenshot loaded.png"), 0);
    const auto loaded = bytes_of("loaded.bin");
    ASSERT_EQ(loaded.size(), 16384u);
    for (std::size_t i = 0; i < 0x3F40; ++i) {
        if (i == 0x1F40 || i == 0x1F41) continue;
        // The cursor is on the edit screen too: compare away from it.
        const std::size_t row = (i % 0x2000) / 80 * 2 + i / 0x2000, column = (i % 0x2000) % 80;
        if (row >= 95 && row <= 105 && column >= 38 && column <= 41) continue;
        ASSERT_EQ(loaded[i], file[7 + i]) << "byte " << i;
    }
}

namespace {

// A grid cell painted as a user paints it: the colour's key, then the Space
// bar held for two of the grid's passes.
std::string paint_cell(const std::string& colour_key) {
    return "key " + colour_key + "\nwait 200ms\ndown Space\nwait 250ms\nup Space\nwait 200ms\n";
}

// The colour code a grid cell's attribute shows in palette 0 on background 0.
int code_of_cell_attribute(int attribute) {
    switch (attribute) {
        case 0x0F: return 0;
        case 0xA5: return 1;
        case 0xC3: return 2;
        case 0xE1: return 3;
        default: return -1;
    }
}

}  // namespace

TEST(ChromaCli, ZoomedCellsPaintedAndLeftWithEscAreThePicturesPoints) {
    // The outline from the middle stands at (147, 90); the grid's cursor starts
    // on cell (13, 10), the point (159, 99).
    std::ofstream(scratch_folder() / "zoom.script")
        << edit_script("type z") << "down Space\nwait 100ms\nup Space\nwait 300ms\n"
        << paint_cell("F3") << "key Right\nwait 200ms\n" << paint_cell("F4") << "key Down\nwait 200ms\n"
        << "key Esc\nwait 300ms\n";
    ASSERT_EQ(run("--headless --script zoom.script --dump-vram zoom.bin"), 0);
    auto points = set_points_of(bytes_of("zoom.bin"));
    EXPECT_EQ((points[{159, 99}]), 2);
    EXPECT_EQ((points[{160, 99}]), 3);
    points.erase({159, 99});
    points.erase({160, 99});
    // What is left is the outline, back on the same piece: marks at its four corners only.
    EXPECT_EQ(points.size(), 28u);
    for (const auto& [p, code] : points) {
        const bool near_a_corner = (p.first - 147 < 5 || 172 - p.first < 5) && (p.second - 90 < 5 || 109 - p.second < 5);
        EXPECT_TRUE(near_a_corner) << p.first << ", " << p.second;
        EXPECT_EQ(code, 3);
    }
}

TEST(ChromaCli, APatternEditedSavedAndLoadedIntoAnotherSlotIsTheSameCellForCell) {
    std::filesystem::remove(scratch_folder() / "PAT.PAT");
    const std::string to_pattern = "type i\nwait 60ms\ntype p\nwait 60ms\n";
    // F8's pattern: its cell at row 3, column 3 (the cursor's start) made colour 3.
    std::ofstream(scratch_folder() / "pattern.script")
        << from_the_menu(to_pattern + "type e\nwait 60ms\nkey F8\nwait 300ms\n" + paint_cell("F4") +
                       "dump-vram edited.bin\ntype +\nwait 300ms\n" +
                       to_pattern + "type s\nwait 60ms\nkey F8\nwait 60ms\ntype n\nwait 60ms\ntype pat\nwait 60ms\nkey Enter\nwait 300ms\n" +
                       to_pattern + "type l\nwait 60ms\nkey F10\nwait 60ms\ntype n\nwait 60ms\ntype pat\nwait 60ms\nkey Enter\nwait 300ms\n" +
                       to_pattern + "type e\nwait 60ms\nkey F10\nwait 300ms\ndump-vram loaded.bin\nkey Esc\nwait 300ms\n");
    ASSERT_EQ(run("--headless --script pattern.script"), 0);
    const auto edited = bytes_of("edited.bin");
    const auto loaded = bytes_of("loaded.bin");
    const auto file = bytes_of("PAT.PAT");
    ASSERT_GE(edited.size(), 4000u);
    ASSERT_GE(loaded.size(), 4000u);
    ASSERT_GE(file.size(), 64u);
    // The grid: pattern row r, column c at screen row 7 + r, columns 28 + 3c .. 30 + 3c.
    auto code_at = [](const std::vector<std::uint8_t>& page, int r, int c) {
        return code_of_cell_attribute(page[(7 + r) * 160 + (28 + 3 * c) * 2 + 1]);
    };
    EXPECT_EQ(code_at(edited, 3, 3), 3);
    EXPECT_EQ(edited[10 * 160 + 37 * 2], 0xB0) << "the cursor's mark on the painted cell";
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            EXPECT_EQ(file[r * 8 + c], code_at(edited, r, c)) << "byte " << r * 8 + c;
            EXPECT_EQ(code_at(loaded, r, c), code_at(edited, r, c)) << r << ", " << c;
        }
}

namespace {

// The hot key: Ctrl, Alt and the keypad's Plus held together.
const std::string HOT_KEY = "down Ctrl\ndown Alt\ndown KpPlus\nwait 100ms\nup KpPlus\nup Alt\nup Ctrl\nwait 300ms\n";
// From the edit screen: "+" to the menu, then End, confirmed.
const std::string END_EDITING = "type +\nwait 300ms\nkey Esc\nwait 100ms\ntype y\nwait 300ms\n";

void set_code(std::vector<std::uint8_t>& image, int x, int y, int code) {
    std::uint8_t& b = image[(y % 2) * 0x2000 + (y / 2) * 80 + x / 4];
    const int shift = 6 - 2 * (x % 4);
    b = static_cast<std::uint8_t>((b & ~(3 << shift)) | (code << shift));
}

}  // namespace

TEST(ChromaCli, APictureShownAtThePromptIsEditedOverAndTheEscAtShowGivesThePromptBack) {
    testing_support::TestFolder folder;
    // A picture as the editor saves one: the header, the frame buffer with
    // background 0 and palette 1 in its gap, filler to whole records.
    std::vector<std::uint8_t> image(0x3F40);
    for (int x = 10; x < 100; ++x) set_code(image, x, 20, 2);
    for (int y = 150; y < 160; ++y) set_code(image, 40, y, 3);
    image[0x1F40] = 0;
    image[0x1F41] = 1;
    std::vector<std::uint8_t> file{0xFD, 0x00, 0xB8, 0x00, 0x00, 0x40, 0x3F};
    file.insert(file.end(), image.begin(), image.end());
    file.resize(16'256);
    std::ofstream(folder.path() / "PIC.BSV", std::ios::binary).write(reinterpret_cast<const char*>(file.data()), 16'256);

    std::ofstream(folder.path() / "s.script")
        << "wait 200ms\ntype SHOW PIC\nkey Enter\nwait 300ms\n" << HOT_KEY
        << edit_keys("type l\nconfirm\nkey Right\nkey Right\nkey Right\nkey Down\nconfirm") << END_EDITING
        << "dump-vram shown.bin\ndump-text shown.txt\nkey Esc\nwait 300ms\n";
    ASSERT_EQ(run_in(folder.path(), "--drive A=. --headless --script s.script --dump-text t.txt /b"), 0);

    // The line from (160, 100) to (175, 105), as the keyboard draws it, over the picture.
    Codes expected = set_points_of(image);
    for (const auto& p : line_to_175_105()) expected[p] = 1;
    EXPECT_EQ(set_points_of(bytes_in(folder.path(), "shown.bin")), expected);
    EXPECT_EQ(lines_in(folder.path(), "t.txt")[0], "A>");
}

// A screenshot line on a disk that fills (the shell lets the run make no file
// longer than a block): the run ends with the error, and the file of that
// name is as it was, with nothing cut short beside it.
TEST(ChromaCli, AScreenshotOnAFullDiskLeavesTheFileAsItWas) {
    const auto folder = scratch_folder() / "full";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "shot.script") << "wait 4s\nscreenshot shot.png\nwait 1s\n";
    std::ofstream(folder / "shot.png") << "the screenshot before";
    const std::string command = "cd " + folder.string() + " && sh -c \"trap '' XFSZ; ulimit -f 1; exec " +
                                CHROMATOSCRIBE_BINARY + " --headless --script shot.script --drive A=.\" >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_NE(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"shot.png", "shot.script"}));
    std::ifstream in(folder / "shot.png");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the screenshot before");
}
