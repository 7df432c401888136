#pragma once
// Any PNG libpng reads, as 8-bit RGB: palette, grey, grey with alpha, RGB and
// RGBA, at every bit depth, interlaced or not. Transparent pixels are laid
// over black, the dark of the screen. An indexed PNG keeps its indices and
// palette too, so that a picture's own colours, even two codes of one
// colour, come back as the codes they were.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "convert/screen_colours.h"
#include "machine/display/cga_renderer.h"

namespace convert {

// The tEXt chunk in which a PNG made from a picture records the picture's
// settings ("palette 1 background 3"), which the two-colour mode's colours
// alone cannot tell.
inline constexpr const char* SETTINGS_KEYWORD = "Chromatoscribe picture";
std::string settings_text(const Settings& settings);
std::optional<Settings> settings_from_text(const std::string& text);

// Pictures larger than this a side are refused before they are decoded.
inline constexpr int LARGEST_PNG_SIDE = 8192;
// The largest PNG file taken, 64 MiB: more than a photograph of the largest
// side needs, and a bound on what is read before a byte of it is decoded.
inline constexpr std::uint64_t LARGEST_PNG_FILE = 64ull << 20;

struct DecodedPng {
    int width = 0;
    int height = 0;
    std::vector<machine::Rgb> pixels;  // row by row
    // For an indexed PNG: its palette and each pixel's index; empty otherwise.
    std::vector<machine::Rgb> palette;
    std::vector<std::uint8_t> indices;
    std::optional<Settings> recorded;

    machine::Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// A pixel of red, green, blue and `alpha` (255 opaque) laid over black.
inline machine::Rgb over_black(const std::uint8_t* rgb, unsigned alpha) {
    auto lay = [alpha](std::uint8_t c) { return static_cast<std::uint8_t>((c * alpha + 127) / 255); };
    return {lay(rgb[0]), lay(rgb[1]), lay(rgb[2])};
}

bool has_png_signature(std::span<const std::uint8_t> bytes);

// Throws ConvertError with what is wrong: not a PNG, cut short, damaged,
// larger than `largest_side` pixels a side (at most LARGEST_PNG_SIDE).
DecodedPng decode_png(std::span<const std::uint8_t> bytes, int largest_side = LARGEST_PNG_SIDE);

}  // namespace convert
