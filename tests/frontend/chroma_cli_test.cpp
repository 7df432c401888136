// The program as a user's script drives it: the real binary, its command line
// and its snapshots.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "raster/figures.h"
#include "raster/pen_record.h"
#include "support/indexed_png.h"
#include "support/cross_hair.h"
#include "support/menu_page.h"
#include "support/program_fixture.h"
#include "support/test_folder.h"

namespace {

std::filesystem::path scratch_folder() {
    auto dir = std::filesystem::temp_directory_path() / ("chroma-cli-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

int run(const std::string& args) {
    std::string command = std::string("cd ") + scratch_folder().string() + " && " + CHROMATOSCRIBE_BINARY + " " + args +
                          " </dev/null >out.txt 2>err.txt";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::uint8_t> bytes_of(const std::string& name) {
    std::ifstream in(scratch_folder() / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> lines_of(const std::string& name) {
    std::ifstream in(scratch_folder() / name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string trimmed(std::string s) { return s.erase(s.find_last_not_of(' ') + 1); }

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

namespace {

// The colour code of point (x, y) in a dump of the 320 x 200 frame buffer.
int code_at(const std::vector<std::uint8_t>& vram, int x, int y) {
    return (vram[(y % 2) * 0x2000 + (y / 2) * 80 + x / 4] >> (6 - 2 * (x % 4))) & 3;
}

// The cross-hair's 20 points around (cx, cy), which itself is left alone.
std::vector<std::pair<int, int>> cross_hair_points(int cx, int cy) {
    std::vector<std::pair<int, int>> points;
    for (auto [dx, dy] : testing_support::CROSS_HAIR_OFFSETS) points.emplace_back(cx + dx, cy + dy);
    return points;
}

// On a cleared picture only the cross-hair's points are set, each to colour 3.
void expect_only_the_cross_hair_at(const std::vector<std::uint8_t>& vram, int cx, int cy) {
    ASSERT_EQ(vram.size(), 16384u);
    const auto points = cross_hair_points(cx, cy);
    int set = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const bool on_cross = std::find(points.begin(), points.end(), std::pair{x, y}) != points.end();
            EXPECT_EQ(code_at(vram, x, y), on_cross ? 3 : 0) << "(" << x << ", " << y << ")";
            set += code_at(vram, x, y) != 0;
        }
    EXPECT_EQ(set, 20);
}

}  // namespace

TEST(ChromaCli, PlusInTheMenuShowsTheEditScreenWithTheCrossHairInTheMiddle) {
    std::ofstream(scratch_folder() / "edit.script") << "wait 4s\ntype +\nwait 200ms\n";
    ASSERT_EQ(run("--headless --script edit.script --dump-vram v.bin"), 0);
    expect_only_the_cross_hair_at(bytes_of("v.bin"), 160, 100);
}

TEST(ChromaCli, DirectionKeysMoveTheCrossHairSpeedPlusOnePointsAPass) {
    // At the speed of key 5 each tap is one pass of five points; a key held for
    // three passes moves fifteen; Home goes up and to the left.
    std::ofstream(scratch_folder() / "move.script")
        << "wait 4s\ntype +\nwait 100ms\n"
        << "key Right\nwait 100ms\nkey Right\nwait 100ms\nkey Down\nwait 100ms\n"  // (170, 105)
        << "key Home\nwait 100ms\n"                                                // (165, 100)
        << "type 1\nkey Left\nwait 100ms\n"                                       // speed 0: (164, 100)
        << "dump-vram a.bin\n"
        << "type 5\nwait 100ms\ndown Up\nwait 120ms\nup Up\nwait 200ms\n";
    ASSERT_EQ(run("--headless --script move.script --dump-vram b.bin"), 0);
    expect_only_the_cross_hair_at(bytes_of("a.bin"), 164, 100);
    // Held for 120 ms, Up moves on every pass until it is let go: three passes
    // of five points (the pass at the press and two after it).
    auto held = bytes_of("b.bin");
    int top = -1;
    for (int y = 0; y < 200 && top < 0; ++y)
        if (code_at(held, 164, y) == 3) top = y;
    ASSERT_GE(top, 0);
    const int moved = 100 - (top + 4);
    EXPECT_EQ(moved % 5, 0) << moved;
    EXPECT_GE(moved, 10);
    EXPECT_LE(moved, 15);
    expect_only_the_cross_hair_at(held, 164, 100 - moved);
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

// Codes of the points that are not 0 in a frame-buffer dump.
std::map<std::pair<int, int>, int> set_points_of(const std::vector<std::uint8_t>& vram) {
    std::map<std::pair<int, int>, int> points;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (int code = code_at(vram, x, y)) points[{x, y}] = code;
    return points;
}

// The points of `drawn` in colour 1 with the cross-hair at (cx, cy) inverted over them.
std::map<std::pair<int, int>, int> with_cursor(const std::vector<std::pair<int, int>>& drawn, int cx, int cy) {
    std::map<std::pair<int, int>, int> points;
    for (auto p : drawn) points[p] = 1;
    for (auto p : cross_hair_points(cx, cy)) points[p] = 3 - points[p];
    std::erase_if(points, [](const auto& entry) { return entry.second == 0; });
    return points;
}

std::vector<std::pair<int, int>> horizontal(int x0, int x1, int y) {
    std::vector<std::pair<int, int>> points;
    for (int x = x0; x <= x1; ++x) points.emplace_back(x, y);
    return points;
}

std::vector<std::pair<int, int>> vertical(int x, int y0, int y1) {
    std::vector<std::pair<int, int>> points;
    for (int y = y0; y <= y1; ++y) points.emplace_back(x, y);
    return points;
}

std::vector<std::pair<int, int>> joined(std::initializer_list<std::vector<std::pair<int, int>>> parts) {
    std::vector<std::pair<int, int>> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The edit screen from the menu, then `keys`; a point is confirmed by "confirm".
std::string edit_script(const std::string& keys) {
    std::string script = "wait 4s\ntype +\nwait 100ms\n";
    std::istringstream lines(keys);
    for (std::string line; std::getline(lines, line);)
        script += line == "confirm" ? "down Space\nwait 100ms\nup Space\nwait 100ms\n" : line + "\nwait 60ms\n";
    return script;
}

std::vector<std::uint8_t> drawn_by(const std::string& name, const std::string& keys) {
    std::ofstream(scratch_folder() / (name + ".script")) << edit_script(keys);
    EXPECT_EQ(run("--headless --script " + name + ".script --dump-vram " + name + ".bin"), 0);
    return bytes_of(name + ".bin");
}

}  // namespace

// From the middle at five points a tap: the figures as a user draws them.
TEST(ChromaCli, ALineDrawnWithTheKeyboard) {
    auto vram = drawn_by("line", "type l\nconfirm\nkey Right\nkey Right\nkey Right\nkey Down\nconfirm");
    // The walk from (160, 100) to (175, 105): three points a row, two at each end.
    EXPECT_EQ(set_points_of(vram), with_cursor(joined({horizontal(160, 161, 100), horizontal(162, 164, 101),
                                                       horizontal(165, 167, 102), horizontal(168, 170, 103),
                                                       horizontal(171, 173, 104), horizontal(174, 175, 105)}),
                                               175, 105));
}

TEST(ChromaCli, ALineChainWithRepeatJoinsEachLineToTheLast) {
    auto vram = drawn_by("chain", "down Shift\ntype l\nup Shift\nconfirm\nkey Right\nkey Right\nconfirm\n"
                                  "key Down\nkey Down\nconfirm\nkey Right\nkey Right\nconfirm");
    EXPECT_EQ(set_points_of(vram),
              with_cursor(joined({horizontal(160, 170, 100), vertical(170, 101, 110), horizontal(171, 180, 110)}), 180,
                          110));
}

TEST(ChromaCli, ABoxDrawnWithTheKeyboardAndABoxOfNoHeightIsALine) {
    auto vram = drawn_by("box", "type b\nconfirm\nkey Right\nkey Right\nkey Right\nkey Right\nkey Down\nkey Down\n"
                                "key Down\nconfirm");
    EXPECT_EQ(set_points_of(vram), with_cursor(joined({horizontal(160, 180, 100), horizontal(160, 180, 115),
                                                       vertical(160, 101, 114), vertical(180, 101, 114)}),
                                               180, 115));
    auto flat = drawn_by("flat", "type b\nconfirm\nkey Left\nkey Left\nconfirm");
    EXPECT_EQ(set_points_of(flat), with_cursor(horizontal(150, 160, 100), 150, 100));
}

TEST(ChromaCli, BoxesWithRepeatShareTheirFirstCorner) {
    auto vram = drawn_by("boxes", "down Shift\ntype b\nup Shift\nconfirm\nkey Right\nkey Right\nkey Down\nkey Down\n"
                                  "confirm\nkey Right\nkey Right\nconfirm");
    // Boxes (160, 100)-(170, 110) and (160, 100)-(180, 110); the first corner keeps a marker.
    auto expected = with_cursor(joined({horizontal(160, 180, 100), horizontal(160, 180, 110),
                                        vertical(160, 101, 109), vertical(170, 101, 109), vertical(180, 101, 109)}),
                                180, 110);
    for (auto p : cross_hair_points(160, 100)) expected[p] = 3 - expected[p];
    std::erase_if(expected, [](const auto& entry) { return entry.second == 0; });
    EXPECT_EQ(set_points_of(vram), expected);
}

// A click of 10 ms, far shorter than a pass, and a button down and up at the
// same moment each set a corner of a box drawn with the pad: column c is the
// count 33 + 2c, row r is 33 + 2r.
TEST(ChromaCli, ShortClicksOfThePadsButtonSetTheCornersOfABox) {
    std::ofstream(scratch_folder() / "click.script") << "wait 4s\ntype +\nwait 100ms\ntype b\nwait 100ms\n"
                                                     << "pad 233 133\nwait 100ms\nbutton down\nwait 10ms\nbutton up\n"
                                                     << "wait 200ms\npad 313 193\nwait 100ms\nbutton down\nbutton up\n"
                                                     << "wait 200ms\npad off\nwait 100ms\n";
    ASSERT_EQ(run("--headless --device pad --script click.script --dump-vram click.bin"), 0);
    EXPECT_EQ(set_points_of(bytes_of("click.bin")),
              with_cursor(joined({horizontal(100, 140, 50), horizontal(100, 140, 80), vertical(100, 51, 79),
                                  vertical(140, 51, 79)}),
                          140, 80));
}

// The points the circle walk gives about (cx, cy) through (px, py), drawn on
// an empty picture of a fixture with the program's settings after start-up.
std::vector<std::pair<int, int>> circle_points(int cx, int cy, int px, int py) {
    testing_support::ProgramFixture program;
    std::fill(program.picture_screen().begin(), program.picture_screen().end(), std::uint8_t{0});
    chroma::Context& ctx = program.context();
    ctx.state.current_colour = 1;
    chroma::place_pen(ctx, chroma::PEN_PREVIOUS, static_cast<std::uint16_t>(cx), static_cast<std::uint8_t>(cy));
    chroma::place_pen(ctx, chroma::PEN_NEWEST, static_cast<std::uint16_t>(px), static_cast<std::uint8_t>(py));
    chroma::draw_circle(ctx);
    std::vector<std::uint8_t> vram(program.picture_screen().begin(), program.picture_screen().end());
    std::vector<std::pair<int, int>> points;
    for (const auto& [p, code] : set_points_of(vram)) points.push_back(p);
    return points;
}

TEST(ChromaCli, ACircleDrawnWithTheKeyboardEndsWithTheCursorOnItsCentre) {
    auto vram = drawn_by("circle", "type c\nconfirm\nkey Down\nkey Down\nconfirm");
    const auto circle = circle_points(160, 100, 160, 110);
    EXPECT_EQ(std::count(circle.begin(), circle.end(), std::pair{160, 90}), 1);
    EXPECT_EQ(set_points_of(vram), with_cursor(circle, 160, 100));
}

TEST(ChromaCli, DotsLaidWhileSpaceIsHeldAreOnePointApart) {
    std::ofstream(scratch_folder() / "dots.script")
        << "wait 4s\ntype +\nwait 100ms\ndown Space\nwait 10ms\ndown Right\nwait 300ms\nup Right\nup Space\nwait 100ms\n";
    ASSERT_EQ(run("--headless --script dots.script --dump-vram dots.bin"), 0);
    auto points = set_points_of(bytes_of("dots.bin"));
    int end = 160;
    while (points.count({end + 1, 100}) && points[{end + 1, 100}] != 3) ++end;
    EXPECT_GE(end - 160, 4) << "a dot every pass, one point apart";
}

TEST(ChromaCli, PlusGoesBetweenTheMenuAndTheEditScreenAndThePictureComesAlong) {
    std::ofstream(scratch_folder() / "between.script") << edit_script("confirm\ntype +\ndump-vram menu.bin\ntype +");
    ASSERT_EQ(run("--headless --script between.script --dump-vram edit.bin"), 0);
    EXPECT_EQ(testing_support::page_differences(testing_support::MenuPage{}, bytes_of("menu.bin").data()), "");
    EXPECT_EQ(set_points_of(bytes_of("edit.bin")), with_cursor({{160, 100}}, 160, 100)) << "the dot, and the cursor on it";
}

TEST(ChromaCli, QuestionMarkInTheMenuPrintsThePictureAsTheNextFreePage) {
    for (const char* page : {"PRINT001.PNG", "PRINT002.PNG"}) std::filesystem::remove(scratch_folder() / page);
    // A dot of colour 1 at (160, 100), back to the menu, then two prints.
    std::ofstream(scratch_folder() / "print.script") << edit_script("confirm\ntype +\ntype ?\nwait 100ms\ntype ?\nwait 100ms");
    ASSERT_EQ(run("--headless --script print.script --dump-vram menu.bin"), 0);
    EXPECT_EQ(testing_support::page_differences(testing_support::MenuPage{}, bytes_of("menu.bin").data()), "")
        << "back in the menu after each page";
    const auto page = testing_support::read_indexed_png(scratch_folder() / "PRINT001.PNG");
    ASSERT_EQ(page.width, 3200);
    ASSERT_EQ(page.height, 2400);
    // Each point is 10 x 12 pixels: the dot's block in colour 1 (light green in
    // palette 0), its neighbours in the background's black.
    const machine::Rgb light_green{0x55, 0xFF, 0x55}, black{0, 0, 0};
    EXPECT_EQ(page.palette.at(page.at(1600, 1200)), light_green);
    EXPECT_EQ(page.palette.at(page.at(1609, 1211)), light_green);
    EXPECT_EQ(page.palette.at(page.at(1610, 1200)), black);
    EXPECT_EQ(page.palette.at(page.at(1600, 1212)), black);
    EXPECT_TRUE(std::filesystem::exists(scratch_folder() / "PRINT002.PNG")) << "a second page beside the first";
}

namespace {

// From the menu: I, then the option's key, N for a new name, the name and Enter.
std::string io_with_name(char option, const std::string& name) {
    return std::string("type i\nwait 60ms\ntype ") + option + "\nwait 60ms\ntype n\nwait 60ms\ntype " + name +
           "\nwait 60ms\nkey Enter\nwait 300ms\n";
}

std::string menu_script(const std::string& body) { return "wait 4s\n" + body; }

}  // namespace

TEST(ChromaCli, APictureSavedAndLoadedComesBackWithItsPaletteAndBackground) {
    std::filesystem::remove(scratch_folder() / "PIC.BSV");
    // A dot at the centre; palette 2 and background 1 chosen in the menu; saved.
    std::ofstream(scratch_folder() / "save.script")
        << edit_script("confirm\ntype +") << "type -\nwait 60ms\ntype -\nwait 60ms\ntype #\nwait 60ms\n"
        << io_with_name('s', "pic") << "dump-vram saved-menu.bin\n";
    ASSERT_EQ(run("--headless --script save.script --dump-vram saved.bin"), 0);
    const auto file = bytes_of("PIC.BSV");
    ASSERT_EQ(file.size(), 16256u);
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 7),
              (std::vector<std::uint8_t>{0xFD, 0x00, 0xB8, 0x00, 0x00, 0x40, 0x3F}));
    EXPECT_EQ(file[0x1F47], 1) << "the background";
    EXPECT_EQ(file[0x1F48], 2) << "the palette";
    EXPECT_EQ(file[7 + 0x0FC8], 0x40) << "the dot, colour 1 at (160, 100)";

    // A new run loads it and goes to the edit screen: 640 x 200, the same bytes.
    std::ofstream(scratch_folder() / "load.script") << menu_script(io_with_name('l', "pic") + "type +\nwait 200ms\n");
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

TEST(ChromaCli, LoadingAFileThatIsNotThereSaysSoAndLeavesThePicture) {
    std::filesystem::remove(scratch_folder() / "NOSUCH.BSV");
    std::ofstream(scratch_folder() / "missing.script")
        << edit_script("confirm\ntype +") << io_with_name('l', "nosuch") << "dump-text trouble.txt\nkey Space\nwait 200ms\n"
        << "type +\nwait 200ms\n";
    ASSERT_EQ(run("--headless --script missing.script --dump-vram after.bin"), 0);
    const auto lines = lines_of("trouble.txt");
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(trimmed(lines[18]), "     Trouble -  File is NOT on the disk.");
    EXPECT_EQ(trimmed(lines[19]), "        Press A Key to Continue :");
    EXPECT_EQ(set_points_of(bytes_of("after.bin")), with_cursor({{160, 100}}, 160, 100)) << "the picture as it was";
}

TEST(ChromaCli, ASaveThatFillsTheDiskSaysSoAndLeavesTheOldFileWhole) {
    const auto folder = scratch_folder() / "small-disk";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::vector<char> old_file(16256, 'o');
    std::ofstream(folder / "PIC.BSV", std::ios::binary).write(old_file.data(), static_cast<std::streamsize>(old_file.size()));
    // Room for a few records only; the answer Y lets the save go over the old file.
    std::ofstream(scratch_folder() / "full.script") << menu_script(io_with_name('s', "pic") + "type y\nwait 300ms\n")
                                                    << "dump-text full.txt\n";
    ASSERT_EQ(run("--headless --drive A=" + folder.string() + " --disk-space A=1000 --script full.script"), 0);
    const auto lines = lines_of("full.txt");
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(trimmed(lines[18]), "     Trouble -  Your Disk is completely FULL.");
    std::ifstream in(folder / "PIC.BSV", std::ios::binary);
    const std::vector<char> now{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(now, old_file) << "the old picture, byte for byte";
    EXPECT_FALSE(std::filesystem::exists(folder / "PIC.$$$")) << "and nothing half-written beside it";
}

namespace {

using Points = std::vector<std::pair<int, int>>;
using Codes = std::map<std::pair<int, int>, int>;

// The four corner marks of the outline of the block from (x0, y0) to (x1, y1).
Points block_outline(int x0, int y0, int x1, int y1) {
    Points points;
    for (int d = 0; d <= 3; ++d) {
        points.insert(points.end(), {{x0 + d, y0}, {x1 - d, y0}, {x0 + d, y1}, {x1 - d, y1}});
        if (d > 0) points.insert(points.end(), {{x0, y0 + d}, {x1, y0 + d}, {x0, y1 - d}, {x1, y1 - d}});
    }
    return points;
}

// What a dump shows: the codes, with the shapes inverted over them (a point
// inverted twice is as it was).
Codes shown_with(Codes codes, const Points& shapes) {
    std::map<std::pair<int, int>, int> times;
    for (auto p : shapes) ++times[p];
    for (auto [p, n] : times)
        if (n % 2 != 0) codes[p] = 3 - codes[p];
    std::erase_if(codes, [](const auto& entry) { return entry.second == 0; });
    return codes;
}

// Dots of colours 1, 2 and 3 at three corners of the block from (160, 100)
// to (165, 105), drawn from the middle at five points a tap.
const std::string THREE_DOTS = "confirm\nkey Right\nkey F3\nconfirm\nkey Down\nkey F4\nconfirm\n";
const Codes THREE_DOTS_DRAWN{{{160, 100}, 1}, {{165, 100}, 2}, {{165, 105}, 3}};
// From the cursor on the last dot: the block's corners, bottom-right last,
// and its place where it stands.
const std::string SELECT_THE_DOTS = "key Home\nconfirm\nkey Right\nkey Down\nconfirm\nconfirm\n";
const std::string FOUR_TAPS_RIGHT = "key Right\nkey Right\nkey Right\nkey Right\n";

}  // namespace

TEST(ChromaCli, ABlockCopiedMirroredAndUpendedWithTheKeyboard) {
    const struct {
        const char* name;
        std::string keys;  // after the dots are drawn
        Codes destination;
        std::pair<int, int> cross_hair;
    } cases[] = {
        {"copy", "type y\n" + SELECT_THE_DOTS + FOUR_TAPS_RIGHT + "confirm",
         {{{180, 100}, 1}, {{185, 100}, 2}, {{185, 105}, 3}}, {185, 105}},
        {"mirror", "type m\n" + SELECT_THE_DOTS + FOUR_TAPS_RIGHT + "confirm",
         {{{185, 100}, 1}, {{180, 100}, 2}, {{180, 105}, 3}}, {185, 105}},
        {"upend", "type u\n" + SELECT_THE_DOTS + FOUR_TAPS_RIGHT + "confirm",
         {{{180, 105}, 1}, {{185, 105}, 2}, {{185, 100}, 3}}, {185, 105}},
        // Backspace takes the copy off; the cross-hair is where the live pen was kept with the picture.
        {"copy, then Backspace", "type y\n" + SELECT_THE_DOTS + FOUR_TAPS_RIGHT + "confirm\nkey Backspace", {},
         {180, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto vram = drawn_by("blocks", THREE_DOTS + c.keys);
        Codes expected = THREE_DOTS_DRAWN;
        expected.insert(c.destination.begin(), c.destination.end());
        EXPECT_EQ(set_points_of(vram), shown_with(expected, cross_hair_points(c.cross_hair.first, c.cross_hair.second)));
    }
}

TEST(ChromaCli, MirrorWithRepeatTurnsTheLastCopyBackAndTheOutlineStays) {
    auto vram = drawn_by("mirrors", THREE_DOTS + "down Shift\ntype m\nup Shift\n" + SELECT_THE_DOTS +
                                        FOUR_TAPS_RIGHT + "confirm\n" + FOUR_TAPS_RIGHT + "confirm");
    Codes expected = THREE_DOTS_DRAWN;
    expected.insert({{{185, 100}, 1}, {{180, 100}, 2}, {{180, 105}, 3}});  // mirrored
    expected.insert({{{200, 100}, 1}, {{205, 100}, 2}, {{205, 105}, 3}});  // the mirror mirrored
    EXPECT_EQ(set_points_of(vram), shown_with(expected, block_outline(200, 100, 205, 105)));
}

TEST(ChromaCli, SwapAndEraseWorkOnlyInsideTheBlock) {
    // Colour 1 at (160, 100) and (165, 105), inside the block, and at (170,
    // 110), outside it; colour 3 at (165, 100). The cursor ends on (165, 100).
    const std::string dots = "confirm\nkey Right\nkey Down\nconfirm\nkey Right\nkey Down\nconfirm\n"
                             "key Home\nkey Home\nkey Right\nkey F4\nconfirm\n";
    const std::string select_from_the_last_dot = "key Left\nconfirm\nkey Right\nkey Down\nconfirm\nconfirm";
    const struct {
        const char* name;
        std::string keys;
        Codes expected;
    } cases[] = {
        // The menu's Swap Color asks for the colour to replace (F2: 1) and the new one (F3: 2).
        {"swap", "type +\ntype s\nkey F2\nkey F3\ntype +\n" + select_from_the_last_dot,
         {{{160, 100}, 2}, {{165, 100}, 3}, {{165, 105}, 2}, {{170, 110}, 1}}},
        {"erase", "type e\n" + select_from_the_last_dot, {{{170, 110}, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto vram = drawn_by("colours", dots + c.keys);
        EXPECT_EQ(set_points_of(vram), shown_with(c.expected, cross_hair_points(165, 105)));
    }
}

TEST(ChromaCli, ABlockSavedThroughTheMenuIsWrittenExactlyAndLoadsBackWhereItIsPlaced) {
    std::filesystem::remove(scratch_folder() / "BLK.BLK");
    // A dot at (160, 100); then Block Save of the 3 x 2 block from there.
    std::ofstream(scratch_folder() / "blocksave.script")
        << edit_script("confirm\ntype +") << io_with_name('b', "s\nwait 60ms\ntype n\nwait 60ms\ntype blk")
        << "wait 100ms\n"
        << "type 1\nwait 60ms\ndown Space\nwait 100ms\nup Space\nwait 100ms\n"
        << "key Right\nwait 60ms\nkey Right\nwait 60ms\nkey Down\nwait 60ms\n"
        << "down Space\nwait 100ms\nup Space\nwait 100ms\n"
        << "down Space\nwait 100ms\nup Space\nwait 300ms\ndump-text after-save.txt\n";
    ASSERT_EQ(run("--headless --script blocksave.script"), 0);
    const auto file = bytes_of("BLK.BLK");
    ASSERT_EQ(file.size(), 128u);
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 7),
              (std::vector<std::uint8_t>{0x02, 0x00, 0x01, 0x00, 0x10, 0x00, 0x00}))
        << "spans 2 and 1, then the codes 1 0 0 / 0 0 0 two to a byte";
    const auto menu = lines_of("after-save.txt");
    ASSERT_EQ(menu.size(), 25u);
    EXPECT_NE(menu[15].find("Current Mode is  Dot"), std::string::npos) << "back in the menu, in Dot";

    // A new run loads it: the outline centred at (159, 100); a point lays it there.
    std::ofstream(scratch_folder() / "blockload.script")
        << menu_script(io_with_name('b', "l\nwait 60ms\ntype n\nwait 60ms\ntype blk") +
                       "wait 100ms\ndown Space\nwait 100ms\nup Space\nwait 200ms\ntype +\nwait 100ms\ntype +\nwait 200ms\n");
    ASSERT_EQ(run("--headless --script blockload.script --dump-vram loaded-block.bin"), 0);
    EXPECT_EQ(set_points_of(bytes_of("loaded-block.bin")), with_cursor({{159, 100}}, 159, 100));

    // Backspace after a placement takes away that placement only.
    std::ofstream(scratch_folder() / "blockundo.script")
        << menu_script(io_with_name('b', "l\nwait 60ms\ntype n\nwait 60ms\ntype blk") +
                       "wait 100ms\ndown Space\nwait 100ms\nup Space\nwait 200ms\nkey Backspace\nwait 200ms\n"
                       "type +\nwait 100ms\ntype +\nwait 200ms\n");
    ASSERT_EQ(run("--headless --script blockundo.script --dump-vram undone-block.bin"), 0);
    EXPECT_EQ(set_points_of(bytes_of("undone-block.bin")), with_cursor({}, 159, 100));
}

TEST(ChromaCli, FormXferStampsTheFormsBlockAsOftenAsAPlaceIsConfirmed) {
    std::filesystem::remove(scratch_folder() / "FORM.BSV");
    // A picture with a dot at (160, 100) saved, a new picture, that file as the form.
    const std::string confirm = "down Space\nwait 100ms\nup Space\nwait 100ms\n";
    std::ofstream(scratch_folder() / "form.script")
        << edit_script("confirm\ntype +") << io_with_name('s', "form") << "type n\nwait 60ms\ntype y\nwait 200ms\n"
        << io_with_name('/', "form")
        // Form Xfer: the block (160, 100)-(161, 101) chosen on the form (Place starts
        // on its top-left corner), then two copies, 10 and 20 points to the right.
        << "type /\nwait 60ms\ntype +\nwait 200ms\ntype 1\nwait 60ms\n" << confirm
        << "key Right\nwait 60ms\nkey Down\nwait 60ms\n" << confirm << confirm << "type 9\nwait 60ms\nkey Right\nwait 60ms\ntype 1\nwait 60ms\nkey Right\nwait 60ms\n" << confirm
        << "type 9\nwait 60ms\nkey Right\nwait 60ms\ntype 1\nwait 60ms\nkey Right\nwait 60ms\n" << confirm
        << "type d\nwait 200ms\n";
    ASSERT_EQ(run("--headless --script form.script --dump-vram form.bin"), 0);
    const auto points = set_points_of(bytes_of("form.bin"));
    auto code = [&](int x, int y) {
        const auto found = points.find({x, y});
        return found == points.end() ? 0 : found->second;
    };
    EXPECT_EQ(code(160, 100), 0) << "the picture was new: the dot is on the form only";
    EXPECT_EQ(code(170, 100), 1) << "the first copy";
    EXPECT_EQ(code(180, 100), 1) << "the second copy of the same block, under the cursor's middle";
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

// A run of the real binary in a folder of the test's own, which is also drive A.
int run_in(const testing_support::TestFolder& folder, const std::string& args) {
    std::string command = "cd " + folder.path().string() + " && " + CHROMATOSCRIBE_BINARY + " --drive A=. " + args +
                          " </dev/null >out.txt 2>err.txt";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::uint8_t> bytes_in(const testing_support::TestFolder& folder, const std::string& name) {
    std::ifstream in(folder.path() / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> lines_in(const testing_support::TestFolder& folder, const std::string& name) {
    std::ifstream in(folder.path() / name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(trimmed(line));
    return lines;
}

// The hot key: Ctrl, Alt and the keypad's Plus held together.
const std::string HOT_KEY = "down Ctrl\ndown Alt\ndown KpPlus\nwait 100ms\nup KpPlus\nup Alt\nup Ctrl\nwait 300ms\n";
// From the edit screen: "+" to the menu, then End, confirmed.
const std::string END_EDITING = "type +\nwait 300ms\nkey Esc\nwait 100ms\ntype y\nwait 300ms\n";

// Keys of the edit screen as edit_script gives them, without its way in from the stand-alone menu.
std::string edit_keys(const std::string& keys) { return edit_script(keys).substr(std::string("wait 4s\ntype +\nwait 100ms\n").size()); }

void set_code(std::vector<std::uint8_t>& image, int x, int y, int code) {
    std::uint8_t& b = image[(y % 2) * 0x2000 + (y / 2) * 80 + x / 4];
    const int shift = 6 - 2 * (x % 4);
    b = static_cast<std::uint8_t>((b & ~(3 << shift)) | (code << shift));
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
        << menu_script(to_pattern + "type e\nwait 60ms\nkey F8\nwait 300ms\n" + paint_cell("F4") +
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
    ASSERT_EQ(run_in(folder, "--headless --script s.script --dump-text t.txt /b"), 0);

    // The line from (160, 100) to (175, 105), as the keyboard draws it, over the picture.
    std::map<std::pair<int, int>, int> expected = set_points_of(image);
    for (auto p : joined({horizontal(160, 161, 100), horizontal(162, 164, 101), horizontal(165, 167, 102),
                          horizontal(168, 170, 103), horizontal(171, 173, 104), horizontal(174, 175, 105)}))
        expected[p] = 1;
    EXPECT_EQ(set_points_of(bytes_in(folder, "shown.bin")), expected);
    EXPECT_EQ(lines_in(folder, "t.txt")[0], "A>");
}

namespace {

// A command line at the prompt, typed in pieces the BIOS's key buffer holds, then Enter.
std::string prompt_line(std::initializer_list<std::string> pieces) {
    std::string script;
    for (const std::string& piece : pieces) script += "type " + piece + "\nwait 100ms\n";
    return script + "key Enter\nwait 200ms\n";
}

}  // namespace

// Drive A is the folder "a": HELP lists the commands; DEL and REN change its
// files, and a name reaching into the folder above it changes nothing there.
TEST(ChromaCli, HelpDelAndRenAtThePromptKeepToTheDrivesFolder) {
    testing_support::TestFolder folder;
    std::filesystem::create_directories(folder.path() / "a");
    for (const char* name : {"ONE.TXT", "TWO.BSV", "PIC.BSV"}) std::ofstream(folder.path() / "a" / name) << name;
    std::ofstream(folder.path() / "OUTSIDE.TXT") << "outside";
    std::ofstream(folder.path() / "s.script")
        << "wait 200ms\n" << prompt_line({"cls"}) << prompt_line({"help"}) << "dump-text help.txt\n"
        << prompt_line({"cls"}) << prompt_line({"del ..\\", "outside.txt"}) << prompt_line({"ren ..\\", "outside.txt", " x.txt"})
        << prompt_line({"ren two.bsv", " PIC.BSV"}) << prompt_line({"ren one.txt", " uno.txt"})
        << prompt_line({"del *.bsv"}) << prompt_line({"dir"});
    ASSERT_EQ(run_in(folder, "--drive A=a --headless --script s.script --dump-text t.txt /b"), 0);

    const auto help = lines_in(folder, "help.txt");
    ASSERT_GE(help.size(), 13u);
    EXPECT_EQ(help[0], "A>help");
    EXPECT_EQ(help[1], "DIR              lists the files of the current drive");
    EXPECT_EQ(help[11], "Ctrl+Alt+=       the hot key of a resident program; so is Ctrl+Alt+keypad Plus");
    EXPECT_EQ(help[12], "A>");

    const auto text = lines_in(folder, "t.txt");
    const std::vector<std::string> expected{
        "A>del ..\\outside.txt", "File not found",
        "A>ren ..\\outside.txt x.txt", "Duplicate file name or File not found",
        "A>ren two.bsv PIC.BSV", "Duplicate file name or File not found",
        "A>ren one.txt uno.txt",
        "A>del *.bsv",
        "A>dir", "UNO      TXT", "    1 File(s)",
        "A>"};
    ASSERT_GE(text.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path() / "a")) files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"UNO.TXT"});
    EXPECT_EQ(lines_in(folder, "OUTSIDE.TXT"), std::vector<std::string>{"outside"});
}

TEST(ChromaCli, PointsDrawnOverDemoStayWhileItsColumnsGoOnFromTheFrameItWasAt) {
    testing_support::TestFolder folder;
    // Eighteen taps of five points take the cursor from the middle to column
    // 250, which DEMO, a column a timer tick, reaches only after 13 seconds.
    std::string right;
    for (int i = 0; i < 18; ++i) right += "key Right\n";
    std::ofstream(folder.path() / "s.script")
        << "wait 200ms\ntype DEMO\nkey Enter\nwait 1s\ndump-vram before.bin\n" << HOT_KEY
        << edit_keys(right + "confirm\nkey Down\nkey Down\nconfirm") << END_EDITING
        << "wait 1s\ndump-vram after.bin\nkey Esc\nwait 200ms\n";
    ASSERT_EQ(run_in(folder, "--headless --script s.script --dump-text t.txt /b"), 0);

    auto next_column = [](const std::vector<std::uint8_t>& vram) {
        int x = 0;
        while (x < 320 && code_at(vram, x, 0) == 1) ++x;
        return x;
    };
    const auto before = bytes_in(folder, "before.bin"), after = bytes_in(folder, "after.bin");
    ASSERT_EQ(after.size(), 16384u);
    const int at_hot_key = next_column(before), now = next_column(after);
    EXPECT_GT(at_hot_key, 10);
    // A second after the return, DEMO has gone on about 18 frames from where it was.
    EXPECT_GE(now, at_hot_key + 16);
    EXPECT_LE(now, 250);
    std::map<std::pair<int, int>, int> expected;
    for (int x = 0; x < now; ++x)
        for (int y = 0; y < 200; ++y) expected[{x, y}] = 1;
    expected[{250, 100}] = 1;
    expected[{250, 110}] = 1;
    EXPECT_EQ(set_points_of(after), expected);
    EXPECT_EQ(lines_in(folder, "t.txt")[0], "A>");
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
