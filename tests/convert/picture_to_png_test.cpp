// A picture file becomes an indexed PNG in the colours of its own palette and
// background, as the monitor shows it (points 5 x 6, the two-colour mode's
// pixels 5 x 12) or at a scale; and comes back from that PNG byte for byte.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "convert_files.h"
#include "support/indexed_png.h"
#include "support/test_folder.h"

namespace {

using namespace convert_test;
using testing_support::IndexedPng;
using testing_support::read_indexed_png;

struct Settings {
    std::uint8_t palette, background;
};

// Gives the parameterised tests their names, such as Palette0Background9, so it may print only
// letters, digits and underscores and must differ for each setting. The int{} matters: a
// std::uint8_t would be printed as a character.
void PrintTo(const Settings& s, std::ostream* out) { *out << "Palette" << int{s.palette} << "Background" << int{s.background}; }

// Every palette; a background of each kind, one of them a colour the palette
// also has (palette 1's white on white), which only the indices tell apart.
constexpr Settings SETTINGS[] = {{0, 0}, {0, 9}, {1, 3}, {1, 15}, {2, 0}, {2, 9}};

class PictureToPngTest : public ::testing::Test {
protected:
    fs::path at(const std::string& name) const { return folder.path() / name; }
    // Writes PIC.BSV and returns its bytes for comparison after a round trip. Settings has the
    // palette first but picture_file takes the background first, and as both are bytes the
    // compiler would not notice a swap.
    Bytes sample_picture(const Settings& s) {
        write_bytes(at("PIC.BSV"), picture_file(picture_image(sample_code), s.background, s.palette));
        return read_bytes(at("PIC.BSV"));
    }
    testing_support::TestFolder folder;
};

// A picture in each of the settings.
class APicture : public PictureToPngTest, public ::testing::WithParamInterface<Settings> {};

// Compares pixels through the PNG's palette, so what is checked is the colour shown and not the
// index that gives it.
TEST_P(APicture, IsDrawnInItsOwnColoursWithPointsOfTheMonitorsShape) {
    const Settings& s = GetParam();
    sample_picture(s);
    ASSERT_EQ(convert({at("PIC.BSV"), at("pic.png")}).status, 0);

    const IndexedPng png = read_indexed_png(at("pic.png"));
    const bool two_colour = s.palette == 2;
    EXPECT_EQ(png.width, two_colour ? 3200 : 1600);
    EXPECT_EQ(png.height, two_colour ? 2400 : 1200);
    // Four entries even for palette 1 on background 15, where two of them are the same white:
    // merging them would lose which code a point had.
    EXPECT_EQ(png.palette.size(), two_colour ? 2u : 4u);
    // A two-colour point is two device pixels of 5 each, hence 10 across.
    const int point_width = two_colour ? 10 : 5, row_height = two_colour ? 12 : 6;
    // Steps of 3 and 7 keep the test quick yet still reach even and odd rows and all four
    // positions of a point in its byte.
    for (int y = 0; y < 200; y += 3)
        for (int x = 0; x < 320; x += 7)
            for (int half = 0; half < (two_colour ? 2 : 1); ++half) {
                // Both corners of each device pixel's block.
                const int left = x * point_width + half * 5, top = y * row_height;
                // For x = 7, y = 3 and half = 1 in the two-colour mode, the block runs from 7 * 10
                // + 5 = 75 to 79 across and from 36 to 47 down.
                const int right = left + 4, bottom = top + row_height - 1;
                const machine::Rgb expected = colour_of_code(s.palette, s.background, sample_code(x, y), half);
                ASSERT_EQ(png.palette[png.at(left, top)], expected) << x << ", " << y;
                ASSERT_EQ(png.palette[png.at(right, bottom)], expected) << x << ", " << y;
            }
}

// No conversion back is told the palette or background, so both must come from the PNG. Palette 2
// on background 9 shows this best: its pixels are only black and white, yet the 9 has to return.
TEST_P(APicture, ComesBackFromItsPngByteForByte) {
    const Settings& s = GetParam();
    const Bytes original = sample_picture(s);

    ASSERT_EQ(convert({"--scale", "1", at("PIC.BSV"), at("small.png")}).status, 0);
    ASSERT_EQ(convert({at("small.png"), at("SMALL.BSV")}).status, 0);
    EXPECT_EQ(read_bytes(at("SMALL.BSV")), original) << "at the screen's own size";

    ASSERT_EQ(convert({at("PIC.BSV"), at("large.png")}).status, 0);
    ASSERT_EQ(convert({at("large.png"), at("LARGE.BSV")}).status, 0);
    EXPECT_EQ(read_bytes(at("LARGE.BSV")), original) << "from the monitor's shape";
    // The PNG already has the monitor's shape, so --fit must add no border and change no point.
    ASSERT_EQ(convert({"--fit", at("large.png"), at("FITTED.BSV")}).status, 0);
    EXPECT_EQ(read_bytes(at("FITTED.BSV")), original) << "from the monitor's shape, by --fit";

    ASSERT_EQ(convert({"--scale", "3", at("PIC.BSV"), at("three.png")}).status, 0);
    ASSERT_EQ(convert({at("three.png"), at("THREE.BSV")}).status, 0);
    EXPECT_EQ(read_bytes(at("THREE.BSV")), original) << "from three pixels a point";
}

INSTANTIATE_TEST_SUITE_P(EverySetting, APicture, ::testing::ValuesIn(SETTINGS),
                         [](const auto& test) { return ::testing::PrintToString(test.param); });

// A picture drawn at a size: the settings, the option's argument and the PNG's size.
struct SizeCase {
    Settings settings;
    // Text, because it is passed to the converter as the option's argument.
    const char* size;
    int width, height;
};

// Makes names such as 3ForPalette1. The background is left out, so two cases of one suite must
// differ in size or palette.
void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << c.size << "ForPalette" << int{c.settings.palette};
}

