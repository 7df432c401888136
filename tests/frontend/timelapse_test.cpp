// --timelapse: the making of a picture as an animation, from the real binary
// on scripts of the tests' own, read back frame by frame (support/
// animation_frames.h) and by the standard readers where they are installed:
// ImageMagick's identify and gifsicle.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "frontend/picture_scaling.h"
#include "support/animation_frames.h"
#include "support/cross_hair.h"
#include "support/host_command.h"
#include "support/rgb_png.h"
#include "support/test_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::AnimationFrames;
using testing_support::CommandOutcome;
using testing_support::RgbImage;
using testing_support::pixel_of;

// On the edit screen: a line in colour 1 from the cursor to the right.
const std::string A_LINE = R"(key F2
type l
wait 100ms
down Space
wait 100ms
up Space
down Right
wait 500ms
up Right
down Space
wait 100ms
up Space
)";

// The edit screen, then a line in colour 1, a box in colour 2 and a circle in
// colour 3 drawn with the keyboard about the picture's middle; the cursor
// ends well left of them, over the empty picture.
const std::string THREE_FIGURES = R"(wait 4s
type +
wait 100ms
screenshot empty.png
)" + A_LINE + R"(wait 100ms
key F3
type b
wait 100ms
down Down
wait 300ms
up Down
down Space
wait 100ms
up Space
down End
wait 300ms
up End
down Space
wait 100ms
up Space
wait 100ms
key F4
type c
wait 100ms
down Up
wait 1s
up Up
down Space
wait 100ms
up Space
down Right
wait 200ms
up Right
down Space
wait 100ms
up Space
wait 100ms
down Left
wait 1500ms
up Left
wait 200ms
)";

class Timelapses : public testing::Test {
protected:
    testing_support::TestFolder folder;

    fs::path file(const std::string& name) const { return folder.path() / name; }

    // The binary headless on the script, in the test's folder: drive A, and
    // where the files the script and the options name land.
    CommandOutcome run(const std::string& script, const std::vector<std::string>& options) {
        std::ofstream(file("run.script")) << script;
        std::vector<std::string> command{"sh", "-c", "cd \"$1\" && shift && exec \"$@\"", "sh", folder.path().string(),
                                         CHROMATOSCRIBE_BINARY, "--headless", "--script", "run.script"};
        command.insert(command.end(), options.begin(), options.end());
        return testing_support::run_command(command);
    }

    // The frames of FILE (.gif or .png) that a run with these options made of the script.
    AnimationFrames made(const std::string& script, const std::string& name, std::vector<std::string> options = {}) {
        options.insert(options.begin(), {"--timelapse", name});
        const CommandOutcome outcome = run(script, options);
        EXPECT_EQ(outcome.status, 0) << outcome.errors;
        return fs::path(name).extension() == ".gif" ? testing_support::read_gif_frames(file(name))
                                                    : testing_support::read_apng_frames(file(name));
    }
};

// Where a frame and a screenshot of the edit screen differ: nowhere but at
// the cursor, the cross-hair's 20 points around one point, where the frame
// shows the empty picture (the colour of its top left corner, where nothing
// is drawn) and the screenshot does not. "" when that is so.
std::string differs_by_the_cursor_alone(const RgbImage& frame, const RgbImage& screen) {
    if (frame.width != screen.width || frame.height != screen.height) return "the sizes differ";
    std::set<std::pair<int, int>> points;  // 320 x 200 points, two pixels each
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            if (pixel_of(frame, x, y) == pixel_of(screen, x, y)) continue;
            if (pixel_of(frame, x, y) != pixel_of(frame, 0, 0))
                return "at x " + std::to_string(x) + ", y " + std::to_string(y) + " the frame is not the empty picture";
            points.insert({x / 2, y});
        }
    if (points.empty()) return "no cursor";
    int left = points.begin()->first, top = points.begin()->second;
    for (const auto& [x, y] : points) top = std::min(top, y);
    std::set<std::pair<int, int>> cross;
    for (const auto& [dx, dy] : testing_support::CROSS_HAIR_OFFSETS) cross.insert({left + 4 + dx, top + 4 + dy});
    if (points != cross) return std::to_string(points.size()) + " points differ, not the cross-hair's 20";
    return "";
}

