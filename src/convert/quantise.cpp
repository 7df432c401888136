#include "convert/quantise.h"

#include <algorithm>
#include <array>
#include <limits>

#include "convert/convert_error.h"
#include "state/editor_state.h"

namespace convert {

namespace {

constexpr int SCREEN_ROWS = chroma::PICTURE_HEIGHT;
constexpr int FOUR_COLOUR_WIDTH = chroma::PICTURE_WIDTH;
constexpr int TWO_COLOUR_WIDTH = 2 * chroma::PICTURE_WIDTH;

// The screen's own sizes and their enlargements by whole numbers, as this
// converter writes them (5 x 6 a point, or --scale N): their blocks of pixels
// shrink back to the points exactly, so they need no --fit.
bool is_screen_size(const DecodedPng& png) {
    return png.height > 0 && png.height % SCREEN_ROWS == 0 && png.width > 0 && png.width % FOUR_COLOUR_WIDTH == 0;
}

Resampled to_grid(const DecodedPng& png, int width, bool fit) {
    const SourcePixels source{png.width, png.height, png.pixels, png.indices};
    const Region whole{0, 0, width, SCREEN_ROWS};
    const Region region = is_screen_size(png) || !fit ? whole : fitted_region(png.width, png.height, width, SCREEN_ROWS);
    return resample(source, width, SCREEN_ROWS, region);
}

// Whether the PNG's palette begins with exactly these colours, in this order,
// so that its indices are the device pixels' values themselves.
bool palette_is(const DecodedPng& png, const std::vector<machine::Rgb>& colours) {
    return png.palette.size() >= colours.size() && std::equal(colours.begin(), colours.end(), png.palette.begin());
}

std::optional<Settings> settings_of_palette(const DecodedPng& png) {
    if (png.palette.empty()) return std::nullopt;
    for (std::uint8_t palette = 0; palette < chroma::PALETTE_COUNT; ++palette)
        for (std::uint8_t background = 0; background < chroma::BACKGROUND_COUNT; ++background) {
            const Settings settings{palette, background};
            const auto colours = screen_colours(settings);
            if (png.palette.size() == colours.size() && palette_is(png, colours)) return settings;
        }
    return std::nullopt;
}

float distance(const std::array<float, 3>& a, const machine::Rgb& b) {
    const float dr = a[0] - b.r, dg = a[1] - b.g, db = a[2] - b.b;
    return dr * dr + dg * dg + db * db;
}

// The value of the nearest colour (the first, of equally near ones) and how far it is.
std::pair<std::uint8_t, float> nearest(const std::array<float, 3>& rgb, const std::vector<machine::Rgb>& colours) {
    std::uint8_t best = 0;
    float least = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const float d = distance(rgb, colours[i]);
        if (d < least) {
            least = d;
            best = static_cast<std::uint8_t>(i);
        }
    }
    return {best, least};
}

// Bayer's 8 x 8 threshold matrix: each device pixel is nudged by its entry
// before the nearest colour is taken, so that areas between two colours come
// out as an even mixture of both.
constexpr std::array<std::array<std::uint8_t, 8>, 8> BAYER{{
    {0, 32, 8, 40, 2, 34, 10, 42},
    {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},
    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},
    {63, 31, 55, 23, 61, 29, 53, 21},
}};

// A nudge of up to half the step between colours, were they spread evenly over the range.
float dither_step(const std::vector<machine::Rgb>& colours) {
    std::vector<machine::Rgb> distinct;
    for (const machine::Rgb& c : colours)
        if (std::find(distinct.begin(), distinct.end(), c) == distinct.end()) distinct.push_back(c);
    return distinct.size() < 2 ? 0.0f : 255.0f / static_cast<float>(distinct.size() - 1);
}

