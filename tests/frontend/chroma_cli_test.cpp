// The program as a user's script drives it: the real binary, its command line
// and its snapshots.

#include <gtest/gtest.h>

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

TEST(ChromaCli, StandAloneEndsWithAClearedPictureAfterTheBanner) {
    std::ofstream(scratch_folder() / "banner.script") << "wait 1s\nscreenshot mid.png\ndump-vram mid.bin\n";
    ASSERT_EQ(run("--headless --script banner.script --dump-vram v.bin"), 0);
    auto mid = bytes_of("mid.bin"), end = bytes_of("v.bin");
    ASSERT_EQ(mid.size(), 16384u);
    ASSERT_EQ(end.size(), 16384u);
    // The banner's two lines are the first sixteen rows of the graphics screen.
    int banner = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 80; ++x) banner += mid[(y % 2) * 0x2000 + (y / 2) * 80 + x] != 0;
    EXPECT_GT(banner, 50);
    EXPECT_EQ(std::count(end.begin(), end.end(), 0), 16384);
    EXPECT_GT(bytes_of("mid.png").size(), 100u);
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