bool all_one_colour(const RgbImage& image) {
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (pixel_of(image, x, y) != pixel_of(image, 0, 0)) return false;
    return true;
}

// The checks of a time-lapse of THREE_FIGURES at the adapter's own size.
void expect_the_making_of_three_figures(const AnimationFrames& made, const fs::path& folder) {
    EXPECT_EQ(made.width, 640);
    EXPECT_EQ(made.height, 200);
    EXPECT_TRUE(made.loops_for_ever);
    ASSERT_GE(made.frames.size(), 4u) << "the empty picture, then a frame for each figure at least";
    const RgbImage& first = made.frames.front().canvas;
    EXPECT_TRUE(all_one_colour(first)) << "the first frame is the empty picture";
    EXPECT_EQ(pixel_of(first, 0, 0), 0x000000u);
    EXPECT_EQ(differs_by_the_cursor_alone(first, testing_support::read_png(folder / "empty.png")), "");
    EXPECT_EQ(differs_by_the_cursor_alone(made.frames.back().canvas, testing_support::read_png(folder / "end.png")), "")
        << "the last frame is the final picture, without the cursor";
    for (std::size_t i = 1; i < made.frames.size(); ++i) {
        EXPECT_NE(made.frames[i].canvas, made.frames[i - 1].canvas) << "frame " << i << " repeats the one before";
        EXPECT_DOUBLE_EQ(made.frames[i - 1].seconds, 0.1) << "frame " << i - 1;
    }
    EXPECT_DOUBLE_EQ(made.frames.back().seconds, 2.0) << "the last frame is held";
}

}  // namespace

TEST_F(Timelapses, AGifOfThreeFiguresShowsTheirMakingFromTheEmptyPictureToTheFinalOne) {
    const AnimationFrames made = this->made(THREE_FIGURES, "x.gif", {"--timelapse-scale", "exact", "--screenshot", "end.png"});
    expect_the_making_of_three_figures(made, folder.path());
}

TEST_F(Timelapses, AnAnimatedPngOfThreeFiguresShowsTheSameFrames) {
    const AnimationFrames png = made(THREE_FIGURES, "x.png", {"--timelapse-scale", "exact", "--screenshot", "end.png"});
    expect_the_making_of_three_figures(png, folder.path());
    const AnimationFrames gif = made(THREE_FIGURES, "x.gif", {"--timelapse-scale", "exact"});
    ASSERT_EQ(png.frames.size(), gif.frames.size());
    for (std::size_t i = 0; i < png.frames.size(); ++i) EXPECT_EQ(png.frames[i].canvas, gif.frames[i].canvas) << "frame " << i;
}

