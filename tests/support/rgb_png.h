#pragma once
// A PNG file's pixels as 8-bit RGB triples, row by row, through libpng: what
// a screenshot or a window holds.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace testing_support {

struct RgbImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    bool operator==(const RgbImage&) const = default;
};

// Throws std::runtime_error when the file is missing or not a PNG.
RgbImage read_png(const std::filesystem::path& file);

}  // namespace testing_support
