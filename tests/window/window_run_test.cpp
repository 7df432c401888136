// The real window, started on a virtual X server with a script and the
// command line's snapshots, shows what a headless run of the same script
// shows: the same pixels and the same frame buffer bytes.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "png_pixels.h"
#include "virtual_display.h"

namespace {

namespace fs = std::filesystem;
using window_tests::read_png;

constexpr int RUN_TIMEOUT_SECONDS = 60;

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string file_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class WindowRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!window_tests::xvfb_installed()) GTEST_SKIP() << "Xvfb is not installed";
        display_ = std::make_unique<window_tests::VirtualDisplay>();
        ASSERT_TRUE(display_->running()) << "Xvfb did not start";
        root_ = fs::temp_directory_path() /
                ("chroma-window-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "window");
        fs::create_directories(root_ / "headless");
    }
    void TearDown() override {
        if (!root_.empty()) fs::remove_all(root_);
    }

    // Writes the script into both folders.
    void write_script(const std::string& text) {
        for (const char* folder : {"window", "headless"}) std::ofstream(root_ / folder / "script.txt") << text;
    }

    // Runs chromatoscribe in the folder with these arguments; returns its exit status.
    int run(const char* folder, const std::vector<std::string>& arguments) {
        std::ostringstream command;
        command << "cd " << quoted((root_ / folder).string()) << " && env DISPLAY=" << display_->name()
                << " CHROMA_WINDOW_EXIT_WHEN_SCRIPT_DONE=1 SDL_AUDIODRIVER=dummy timeout " << RUN_TIMEOUT_SECONDS << ' '
                << quoted(CHROMATOSCRIBE_BINARY);
        for (const std::string& a : arguments) command << ' ' << quoted(a);
        command << " >output.txt 2>&1";
        int status = std::system(command.str().c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Runs the window and the headless runner with the same arguments.
    void run_both(std::vector<std::string> arguments) {
        ASSERT_EQ(run("window", arguments), 0) << file_text(root_ / "window" / "output.txt");
        arguments.insert(arguments.begin(), "--headless");
        ASSERT_EQ(run("headless", arguments), 0) << file_text(root_ / "headless" / "output.txt");
    }

    void expect_same_png(const std::string& name) {
        auto window = read_png(root_ / "window" / name), headless = read_png(root_ / "headless" / name);
        EXPECT_EQ(window.width, 640);
        EXPECT_EQ(window.height, 200);
        EXPECT_TRUE(window == headless) << name << " differs between the window and the headless run";
    }

    void expect_same_file(const std::string& name) {
        ASSERT_TRUE(fs::exists(root_ / "window" / name)) << name;
        EXPECT_EQ(file_text(root_ / "window" / name), file_text(root_ / "headless" / name)) << name;
    }

    bool shows_something(const std::string& name) {
        auto png = read_png(root_ / "window" / name);
        return std::any_of(png.rgb.begin(), png.rgb.end(), [](std::uint8_t v) { return v != 0; });
    }

    std::unique_ptr<window_tests::VirtualDisplay> display_;
    fs::path root_;
};

TEST_F(WindowRunTest, BannerSnapshotsOfTheMacroMatchTheHeadlessRun) {
    write_script("# during the banner's pause\nwait 1s\nscreenshot banner.png\ndump-vram banner.bin\n");
    run_both({"--script", "script.txt", "--screenshot", "end.png", "--dump-vram", "end.bin"});
    expect_same_png("banner.png");
    expect_same_file("banner.bin");
    EXPECT_TRUE(shows_something("banner.png")) << "the banner's snapshot is blank";
    expect_same_png("end.png");
    expect_same_file("end.bin");
}

TEST_F(WindowRunTest, TextScreenOfTheResidentInstallMatchesTheHeadlessRun) {
    write_script("wait 100ms\n");
    run_both({"--script", "script.txt", "--screenshot", "text.png", "--dump-vram", "text.bin", "--dump-text", "text.txt",
              "/b"});
    expect_same_png("text.png");
    expect_same_file("text.bin");
    expect_same_file("text.txt");
    EXPECT_TRUE(shows_something("text.png")) << "the text screen is blank";
}

TEST(WindowWithoutDisplay, SaysSoAndPointsToTheHeadlessRun) {
    // Display :65000 is beyond any a test's X server takes: nothing answers there.
    for (const char* environment : {"-u DISPLAY", "DISPLAY=:65000"}) {
        fs::path output = fs::temp_directory_path() / ("chroma-no-display-" + std::to_string(getpid()) + ".txt");
        std::string command = std::string("env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ") + environment + " " +
                              quoted(CHROMATOSCRIBE_BINARY) + " >" + quoted(output.string()) + " 2>&1";
        int status = std::system(command.c_str());
        std::string text = file_text(output);
        fs::remove(output);
        ASSERT_TRUE(WIFEXITED(status)) << environment;
        EXPECT_EQ(WEXITSTATUS(status), 2) << environment;
        EXPECT_NE(text.find("chromatoscribe: no display to open a window on ("), std::string::npos) << text;
        EXPECT_NE(text.find("Run it without a window: chromatoscribe --headless"), std::string::npos) << text;
    }
}

}  // namespace
