#pragma once
// An indexed-colour PNG file read back through libpng: its size, its palette
// and one palette index a pixel, whatever depth the file packs them to.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "machine/display/cga_renderer.h"

namespace testing_support {

struct IndexedPng {
    int width = 0;
    int height = 0;
    std::vector<machine::Rgb> palette;
    std::vector<std::uint8_t> indices;  // row by row

    std::uint8_t at(int x, int y) const { return indices[static_cast<std::size_t>(y) * width + x]; }
};

// Throws std::runtime_error when the file is missing, not a PNG, or not indexed.
IndexedPng read_indexed_png(const std::filesystem::path& file);

}  // namespace testing_support
