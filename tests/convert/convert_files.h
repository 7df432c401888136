#pragma once
// What the converter's tests make and look at: picture files built byte by
// byte from the format's layout, PNG files of every colour type libpng
// writes, runs of the module and of the built program.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "machine/display/cga_renderer.h"

namespace convert_test {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

inline constexpr std::size_t IMAGE_BYTES = 16'192;
inline constexpr std::size_t PICTURE_FILE_BYTES = 16'256;

// The code a test picture has at a point: all four codes, in runs of every length.
std::uint8_t sample_code(int x, int y);

// The picture's image (the gap zero, as a picture the program saved has it)
// with each point's code from `code`.
Bytes picture_image(const std::function<std::uint8_t(int x, int y)>& code);
// BSAVE's header, the image with the settings at 0x1F40 and 0x1F41, zeros to 127 records.
Bytes picture_file(const Bytes& image, std::uint8_t background, std::uint8_t palette);
std::uint8_t code_in_image(const Bytes& image, int x, int y);

// The colour a code shows in, as the adapter shows it for these settings: in
// the two-colour mode (palette 2) that of its left (half 0) or right (half 1)
// device pixel, white when lit.
machine::Rgb colour_of_code(std::uint8_t palette, std::uint8_t background, std::uint8_t code, int half = 0);

void write_bytes(const fs::path& file, const Bytes& bytes);
Bytes read_bytes(const fs::path& file);

// A PNG of libpng's colour type and depth; `sample` gives the channels of a
// pixel (grey, grey + alpha, RGB or RGBA), each in 0..2^depth - 1.
struct PngLayout {
    int width = 320, height = 200;
    int colour_type = 2;  // PNG_COLOR_TYPE_RGB
    int bit_depth = 8;
    bool interlaced = false;
    std::function<std::array<int, 4>(int x, int y)> sample;
};
void write_png(const fs::path& file, const PngLayout& layout);

// An RGB PNG of exactly these colours, a pixel each, with nothing of the converter's in it.
void write_rgb_png(const fs::path& file, int width, int height, const std::function<machine::Rgb(int x, int y)>& colour);

struct Outcome {
    int status = 0;
    std::string out;
    std::string errors;
};
// The converter's module, in this process.
Outcome convert(const std::vector<std::string>& arguments);
// The built program, as a shell would run it.
Outcome run_program(const std::vector<std::string>& arguments, const fs::path& folder);

}  // namespace convert_test
