#pragma once
// A PNG file's pixels as 8-bit RGB triples, row by row, through libpng.

#include <filesystem>

#include "rgb_image.h"

namespace window_tests {

// Throws std::runtime_error when the file is missing or not a PNG.
RgbImage read_png(const std::filesystem::path& file);

}  // namespace window_tests
