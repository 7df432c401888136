// A converted picture loaded by the program's own Load Picture: the frame
// buffer holds the file's image byte for byte, the settings are the file's,
// and the adapter shows the picture in the colours of the converter's PNG.

#include <png.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "control/continuation.h"
#include "convert_files.h"
#include "files/file_formats.h"
#include "machine/display/cga_renderer.h"
#include "raster/video_mode.h"
#include "support/case_name.h"
#include "support/disk_fixture.h"
#include "support/indexed_png.h"

namespace {

using namespace convert_test;

class ProgramLoadsTest : public testing_support::DiskTest {};

// A photograph converted with the converter's options; the palette they
// choose, or none where --best finds one.
struct Conversion {
    const char* name;
    std::vector<std::string> options;
    std::optional<std::uint8_t> palette;
};

void PrintTo(const Conversion& c, std::ostream* out) { *out << c.name; }

class ProgramLoadsAPicture : public ProgramLoadsTest, public ::testing::WithParamInterface<Conversion> {};

TEST_P(ProgramLoadsAPicture, ConvertedFromAPngAndShowsItAsThePngShowsIt) {
    const Conversion& c = GetParam();
    write_png(folder / "photo.png", {640, 200, PNG_COLOR_TYPE_RGB, 8, false, [](int x, int y) {
                                         return std::array<int, 4>{x * 255 / 639, y * 255 / 199, (x + y) % 256, 0};
                                     }});
    const std::string name = "PHOTO";
    std::vector<std::string> arguments = c.options;
    arguments.push_back(folder / "photo.png");
    arguments.push_back(folder / (name + ".BSV"));
    ASSERT_EQ(convert(arguments).status, 0);
    const Bytes file = read_bytes(folder / (name + ".BSV"));
    if (c.palette) {
        ASSERT_EQ(file[7 + 0x1F41], *c.palette);
    }
    ASSERT_EQ(convert({"--scale", "1", folder / (name + ".BSV"), folder / "shown.png"}).status, 0);
    const testing_support::IndexedPng png = testing_support::read_indexed_png(folder / "shown.png");

    name_file(name);
    EXPECT_EQ(jump_of([&] { chroma::load_picture_file(ctx()); }), chroma::Continuation::enter_menu);

    EXPECT_EQ(Bytes(program.picture_screen().begin(), program.picture_screen().begin() + IMAGE_BYTES),
              Bytes(file.begin() + 7, file.begin() + 7 + static_cast<std::ptrdiff_t>(IMAGE_BYTES)));
    EXPECT_EQ(state().palette, file[7 + 0x1F41]);
    EXPECT_EQ(state().background, file[7 + 0x1F40]);
    // The menu keeps the picture in the undo copy; the edit screen sets
    // the mode of the loaded settings and puts the picture back.
    chroma::keep_picture_in_undo_copy(ctx());
    chroma::set_video_mode(ctx());
    chroma::put_back_kept_picture(ctx());
    const machine::Frame frame = machine::render_frame(machine().memory(), machine().cga());
    const int device_pixels_a_png_pixel = machine::Frame::WIDTH / png.width;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < machine::Frame::WIDTH; ++x)
            ASSERT_EQ(frame.at(x, y), png.palette[png.at(x / device_pixels_a_png_pixel, y)]) << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, ProgramLoadsAPicture,
    ::testing::Values(Conversion{"palette 1 on cyan, dithered", {"--palette", "1", "--background", "3", "--dither"}, 1},
                      Conversion{"two colours, dithered", {"--palette", "2", "--dither"}, 2},
                      Conversion{"the best settings", {"--best"}, std::nullopt}),
    testing_support::NAMED_CASE);

}  // namespace