TEST_F(Timelapses, StandardReadersReadTheGifFrameByFrameAndTheAnimatedPngAsItsFirstFrame) {
    ASSERT_EQ(run(THREE_FIGURES, {"--timelapse", "x.gif", "--timelapse-scale", "exact"}).status, 0);
    ASSERT_EQ(run(THREE_FIGURES, {"--timelapse", "x.png", "--timelapse-scale", "exact"}).status, 0);
    const std::size_t frames = testing_support::read_gif_frames(file("x.gif")).frames.size();
    bool any_reader = false;
    if (testing_support::command_exists("identify")) {
        any_reader = true;
        const CommandOutcome gif = testing_support::run_command({"identify", file("x.gif").string()});
        ASSERT_EQ(gif.status, 0) << gif.errors;
        std::istringstream lines(gif.out);
        std::size_t read = 0;
        for (std::string line; std::getline(lines, line); ++read)
            EXPECT_NE(line.find(" GIF "), std::string::npos) << line;
        EXPECT_EQ(read, frames) << gif.out;
        // A reader of plain PNG sees the animation's first frame: the empty picture.
        const CommandOutcome png = testing_support::run_command({"identify", file("x.png").string()});
        ASSERT_EQ(png.status, 0) << png.errors;
        EXPECT_NE(png.out.find(" PNG 640x200 "), std::string::npos) << png.out;
        EXPECT_TRUE(all_one_colour(testing_support::read_png(file("x.png"))));
    }
    if (testing_support::command_exists("gifsicle")) {
        any_reader = true;
        const CommandOutcome info = testing_support::run_command({"gifsicle", "--info", file("x.gif").string()});
        ASSERT_EQ(info.status, 0) << info.errors;
        EXPECT_NE(info.out.find(" " + std::to_string(frames) + " images"), std::string::npos) << info.out;
        EXPECT_NE(info.out.find("logical screen 640x200"), std::string::npos) << info.out;
        EXPECT_NE(info.out.find("loop forever"), std::string::npos) << info.out;
        EXPECT_NE(info.out.find("delay 2.00s"), std::string::npos) << info.out;
    }
    if (!any_reader) GTEST_SKIP() << "neither ImageMagick's identify nor gifsicle is installed (tools/install-deps)";
}

// The palette key and the background key change the adapter's colours, not
// the frame buffer: each frame is in the colours of its moment.
TEST_F(Timelapses, AChangeOfPaletteOrBackgroundShowsInTheFramesColours) {
    const std::string script = R"(wait 4s
type +
wait 100ms
)" + A_LINE + R"(down Down
wait 500ms
up Down
wait 100ms
screenshot palette0.png
type -
wait 200ms
screenshot palette1.png
type #
wait 200ms
)";
    for (const char* name : {"p.gif", "p.png"}) {
        SCOPED_TRACE(name);
        const AnimationFrames made = this->made(script, name, {"--timelapse-scale", "exact", "--screenshot", "end.png"});
        ASSERT_GE(made.frames.size(), 4u);
        const std::size_t n = made.frames.size();
        EXPECT_EQ(differs_by_the_cursor_alone(made.frames[n - 3].canvas, testing_support::read_png(file("palette0.png"))), "");
        EXPECT_EQ(differs_by_the_cursor_alone(made.frames[n - 2].canvas, testing_support::read_png(file("palette1.png"))), "");
        EXPECT_EQ(differs_by_the_cursor_alone(made.frames[n - 1].canvas, testing_support::read_png(file("end.png"))), "");
        // The line's colour 1 and the background, in each palette.
        const auto line = [&](std::size_t i) { return pixel_of(made.frames[i].canvas, 360, 100); };
        const auto background = [&](std::size_t i) { return pixel_of(made.frames[i].canvas, 0, 0); };
        EXPECT_NE(line(n - 3), line(n - 2)) << "palette 0's colour 1, then palette 1's";
        EXPECT_EQ(background(n - 3), background(n - 2));
        EXPECT_NE(background(n - 2), background(n - 1)) << "the next background";
        EXPECT_EQ(line(n - 2), line(n - 1));
    }
}

namespace {

// The menu's title bar: blue on the top row, between the date and the title.
bool shows_the_menu(const RgbImage& frame) { return pixel_of(frame, 25 * 8 + 4, 4) == 0x0000AA; }

std::size_t menu_frames(const AnimationFrames& made) {
    return static_cast<std::size_t>(std::count_if(made.frames.begin(), made.frames.end(),
                                                  [](const AnimationFrames::Frame& f) { return shows_the_menu(f.canvas); }));
}

// A line, the menu with its I/O options and back, a box; `idle` in the menu first.
std::string with_the_menu_between_figures(const std::string& idle) {
    return "clock 2026-12-24 10:30:00\nwait 4s\nwait " + idle + R"(
type +
wait 100ms
type l
down Space
wait 100ms
up Space
down Right
wait 300ms
up Right
down Space
wait 100ms
up Space
wait 100ms
type +
wait 2s
type i
wait 2s
key Esc
wait 2s
type +
wait 100ms
type b
down Space
wait 100ms
up Space
down PgDn
wait 300ms
up PgDn
down Space
wait 100ms
up Space
wait 200ms
)";
}

}  // namespace