class Scale : public PictureToPngTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(Scale, MakesEachPointASquareOfThatManyPixels) {
    const SizeCase& c = GetParam();
    sample_picture(c.settings);
    ASSERT_EQ(convert({"--scale", c.size, at("PIC.BSV"), at("pic.png")}).status, 0);
    const IndexedPng png = read_indexed_png(at("pic.png"));
    ASSERT_EQ(png.width, c.width);
    ASSERT_EQ(png.height, c.height);
    // Counts a whole point, which in the two-colour mode is two device pixels: 1280 / 320 = 4 for
    // a scale of 2.
    const int pixels_a_point = c.width / 320;
    for (int x = 0; x < 320; ++x) {
        // One row is enough for the widths; this one is odd, so it comes from the image's second
        // bank, and has runs of four points.
        const int y = 123;
        const int half = c.settings.palette == 2 ? 1 : 0;
        // In the two-colour mode this lands on the first pixel of the right half: at scale 2,
        // point 10 is looked at in column 10 * 4 + 2 = 42.
        const int pixel = x * pixels_a_point + half * (pixels_a_point / 2);
        EXPECT_EQ(png.palette[png.at(pixel, y * (c.height / 200))],
                  colour_of_code(c.settings.palette, c.settings.background, sample_code(x, y), half));
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, Scale,
                         ::testing::Values(SizeCase{{0, 0}, "1", 320, 200}, SizeCase{{1, 2}, "3", 960, 600},
                                           SizeCase{{2, 0}, "1", 640, 200}, SizeCase{{2, 0}, "2", 1280, 400}),
                         [](const auto& test) { return ::testing::PrintToString(test.param); });

class AThumbnail : public PictureToPngTest, public ::testing::WithParamInterface<SizeCase> {};

// Runs the built program, and reads the size straight from the PNG's header, so the pixels
// themselves are not checked here.
TEST_P(AThumbnail, KeepsThePicturesShapeWithinItsSize) {
    const SizeCase& c = GetParam();
    sample_picture(c.settings);
    // A file manager may name the file it asks for without an extension.
    const Outcome run = run_program({"--thumbnail", c.size, at("PIC.BSV"), at("thumbnail-1234")}, folder.path());
    ASSERT_EQ(run.status, 0) << run.errors;
    const Bytes png = read_bytes(at("thumbnail-1234"));
    // The PNG's header: its width and height, big-endian, at bytes 16 and 20.
    auto word = [&](std::size_t at) { return (png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3]; };
    EXPECT_EQ(word(16), c.width);
    EXPECT_EQ(word(20), c.height);
}

// The size bounds the width and the height follows at 4:3, so 128 gives 128 x 96. The 5000 case
// shows that a thumbnail is not enlarged past the monitor's size of 1600 x 1200.
INSTANTIATE_TEST_SUITE_P(Sizes, AThumbnail,
                         ::testing::Values(SizeCase{{0, 0}, "128", 128, 96}, SizeCase{{2, 0}, "256", 256, 192},
                                           SizeCase{{1, 0}, "5000", 1600, 1200}),
                         [](const auto& test) { return ::testing::PrintToString(test.param); });

// Scaling down an even colour must not tint it: code 2 everywhere has to be code 2 again after
// going through a 64 x 48 PNG.
TEST_F(PictureToPngTest, AThumbnailOfOneColourIsThatColour) {
    write_bytes(at("RED.BSV"), picture_file(picture_image([](int, int) { return std::uint8_t{2}; }), 0, 0));
    ASSERT_EQ(convert({"--thumbnail", "64", at("RED.BSV"), at("red.png")}).status, 0);
    write_bytes(at("back.png"), read_bytes(at("red.png")));
    ASSERT_EQ(convert({"--palette", "0", at("back.png"), at("BACK.BSV")}).status, 2) << "64 x 48 is no screen";
    // 64 x 48 is 4:3 like the screen, so the fitted picture fills it and no point at the edges is
    // background.
    ASSERT_EQ(convert({"--fit", "--palette", "0", at("back.png"), at("BACK.BSV")}).status, 0);
    const Bytes file = read_bytes(at("BACK.BSV"));
    // Drops the 7-byte header, since code_in_image counts from the image's first byte.
    const Bytes image(file.begin() + 7, file.begin() + 7 + static_cast<std::ptrdiff_t>(IMAGE_BYTES));
    for (int y = 0; y < 200; y += 11)
        for (int x = 0; x < 320; x += 13) ASSERT_EQ(code_in_image(image, x, y), 2) << x << ", " << y;
}

}  // namespace
