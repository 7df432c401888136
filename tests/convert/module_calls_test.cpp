// The module calls the command line makes, which the fuzz targets call too,
// give what the command line writes; a caller may refuse PNGs above a side of
// its own before they are decoded.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "convert/convert_error.h"
#include "convert/converter.h"
#include "convert_files.h"
#include "support/test_folder.h"

namespace {

namespace ct = convert_test;

class ModuleCallsTest : public ::testing::Test {
protected:
    ct::fs::path at(const std::string& name) const { return folder.path() / name; }
    testing_support::TestFolder folder;
};

// Compares the module's bytes with the command line's for the same choices, then tries the limit
// on both sides of the PNG's width: 640 is accepted, 639 refused.
TEST_F(ModuleCallsTest, PictureFromPngGivesTheFileTheCommandLineWritesAndRefusesASideAboveTheLimitGiven) {
    // Halving x gives both pixels of a pair the same colour, so the 640 columns carry 320 points.
    ct::write_rgb_png(at("wide.png"), 640, 200,
                      [](int x, int y) { return ct::colour_of_code(1, 0, ct::sample_code(x / 2, y)); });
    ASSERT_EQ(ct::convert({"--palette", "1", "--dither", at("wide.png"), at("WIDE.BSV")}).status, 0);
    const ct::Bytes png = ct::read_bytes(at("wide.png"));
    convert::QuantiseChoices choices;
    choices.palette = 1;
    choices.dither = true;
    EXPECT_EQ(convert::picture_from_png(png, choices, 640), ct::read_bytes(at("WIDE.BSV")));
    try {
        convert::picture_from_png(png, choices, 639);
        // Reached only if the call returns; without it a PNG wrongly accepted would pass
        // unnoticed.
        ADD_FAILURE() << "a PNG 640 pixels wide was taken with a limit of 639";
    } catch (const convert::ConvertError& e) {
        EXPECT_STREQ(e.what(), "a PNG larger than 639 pixels a side");
    }
}

// The module gets the name and the bytes separately, so the bare name here need not be a path that
// can be opened.
TEST_F(ModuleCallsTest, DrawProgramFileDrawsWhatTheCommandLineWritesAndNamesTheFileItRefuses) {
    const ct::Bytes picture = ct::picture_file(ct::picture_image(ct::sample_code), 3, 1);
    ct::write_bytes(at("HOUSE.BSV"), picture);
    ASSERT_EQ(ct::convert({"--scale", "1", at("HOUSE.BSV"), at("house.png")}).status, 0);

    const convert::Drawn drawn = convert::draw_program_file("HOUSE.BSV", picture, {});
    // Asserted, not expected, because the lines below dereference it. The values are the 3 and 1
    // given to picture_file, which takes the background first.
    ASSERT_TRUE(drawn.recorded.has_value());
    EXPECT_EQ(drawn.recorded->palette, 1);
    EXPECT_EQ(drawn.recorded->background, 3);
    std::FILE* out = std::fopen(at("drawn.png").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    convert::Drawing drawing;
    // Must match the --scale 1 given above, or the two PNGs would differ in size.
    drawing.scale = 1;
    convert::write_png(out, drawn.image, drawing, drawn.recorded);
    // Closing flushes the stream; the comparison below would otherwise read a file that may still
    // be short.
    std::fclose(out);
    EXPECT_EQ(ct::read_bytes(at("drawn.png")), ct::read_bytes(at("house.png")));

    try {
        convert::draw_program_file("SHORT.PAT", ct::Bytes(10, 0), {});
        ADD_FAILURE() << "a pattern of 10 bytes was drawn";
    } catch (const convert::ConvertError& e) {
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // message begins with the file's name.
        EXPECT_EQ(std::string(e.what()).rfind("SHORT.PAT: ", 0), 0u) << e.what();
    }
}

}  // namespace
