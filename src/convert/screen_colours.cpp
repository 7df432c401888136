/*
 * Works out the colours for a picture's settings and spreads its colour codes into device pixels.
 * Each function here turns on two_colour(), so that width, values and colours agree.
 * device_image() brings them together, and its values index its own colours.
 */
#include "convert/screen_colours.h"

#include "machine/cga.h"
#include "state/editor_state.h"

namespace convert {

namespace {

// The colour select register as the program's mode set leaves it.
constexpr std::uint8_t INTENSE_FOREGROUND = 0x10;
constexpr std::uint8_t PALETTE_1_SELECT = 0x20;
constexpr std::uint8_t TWO_COLOUR_SELECT = 0x3F;  // the BIOS's own for the 640 x 200 mode: lit pixels white

}  // namespace

bool two_colour(const Settings& settings) { return settings.palette == chroma::PALETTE_TWO_COLOUR; }

std::vector<machine::Rgb> screen_colours(const Settings& settings) {
    using namespace machine::cga_mode;
    if (two_colour(settings)) {
        const auto colours = machine::graphics_colours(GRAPHICS | VIDEO_ON | GRAPHICS_640, TWO_COLOUR_SELECT);
        return {colours[0], colours[1]};
    }
    // The mask keeps the background out of the select bits: background 1 with palette 1 gives 0x01
    // | 0x10 | 0x20 = 0x31.
    const std::uint8_t select = static_cast<std::uint8_t>(
        (settings.background & 0x0F) | INTENSE_FOREGROUND | (settings.palette == chroma::PALETTE_1 ? PALETTE_1_SELECT : 0));
    const auto colours = machine::graphics_colours(GRAPHICS | VIDEO_ON, select);
    return {colours.begin(), colours.end()};
}

int device_width(const Settings& settings, int points) { return two_colour(settings) ? 2 * points : points; }

DeviceImage device_image(const CodeGrid& grid, const Settings& settings) {
    DeviceImage image;
    image.two_colour = two_colour(settings);
    // In two colours this is twice the grid's width, matching the two values pushed for each code
    // below; colour_at() finds its rows by it.
    image.width = device_width(settings, grid.width);
    image.height = grid.height;
    image.colours = screen_colours(settings);
    image.values.reserve(static_cast<std::size_t>(image.width) * image.height);
    for (std::uint8_t code : grid.codes) {
        if (image.two_colour) {
            // The high bit is the left pixel, as in code_of_pixel_pair(): code 2 gives 1, then 0.
            image.values.push_back(static_cast<std::uint8_t>((code >> 1) & 1));
            image.values.push_back(static_cast<std::uint8_t>(code & 1));
        } else {
            image.values.push_back(static_cast<std::uint8_t>(code & chroma::COLOUR_CODE_MASK));
        }
    }
    return image;
}

}  // namespace convert
