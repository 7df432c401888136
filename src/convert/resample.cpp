/*
 * Resizes a picture by area, one axis at a time. shares() lists which source pixels each result
 * column or row covers, and resample() multiplies a column's weight by a row's to blend the
 * colours, noting as it goes whether the covered pixels hold one common value. fitted_region()
 * works out a region of the kind resample() fills; the rest of the result stays black and marked
 * BORDER.
 */
#include "convert/resample.h"

#include <algorithm>
#include <cmath>

namespace convert {

namespace {

// A source pixel's share of a result pixel along one axis.
struct Share {
    int index;
    double weight;
};

// For each result pixel along an axis of `result` pixels onto which `source`
// pixels are spread, the source pixels it covers and how much of each.
std::vector<std::vector<Share>> shares(int source, int result) {
    std::vector<std::vector<Share>> all(static_cast<std::size_t>(result));
    const double step = static_cast<double>(source) / result;
    // Rounding can push an edge just past a whole number. Without this limit the neighbouring
    // pixel would join with almost no weight, too little to alter the colour but enough to turn
    // the value to MIXED.
    constexpr double SLIVER = 1e-9;
    for (int r = 0; r < result; ++r) {
        const double from = r * step, to = (r + 1) * step;
        // With 3 source pixels onto 2, step is 1.5: result 0 takes pixel 0 whole and half of pixel
        // 1, result 1 the other half and pixel 2.
        for (int s = static_cast<int>(std::floor(from)); s < source && s < to; ++s) {
            const double weight = std::min<double>(to, s + 1) - std::max<double>(from, s);
            if (weight > SLIVER) all[r].push_back({s, weight});
        }
    }
    return all;
}

}  // namespace

Resampled resample(const SourcePixels& source, int width, int height, Region region) {
    Resampled result;
    result.width = width;
    result.height = height;
    result.rgb.assign(static_cast<std::size_t>(width) * height, {0, 0, 0});
    result.value.assign(result.rgb.size(), Resampled::BORDER);
    const auto across = shares(source.width, region.width);
    const auto down = shares(source.height, region.height);
    const bool has_values = !source.values.empty();
    for (int ry = 0; ry < region.height; ++ry) {
        for (int rx = 0; rx < region.width; ++rx) {
            std::array<double, 3> sum{0, 0, 0};
            double total = 0;
            // Taking the first share of each axis needs a source at least one pixel wide and high.
            int value = has_values ? source.values[static_cast<std::size_t>(down[ry][0].index) * source.width +
                                                   across[rx][0].index]
                                   : Resampled::MIXED;
            for (const Share& v : down[ry]) {
                for (const Share& h : across[rx]) {
                    const std::size_t at = static_cast<std::size_t>(v.index) * source.width + h.index;
                    const machine::Rgb& p = source.pixels[at];
                    const double w = v.weight * h.weight;
                    sum[0] += p.r * w;
                    sum[1] += p.g * w;
                    sum[2] += p.b * w;
                    total += w;
                    // Once MIXED it stays so, since no byte equals -1.
                    if (has_values && source.values[at] != value) value = Resampled::MIXED;
                }
            }
            // Nothing is clipped here: the region must lie inside width x height.
            const std::size_t out = static_cast<std::size_t>(region.y + ry) * width + region.x + rx;
            for (int c = 0; c < 3; ++c) result.rgb[out][c] = static_cast<float>(sum[c] / total);
            result.value[out] = value;
        }
    }
    return result;
}

Region fitted_region(int source_width, int source_height, int width, int height) {
    // On the screen the result is 4:3; the source is source_width:source_height.
    const double screen = 4.0 / 3.0, shape = static_cast<double>(source_width) / source_height;
    // A wider source fills the width: 640 x 200 onto 320 x 200 has shape 3.2, giving 83 rows from
    // row 58.
    if (shape >= screen) {
        const int rows = std::max(1, static_cast<int>(std::lround(height * screen / shape)));
        return {0, (height - rows) / 2, width, rows};
    }
    // A narrower one fills the height: a square source gets 240 of 320 columns, from column 40.
    const int columns = std::max(1, static_cast<int>(std::lround(width * shape / screen)));
    return {(width - columns) / 2, 0, columns, height};
}

}  // namespace convert
