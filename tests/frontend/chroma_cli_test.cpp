// The program as a user's script drives it: the real binary, its command line
// and its snapshots.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
    std::ofstream(scratch_folder() / "banner.script") << "wait 1s\nscreenshot mid.png\ndump-vram mid.bin\n"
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
    // Then the menu's text page; below its top row (the clock's) it is blank.
    auto lines = lines_of("t.txt");
    ASSERT_EQ(lines.size(), 25u);
    for (std::size_t row = 1; row < lines.size(); ++row) EXPECT_EQ(lines[row], std::string(80, ' ')) << row;
}

namespace {

// The colour code of point (x, y) in a dump of the 320 x 200 frame buffer.
int code_at(const std::vector<std::uint8_t>& vram, int x, int y) {
    return (vram[(y % 2) * 0x2000 + (y / 2) * 80 + x / 4] >> (6 - 2 * (x % 4))) & 3;
}

// The cross-hair's 20 points around (cx, cy), which itself is left alone.
std::vector<std::pair<int, int>> cross_hair_points(int cx, int cy) {
    std::vector<std::pair<int, int>> points;
    for (int d = 1; d <= 4; ++d)
        for (auto [dx, dy] : {std::pair{0, -d}, {0, d}, {-d, 0}, {d, 0}}) points.emplace_back(cx + dx, cy + dy);
    for (auto [dx, dy] : {std::pair{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}) points.emplace_back(cx + dx, cy + dy);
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

TEST(ChromaCli, ResidentBannerInTheTextPage) {
    ASSERT_EQ(run("--headless --dump-text t.txt /b"), 0);
    auto lines = lines_of("t.txt");
    ASSERT_EQ(lines.size(), 25u);
    for (const std::string& l : lines) EXPECT_EQ(l.size(), 80u);
    EXPECT_EQ(trimmed(lines[0]), "     The Chromatoscribe (tm)");
    EXPECT_EQ(trimmed(lines[1]), "     System Enhancement Mode");
    EXPECT_EQ(trimmed(lines[4]), "Instructions :");
    EXPECT_EQ(trimmed(lines[9]), "again.");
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