// The device pixels' values for these settings; with `error`, the sum of
// the squared distances of the undithered colours to the PNG's.
std::vector<std::uint8_t> device_values(const DecodedPng& png, const Resampled& grid, const Settings& settings, bool dither,
                                        double* error) {
    const auto colours = screen_colours(settings);
    const bool own_indices = palette_is(png, colours);
    const float step = dither ? dither_step(colours) : 0.0f;
    std::vector<std::uint8_t> values(grid.rgb.size(), 0);
    double sum = 0;
    for (int y = 0; y < grid.height; ++y) {
        for (int x = 0; x < grid.width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * grid.width + x;
            const int value = grid.value[at];
            if (value == Resampled::BORDER) continue;  // the background
            if (own_indices && value >= 0 && static_cast<std::size_t>(value) < colours.size()) {
                values[at] = static_cast<std::uint8_t>(value);
                continue;
            }
            std::array<float, 3> rgb = grid.rgb[at];
            if (error != nullptr) sum += nearest(rgb, colours).second;
            if (dither) {
                const float nudge = ((BAYER[y % 8][x % 8] + 0.5f) / 64.0f - 0.5f) * step;
                for (float& c : rgb) c += nudge;
            }
            values[at] = nearest(rgb, colours).first;
        }
    }
    if (error != nullptr) *error = sum;
    return values;
}

}  // namespace

ScreenGrids::ScreenGrids(const DecodedPng& png, bool fit)
    : four_colour_((is_screen_size(png) || fit) ? to_grid(png, FOUR_COLOUR_WIDTH, fit) : Resampled{}),
      two_colour_((is_screen_size(png) || fit) ? to_grid(png, TWO_COLOUR_WIDTH, fit) : Resampled{}) {
    if (!is_screen_size(png) && !fit)
        throw ConvertError(std::to_string(png.width) + " x " + std::to_string(png.height) +
                           " pixels; a picture is 320 x 200 or 640 x 200, or a whole-number enlargement of either (--fit scales it to fit)");
}

const Resampled& ScreenGrids::for_settings(const Settings& settings) const {
    return two_colour(settings) ? two_colour_ : four_colour_;
}

Settings choose_settings(const DecodedPng& png, const ScreenGrids& grids, const QuantiseChoices& choices) {
    const Settings found = png.recorded.value_or(settings_of_palette(png).value_or(Settings{}));
    Settings chosen{choices.palette.value_or(found.palette), choices.background.value_or(found.background)};
    if (!choices.best) return chosen;
    double least = 0;
    device_values(png, grids.for_settings(chosen), chosen, false, &least);
    for (std::uint8_t palette = 0; palette < chroma::PALETTE_COUNT; ++palette) {
        if (choices.palette && *choices.palette != palette) continue;
        for (std::uint8_t background = 0; background < chroma::BACKGROUND_COUNT; ++background) {
            if (choices.background && *choices.background != background) continue;
            const Settings trying{palette, background};
            double error = 0;
            device_values(png, grids.for_settings(trying), trying, false, &error);
            if (error < least) {
                least = error;
                chosen = trying;
            }
        }
    }
    return chosen;
}

chroma::PictureFile make_picture(const DecodedPng& png, const ScreenGrids& grids, const Settings& settings, bool dither) {
    const Resampled& grid = grids.for_settings(settings);
    const std::vector<std::uint8_t> values = device_values(png, grid, settings, dither, nullptr);
    chroma::PictureFile picture;
    picture.background = settings.background;
    picture.palette = settings.palette;
    for (std::uint16_t y = 0; y < chroma::PICTURE_HEIGHT; ++y) {
        for (std::uint16_t x = 0; x < chroma::PICTURE_WIDTH; ++x) {
            const std::size_t row = static_cast<std::size_t>(y) * grid.width;
            const std::uint8_t code = two_colour(settings)
                                          ? code_of_pixel_pair(values[row + 2 * x], values[row + 2 * x + 1])
                                          : values[row + x];
            picture.set_code(x, y, code);
        }
    }
    return picture;
}

std::vector<std::uint8_t> picture_file_of(const DecodedPng& png, const QuantiseChoices& choices) {
    const ScreenGrids grids(png, choices.fit);
    const Settings settings = choose_settings(png, grids, choices);
    return chroma::picture_file_bytes(make_picture(png, grids, settings, choices.dither));
}

}  // namespace convert