TEST_F(Timelapses, TheMenuAndTheDialogsAreLeftOutUnlessTheScreensAreAsked) {
    const AnimationFrames picture = made(with_the_menu_between_figures("1s"), "a.gif", {"--timelapse-scale", "exact"});
    EXPECT_EQ(menu_frames(picture), 0u);
    EXPECT_EQ(picture.frames.size(), 3u) << "the empty picture, the line, the box";
    const AnimationFrames screens =
        made(with_the_menu_between_figures("1s"), "b.gif", {"--timelapse-scale", "exact", "--timelapse-screens"});
    EXPECT_FALSE(all_one_colour(screens.frames.front().canvas)) << "the banner comes first";
    EXPECT_FALSE(shows_the_menu(screens.frames.front().canvas));
    EXPECT_GE(menu_frames(screens), 3u) << "the menu twice, the I/O options between";
    EXPECT_EQ(screens.frames.back().canvas, picture.frames.back().canvas);
}

// The menu's clock changes the screen every second: time passing, not a frame.
TEST_F(Timelapses, TimeSpentOnAScreenThatOnlyItsClockChangesGivesNoFrames) {
    const std::vector<std::string> options{"--timelapse-scale", "exact", "--timelapse-screens"};
    const AnimationFrames short_stay = made(with_the_menu_between_figures("1s"), "short.gif", options);
    const AnimationFrames long_stay = made(with_the_menu_between_figures("120s"), "long.gif", options);
    EXPECT_EQ(long_stay.frames.size(), short_stay.frames.size());
}

// Each frame stands for 1/fps of a second of the drawing: the changes that
// come within it (the dots of a stroke, a pass each) show together.
TEST_F(Timelapses, ChangesWithinOneFramesTimeShowTogether) {
    const std::string stroke = R"(wait 4s
type +
wait 100ms
down Space
down Right
wait 3s
up Right
up Space
wait 200ms
)";
    const AnimationFrames ten = made(stroke, "ten.gif", {"--timelapse-scale", "exact"});
    const AnimationFrames two = made(stroke, "two.gif", {"--timelapse-scale", "exact", "--timelapse-fps", "2"});
    EXPECT_GE(ten.frames.size(), 25u) << "a frame a tenth of a second of the three";
    EXPECT_LE(ten.frames.size(), 33u);
    EXPECT_GE(two.frames.size(), 5u);
    EXPECT_LE(two.frames.size(), 8u);
    EXPECT_DOUBLE_EQ(two.frames.front().seconds, 0.5);
    EXPECT_EQ(two.frames.back().canvas, ten.frames.back().canvas);
}

// The frames at N x 320 x 240 are the exact frames scaled as the window's sharp filter scales them.
TEST_F(Timelapses, ScaledFramesAreTheExactFramesThroughTheWindowsSharpFilter) {
    const AnimationFrames exact = made(THREE_FIGURES, "exact.png", {"--timelapse-scale", "exact"});
    for (const auto& [scale, name] : {std::pair{3, "three.png"}, std::pair{2, "default.gif"}}) {
        SCOPED_TRACE(name);
        const AnimationFrames scaled = made(THREE_FIGURES, name, scale == 2 ? std::vector<std::string>{} : std::vector<std::string>{"--timelapse-scale", "3"});
        EXPECT_EQ(scaled.width, scale * 320);
        EXPECT_EQ(scaled.height, scale * 240);
        ASSERT_EQ(scaled.frames.size(), exact.frames.size());
        for (std::size_t i = 0; i < exact.frames.size(); ++i) {
            machine::Frame frame;
            for (std::size_t p = 0; p < frame.pixels.size(); ++p)
                frame.pixels[p] = {exact.frames[i].canvas.rgb[3 * p], exact.frames[i].canvas.rgb[3 * p + 1], exact.frames[i].canvas.rgb[3 * p + 2]};
            const frontend::ScaledPicture wanted = frontend::scale_frame(frame, scaled.width, scaled.height, frontend::PictureFilter::sharp);
            std::size_t differing = 0;
            for (int y = 0; y < wanted.height; ++y)
                for (int x = 0; x < wanted.width; ++x) differing += pixel_of(scaled.frames[i].canvas, x, y) != (wanted.pixels[y * wanted.width + x] & 0xFFFFFF);
            EXPECT_EQ(differing, 0u) << "frame " << i;
        }
    }
}

