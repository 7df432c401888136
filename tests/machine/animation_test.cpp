// The animations' writers on canvases of the test's own, read back frame by
// frame: an animated GIF by giflib, an animated PNG by the tests' own reader
// of its chunks (libpng decodes each frame's pixels).

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "machine/display/animation.h"
#include "support/animation_frames.h"
#include "support/test_folder.h"

namespace {

using machine::AnimationWriter;
using machine::CanvasArea;
using machine::FrameDelay;
using testing_support::AnimationFrames;

constexpr int WIDTH = 40, HEIGHT = 30;

struct Format {
    const char* name;
    std::function<std::unique_ptr<AnimationWriter>(int, int, FrameDelay)> writer;
    std::function<AnimationFrames(const std::filesystem::path&)> reader;
};

const Format FORMATS[] = {
    {"gif", machine::gif_writer, testing_support::read_gif_frames},
    {"png", machine::apng_writer, testing_support::read_apng_frames},
};

class Animations : public testing::TestWithParam<Format> {
protected:
    // The canvas the frames are drawn on, 0x00RRGGBB.
    std::vector<std::uint32_t> canvas = std::vector<std::uint32_t>(WIDTH * HEIGHT, 0);
    std::unique_ptr<AnimationWriter> writer = GetParam().writer(WIDTH, HEIGHT, FrameDelay{1, 4});
    testing_support::TestFolder folder;

    void fill(CanvasArea area, const std::function<std::uint32_t(int x, int y)>& colour) {
        for (int y = area.y; y < area.y + area.height; ++y)
            for (int x = area.x; x < area.x + area.width; ++x) canvas[y * WIDTH + x] = colour(x, y);
    }
    void add(CanvasArea changed) { writer->add_frame({WIDTH, HEIGHT, canvas}, changed); }

    AnimationFrames finished(FrameDelay hold) {
        const std::vector<std::uint8_t> bytes = writer->finish(hold);
        const auto file = folder.path() / (std::string("made.") + GetParam().name);
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return GetParam().reader(file);
    }

    // The canvas as it stands, as a decoded frame holds it.
    testing_support::RgbImage image() const {
        testing_support::RgbImage out{WIDTH, HEIGHT, {}};
        for (std::uint32_t p : canvas) out.rgb.insert(out.rgb.end(), {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)});
        return out;
    }
};

TEST_P(Animations, EveryFrameShowsTheCanvasAsItStoodAndTheLastStandsForTheHold) {
    std::vector<testing_support::RgbImage> shown;
    fill({0, 0, WIDTH, HEIGHT}, [](int, int) { return 0x000000; });
    add({0, 0, WIDTH, HEIGHT});
    shown.push_back(image());
    fill({5, 4, 10, 6}, [](int, int) { return 0xAA0000; });
    add({5, 4, 10, 6});
    shown.push_back(image());
    // A change given a larger area than it takes, and one over the last.
    fill({20, 10, 3, 3}, [](int, int) { return 0x55FFFF; });
    add({0, 0, WIDTH, 20});
    shown.push_back(image());
    fill({8, 6, 20, 20}, [](int x, int) { return x % 2 ? 0xFFFF55u : 0x0000AAu; });
    add({8, 6, 20, 20});
    shown.push_back(image());

    const AnimationFrames made = finished({2, 1});
    EXPECT_EQ(made.width, WIDTH);
    EXPECT_EQ(made.height, HEIGHT);
    EXPECT_TRUE(made.loops_for_ever);
    ASSERT_EQ(made.frames.size(), shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(made.frames[i].canvas, shown[i]) << "frame " << i;
        EXPECT_DOUBLE_EQ(made.frames[i].seconds, i + 1 < shown.size() ? 0.25 : 2.0) << "frame " << i;
    }
}

TEST_P(Animations, AFrameThatChangesNothingStillStandsForItsTime) {
    fill({0, 0, WIDTH, HEIGHT}, [](int x, int y) { return (x + y) % 3 ? 0x00AA00u : 0xAA5500u; });
    add({0, 0, WIDTH, HEIGHT});
    add({3, 3, 5, 5});
    const AnimationFrames made = finished({1, 1});
    ASSERT_EQ(made.frames.size(), 2u);
    EXPECT_EQ(made.frames[1].canvas, image());
    EXPECT_DOUBLE_EQ(made.frames[0].seconds, 0.25);
    EXPECT_DOUBLE_EQ(made.frames[1].seconds, 1.0);
}

// The window's sharp filter blends neighbouring colours where rows meet: a
// frame may hold more colours than a GIF's table does, most of them rare.
// The animated PNG keeps every colour; the GIF the 255 most used, and the
// nearest of them for the rest.
TEST_P(Animations, AFrameOfMoreColoursThanAGifTableHoldsIsShownInTheNearestOnes) {
    // Four colours in the four quarters, every other pixel one of 150 shades near its quarter's colour.
    const std::uint32_t main[4] = {0x000000, 0xAA0000, 0x00AA00, 0x0000AA};
    fill({0, 0, WIDTH, HEIGHT}, [&](int x, int y) {
        const std::uint32_t colour = main[(x >= WIDTH / 2) + 2 * (y >= HEIGHT / 2)];
        const int shade = ((y % (HEIGHT / 2)) * (WIDTH / 2) + x % (WIDTH / 2)) / 2;
        if ((x + y) % 2 == 0) return colour;
        return colour + static_cast<std::uint32_t>((shade % 6) << 16 | (shade / 6 % 6) << 8 | shade / 36);
    });
    add({0, 0, WIDTH, HEIGHT});
    const AnimationFrames made = finished({1, 1});
    ASSERT_EQ(made.frames.size(), 1u);
    const testing_support::RgbImage wanted = image();
    int exact = 0, far = 0;
    for (std::size_t i = 0; i < wanted.rgb.size(); i += 3) {
        int distance = 0;
        for (int c = 0; c < 3; ++c) distance += std::abs(made.frames[0].canvas.rgb[i + c] - wanted.rgb[i + c]);
        exact += distance == 0;
        far += distance > 15;
    }
    if (std::string(GetParam().name) == "png") {
        EXPECT_EQ(exact, WIDTH * HEIGHT);
    } else {
        EXPECT_GE(exact, WIDTH * HEIGHT / 2 + 251) << "the four colours and the 251 shades used most are exact";
        EXPECT_LT(exact, WIDTH * HEIGHT);
        EXPECT_EQ(far, 0) << "every other shade is shown in a near colour";
    }
}

TEST_P(Animations, AnAnimationNeedsAFrame) { EXPECT_THROW(writer->finish({2, 1}), std::logic_error); }

INSTANTIATE_TEST_SUITE_P(GifAndPng, Animations, testing::ValuesIn(FORMATS),
                         [](const testing::TestParamInfo<Format>& format) { return std::string(format.param.name); });

}  // namespace
