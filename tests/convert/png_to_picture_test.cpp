// A PNG of any kind becomes a picture: each pixel the nearest of the chosen
// settings' colours, or of the settings that suit it best, plainly or
// dithered; a PNG of another size only with --fit.

#include <png.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "convert_files.h"
#include "support/test_folder.h"

namespace {

using namespace convert_test;

class PngToPictureTest : public ::testing::Test {
protected:
    fs::path at(const std::string& name) const { return folder.path() / name; }
    // The picture file the converter wrote: its image (without the settings in
    // its gap), background and palette.
    struct Written {
        Bytes image;
        std::uint8_t background, palette;
        std::size_t bytes;
    };
    Written written(const std::string& name) {
        const Bytes file = read_bytes(at(name));
        Written w{Bytes(file.begin() + 7, file.begin() + 7 + static_cast<std::ptrdiff_t>(IMAGE_BYTES)), file[7 + 0x1F40],
                  file[7 + 0x1F41], file.size()};
        w.image[0x1F40] = w.image[0x1F41] = 0;  // the settings, as `picture_image` leaves them
        return w;
    }
    testing_support::TestFolder folder;
};

// A photograph's kind of content: smooth gradients in every direction, over
// the whole range of each channel.
int gradient(int x, int y, int width, int height, int channel, int top) {
    const double u = static_cast<double>(x) / (width - 1), v = static_cast<double>(y) / (height - 1);
    const double shades[] = {u, v, 0.5 + 0.5 * std::sin(6 * u + 4 * v), (u + v) / 2};
    return static_cast<int>(std::lround(shades[channel] * top));
}

// A kind of PNG file, converted plainly or dithered.
struct Photograph {
    const char* name;
    int colour_type, depth, width, height;
    bool interlaced;
    bool dithered = false;
};

void PrintTo(const Photograph& c, std::ostream* out) { *out << c.name << (c.dithered ? "Dithered" : ""); }

std::vector<Photograph> every_kind_plainly_and_dithered() {
    const Photograph kinds[] = {
        {"Rgb", PNG_COLOR_TYPE_RGB, 8, 320, 200, false},
        {"Rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, 640, 200, false},
        {"Grey", PNG_COLOR_TYPE_GRAY, 8, 320, 200, true},
        {"Grey4", PNG_COLOR_TYPE_GRAY, 4, 320, 200, false},
        {"GreyAlpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, 640, 200, false},
        {"Rgb16", PNG_COLOR_TYPE_RGB, 16, 1024, 768, true},
    };
    std::vector<Photograph> cases;
    for (Photograph c : kinds)
        for (const bool dithered : {false, true}) {
            c.dithered = dithered;
            cases.push_back(c);
        }
    return cases;
}

class APhotograph : public PngToPictureTest, public ::testing::WithParamInterface<Photograph> {};

TEST_P(APhotograph, OfEachColourTypeAndDepthBecomesAPicture) {
    const Photograph& c = GetParam();
    const int top = (1 << c.depth) - 1;
    write_png(at("photo.png"), {c.width, c.height, c.colour_type, c.depth, c.interlaced, [&](int x, int y) {
                                    std::array<int, 4> s{};
                                    for (int ch = 0; ch < 4; ++ch) s[ch] = gradient(x, y, c.width, c.height, ch, top);
                                    if (c.colour_type == PNG_COLOR_TYPE_GRAY_ALPHA) s[1] = top;
                                    return s;
                                }});
    std::vector<std::string> arguments{"--best", "--fit", at("photo.png"), at("PHOTO.BSV")};
    if (c.dithered) arguments.insert(arguments.begin(), "--dither");
    const Outcome run = convert(arguments);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    const Written w = written("PHOTO.BSV");
    EXPECT_EQ(w.bytes, PICTURE_FILE_BYTES);
    int codes[4] = {};
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) ++codes[code_in_image(w.image, x, y)];
    EXPECT_GE(std::count_if(std::begin(codes), std::end(codes), [](int n) { return n > 0; }), 2) << "the gradients show";
}

INSTANTIATE_TEST_SUITE_P(EveryKind, APhotograph, ::testing::ValuesIn(every_kind_plainly_and_dithered()),
                         [](const auto& test) { return ::testing::PrintToString(test.param); });

// A grey ramp from black on the left to white on the right, in the two-colour mode.
TEST_F(PngToPictureTest, DitheringMixesTwoColoursWherePlainConversionMustChooseOne) {
    write_png(at("ramp.png"), {640, 200, PNG_COLOR_TYPE_GRAY, 8, false, [](int x, int) {
                                   return std::array<int, 4>{x * 255 / 639, 0, 0, 0};
                               }});
    auto lit_in_columns = [&](const Bytes& image, int from, int to) {
        int lit = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = from / 2; x < to / 2; ++x) {
                const std::uint8_t code = code_in_image(image, x, y);
                lit += (code >> 1) + (code & 1);
            }
        return static_cast<double>(lit) / ((to - from) * 200);
    };
    ASSERT_EQ(convert({"--palette", "2", at("ramp.png"), at("PLAIN.BSV")}).status, 0);
    ASSERT_EQ(convert({"--palette", "2", "--dither", at("ramp.png"), at("DITHER.BSV")}).status, 0);
    const Bytes plain = written("PLAIN.BSV").image, dithered = written("DITHER.BSV").image;

    EXPECT_EQ(lit_in_columns(plain, 0, 300), 0.0);
    EXPECT_EQ(lit_in_columns(plain, 340, 640), 1.0);
    for (int from = 0; from < 640; from += 160) {
        const double expected = (from + 80) / 640.0;  // the ramp's grey at the band's middle
        EXPECT_NEAR(lit_in_columns(dithered, from, from + 160), expected, 0.05) << "columns from " << from;
    }
}

// A picture in a palette and over a background, in the colours of a plain
// RGB PNG that records nothing; the two-colour mode's lit pixels are white
// whatever its background, which is then found as black.
struct PictureInColours {
    std::uint8_t palette, background, found_background;
};

void PrintTo(const PictureInColours& c, std::ostream* out) {
    *out << "Palette" << int{c.palette} << "Background" << int{c.background};
}

class BestFinds : public PngToPictureTest, public ::testing::WithParamInterface<PictureInColours> {};

TEST_P(BestFinds, ThePaletteAndBackgroundAPictureWasIn) {
    const PictureInColours& c = GetParam();
    const bool two_colour = c.palette == 2;
    write_rgb_png(at("picture.png"), two_colour ? 640 : 320, 200, [&](int x, int y) {
        return two_colour ? colour_of_code(c.palette, c.background, sample_code(x / 2, y), x % 2)
                          : colour_of_code(c.palette, c.background, sample_code(x, y));
    });
    ASSERT_EQ(convert({"--best", at("picture.png"), at("BEST.BSV")}).status, 0);
    const Written w = written("BEST.BSV");
    EXPECT_EQ(w.palette, c.palette);
    EXPECT_EQ(w.background, c.found_background);
    EXPECT_EQ(w.image, picture_image(sample_code));
}

INSTANTIATE_TEST_SUITE_P(Pictures, BestFinds,
                         ::testing::Values(PictureInColours{0, 0, 0}, PictureInColours{0, 6, 6}, PictureInColours{1, 1, 1},
                                           PictureInColours{1, 8, 8}, PictureInColours{2, 5, 0}),
                         [](const auto& test) { return ::testing::PrintToString(test.param); });

TEST_F(PngToPictureTest, BestTriesOnlyWhatThePaletteOrBackgroundOptionsLeaveOpen) {
    write_rgb_png(at("picture.png"), 320, 200, [](int x, int y) { return colour_of_code(1, 4, sample_code(x, y)); });
    ASSERT_EQ(convert({"--best", "--palette", "1", at("picture.png"), at("P1.BSV")}).status, 0);
    EXPECT_EQ(written("P1.BSV").palette, 1);
    EXPECT_EQ(written("P1.BSV").background, 4) << "the background is still found";
    ASSERT_EQ(convert({"--best", "--background", "2", at("picture.png"), at("B2.BSV")}).status, 0);
    EXPECT_EQ(written("B2.BSV").palette, 1) << "the palette is still found";
    EXPECT_EQ(written("B2.BSV").background, 2);
}

TEST_F(PngToPictureTest, EachPixelTakesTheNearestColourOfTheChosenSettings) {
    // Colours near palette 1's: a dark grey for the black background, pale cyan, pink, light grey.
    const machine::Rgb near[] = {{30, 30, 30}, {120, 240, 250}, {250, 120, 240}, {220, 220, 220}};
    write_rgb_png(at("near.png"), 320, 200, [&](int x, int y) { return near[sample_code(x, y)]; });
    ASSERT_EQ(convert({"--palette", "1", "--background", "0", at("near.png"), at("NEAR.BSV")}).status, 0);
    const Written w = written("NEAR.BSV");
    EXPECT_EQ(w.image, picture_image(sample_code));
    EXPECT_EQ(w.palette, 1);
    EXPECT_EQ(w.background, 0);
}

TEST_F(PngToPictureTest, WithoutSettingsAPngThatRecordsNoneIsInPaletteZeroOnBlack) {
    write_rgb_png(at("plain.png"), 320, 200, [](int x, int y) { return colour_of_code(0, 0, sample_code(x, y)); });
    ASSERT_EQ(convert({at("plain.png"), at("PLAIN.BSV")}).status, 0);
    EXPECT_EQ(written("PLAIN.BSV").palette, 0);
    EXPECT_EQ(written("PLAIN.BSV").background, 0);
    EXPECT_EQ(written("PLAIN.BSV").image, picture_image(sample_code));
}

TEST_F(PngToPictureTest, TheFourColourModesTakeA640PixelPngAPointForEachPairOfPixels) {
    write_rgb_png(at("wide.png"), 640, 200, [](int x, int y) { return colour_of_code(1, 0, sample_code(x / 2, y)); });
    ASSERT_EQ(convert({"--palette", "1", at("wide.png"), at("WIDE.BSV")}).status, 0);
    EXPECT_EQ(written("WIDE.BSV").image, picture_image(sample_code));
}

TEST_F(PngToPictureTest, FitScalesAnotherSizeToTheScreenKeepingItsShapeWithTheBackgroundAround) {
    // Left half light red, right half yellow: on a 4:3 PNG they fill the screen;
    // on one twice as wide the screen has background above and below.
    auto halves = [](int width) {
        return [width](int x, int) { return x < width / 2 ? colour_of_code(0, 0, 2) : colour_of_code(0, 0, 3); };
    };
    write_rgb_png(at("square.png"), 400, 300, halves(400));
    write_rgb_png(at("wide.png"), 800, 300, halves(800));

    const Outcome refused = convert({at("square.png"), at("SQUARE.BSV")});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.errors.find("400 x 300"), std::string::npos) << refused.errors;
    EXPECT_NE(refused.errors.find("--fit"), std::string::npos) << refused.errors;
    EXPECT_FALSE(fs::exists(at("SQUARE.BSV")));

    ASSERT_EQ(convert({"--fit", "--palette", "0", at("square.png"), at("SQUARE.BSV")}).status, 0);
    EXPECT_EQ(written("SQUARE.BSV").image, picture_image([](int x, int) { return std::uint8_t(x < 160 ? 2 : 3); }));

    ASSERT_EQ(convert({"--fit", "--palette", "0", at("wide.png"), at("WIDE.BSV")}).status, 0);
    // 8:3 shown on 4:3 fills half the rows: 50 to 149.
    EXPECT_EQ(written("WIDE.BSV").image, picture_image([](int x, int y) {
                  return std::uint8_t(y < 50 || y >= 150 ? 0 : x < 160 ? 2 : 3);
              }));
}

}  // namespace
