#pragma once
// The colours a picture shows in on the colour adapter, for the settings a
// picture file carries, and the device pixels its points make: in 320 x 200
// a point is one pixel of four colours; in the 640 x 200 two-colour mode a
// point is two pixels, each dark or lit.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "machine/display/cga_renderer.h"

namespace convert {

struct Settings {
    std::uint8_t palette = 0;     // 0, 1, or 2 (the two-colour mode)
    std::uint8_t background = 0;  // 0..15
    bool operator==(const Settings&) const = default;
};

bool two_colour(const Settings& settings);

// The colours the device pixels' values show in: four in 320 x 200, where
// value 0 is the background; two in 640 x 200, dark and lit. The program sets
// the two-colour mode and leaves the BIOS's colours of that mode, so its lit
// pixels are white whatever the background byte says.
std::vector<machine::Rgb> screen_colours(const Settings& settings);

// Device pixels across for a picture of `points` points across.
int device_width(const Settings& settings, int points);

// A grid of colour codes (0..3), row by row: a picture, a pattern or a block.
struct CodeGrid {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> codes;
};

// The grid's device pixels, one value a pixel, as the adapter shows the codes.
struct DeviceImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> values;
    std::vector<machine::Rgb> colours;
    bool two_colour = false;  // pixels half as wide as a point

    machine::Rgb colour_at(int x, int y) const { return colours[values[static_cast<std::size_t>(y) * width + x]]; }
};

DeviceImage device_image(const CodeGrid& grid, const Settings& settings);

// A two-colour point from its two device pixels (1 = lit), left and right.
constexpr std::uint8_t code_of_pixel_pair(std::uint8_t left, std::uint8_t right) {
    return static_cast<std::uint8_t>((left << 1) | right);
}

}  // namespace convert
