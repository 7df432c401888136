#pragma once
// A PNG file's pixels as 8-bit RGB triples, row by row, through libpng.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace window_tests {

struct PngPixels {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    bool operator==(const PngPixels&) const = default;
};

// Throws std::runtime_error when the file is missing or not a PNG.
PngPixels read_png(const std::filesystem::path& file);

}  // namespace window_tests
