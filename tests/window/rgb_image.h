#pragma once
// Pixels as 8-bit RGB triples, row by row: what a PNG file or a window holds.

#include <cstdint>
#include <vector>

namespace window_tests {

struct RgbImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    bool operator==(const RgbImage&) const = default;
};

}  // namespace window_tests