// The time-lapse only looks: the PC's memory, its files and the program's record go as without it.
TEST_F(Timelapses, ARunWithATimelapseLeavesTheSameFrameBufferTextPageAndFilesAsOneWithout) {
    const std::string script = with_the_menu_between_figures("1s") + R"(type -
wait 100ms
type #
wait 100ms
type +
wait 100ms
type i
wait 100ms
type s
wait 100ms
type n
wait 100ms
type same
key Enter
wait 1s
)";
    ASSERT_EQ(run(script, {"--dump-vram", "plain.bin", "--dump-text", "plain.txt"}).status, 0);
    fs::rename(file("SAME.BSV"), file("plain.bsv"));
    const CommandOutcome with = run(script, {"--dump-vram", "with.bin", "--dump-text", "with.txt", "--timelapse", "w.gif", "--timelapse-screens"});
    ASSERT_EQ(with.status, 0) << with.errors;
    const auto bytes = [&](const std::string& name) {
        std::ifstream in(file(name), std::ios::binary);
        return std::vector<char>{std::istreambuf_iterator<char>(in), {}};
    };
    EXPECT_EQ(bytes("with.bin").size(), 16384u);
    EXPECT_EQ(bytes("with.bin"), bytes("plain.bin"));
    EXPECT_EQ(bytes("with.txt"), bytes("plain.txt"));
    EXPECT_GT(bytes("plain.bsv").size(), 16000u) << "the picture was saved";
    EXPECT_EQ(bytes("SAME.BSV"), bytes("plain.bsv"));
}

TEST_F(Timelapses, ARunThatNeverShowsThePictureMakesNoFileAndSaysWhy) {
    const CommandOutcome outcome = run("wait 4s\ntype i\nwait 1s\n", {"--timelapse", "none.gif", "--dump-text", "t.txt"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.errors.find("cannot write 'none.gif': the time-lapse has no frame"), std::string::npos) << outcome.errors;
    EXPECT_FALSE(fs::exists(file("none.gif")));
    EXPECT_TRUE(fs::exists(file("t.txt"))) << "the other snapshots are written";
    const CommandOutcome screens = run("wait 4s\ntype i\nwait 1s\n", {"--timelapse", "menu.gif", "--timelapse-screens"});
    EXPECT_EQ(screens.status, 0) << screens.errors;
    EXPECT_GE(testing_support::read_gif_frames(file("menu.gif")).frames.size(), 3u) << "the banner, the menu, the I/O options";
}

TEST_F(Timelapses, BadTimelapseOptionsStopTheRunBeforeItStarts) {
    for (const std::vector<std::string>& options : std::vector<std::vector<std::string>>{
             {"--timelapse", "x.bmp"},
             {"--timelapse", "no/such/folder/x.gif"},
             {"--timelapse-fps", "5"},
             {"--timelapse", "x.gif", "--timelapse-fps", "0"},
             {"--timelapse", "x.gif", "--timelapse-scale", "exactly"}}) {
        const CommandOutcome outcome = run("wait 1s\n", options);
        EXPECT_EQ(outcome.status, 2) << testing::PrintToString(options);
        EXPECT_NE(outcome.errors.find("option"), std::string::npos) << outcome.errors;
    }
    EXPECT_FALSE(fs::exists(file("x.gif")));
}
