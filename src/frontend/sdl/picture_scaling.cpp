#include "frontend/sdl/picture_scaling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace frontend {

namespace {

using machine::Frame;

constexpr std::uint32_t WEIGHT_ONE = 256;

// Where an output pixel takes its colour along one axis: from frame pixel
// `first`, blended with `second` by `weight` 256ths.
struct Tap {
    int first = 0, second = 0;
    std::uint32_t weight = 0;
};

std::vector<Tap> nearest_taps(int source, int target) {
    std::vector<Tap> taps(static_cast<std::size_t>(target));
    for (int i = 0; i < target; ++i) {
        int pixel = static_cast<int>(std::int64_t{i} * source / target);
        taps[i] = {pixel, pixel, 0};
    }
    return taps;
}

// Each frame pixel becomes `blocks / source` whole pixels; that line is sampled
// linearly at the centre of each output pixel. Two neighbouring samples of it
// fall in the same frame pixel unless they straddle a block's edge, so only an
// output pixel over such an edge is a blend.
std::vector<Tap> sharp_taps(int source, int target) {
    int multiple = std::max(1, (target + source - 1) / source);
    int blocks = source * multiple;
    std::vector<Tap> taps(static_cast<std::size_t>(target));
    for (int i = 0; i < target; ++i) {
        double centre = (i + 0.5) * blocks / target - 0.5;
        int below = std::clamp(static_cast<int>(std::floor(centre)), 0, blocks - 1);
        int above = std::min(below + 1, blocks - 1);
        double fraction = std::clamp(centre - below, 0.0, 1.0);
        Tap tap{below / multiple, above / multiple, 0};
        if (tap.first != tap.second) tap.weight = static_cast<std::uint32_t>(std::lround(fraction * WEIGHT_ONE));
        taps[i] = tap;
    }
    return taps;
}

std::uint32_t packed(machine::Rgb c) { return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b; }

// a and b mixed channel by channel, red and blue side by side in one product, green in another.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
    constexpr std::uint32_t RED_BLUE = 0xFF00FF, GREEN = 0x00FF00;
    std::uint32_t keep = WEIGHT_ONE - weight;
    std::uint32_t red_blue = ((a & RED_BLUE) * keep + (b & RED_BLUE) * weight + 0x800080) >> 8 & RED_BLUE;
    std::uint32_t green = ((a & GREEN) * keep + (b & GREEN) * weight + 0x008000) >> 8 & GREEN;
    return red_blue | green;
}

void scale_row(const std::uint32_t* source, const std::vector<Tap>& across, std::uint32_t* out) {
    for (const Tap& tap : across) *out++ = mix(source[tap.first], source[tap.second], tap.weight);
}

void blend_rows(const std::uint32_t* first, const std::uint32_t* second, std::uint32_t weight, std::size_t width,
                std::uint32_t* out) {
    if (weight == 0) {
        std::memcpy(out, first, width * sizeof *out);
        return;
    }
    for (std::size_t x = 0; x < width; ++x) out[x] = mix(first[x], second[x], weight);
}

}  // namespace

ScaledPicture scale_frame(const Frame& frame, int width, int height, PictureFilter filter) {
    ScaledPicture picture{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    rescale_rows(frame, {0, Frame::HEIGHT}, filter, picture);
    return picture;
}

RowSpan rescale_rows(const Frame& frame, RowSpan changed, PictureFilter filter, ScaledPicture& picture) {
    if (changed.empty()) return {};
    auto taps = filter == PictureFilter::sharp ? sharp_taps : nearest_taps;
    std::vector<Tap> down = taps(Frame::HEIGHT, picture.height);
    // The taps go down the frame in order: the rows showing the change are one run.
    auto first = std::find_if(down.begin(), down.end(), [&](const Tap& t) { return t.second >= changed.first; });
    auto end = std::find_if(first, down.end(), [&](const Tap& t) { return t.first >= changed.end; });
    if (first == end) return {};

    // Each frame row those picture rows take is scaled across once; a picture
    // row is one of those rows or a blend of two.
    std::vector<Tap> across = taps(Frame::WIDTH, picture.width);
    auto width = static_cast<std::size_t>(picture.width);
    int top = first->first, bottom = std::prev(end)->second;
    std::vector<std::uint32_t> source(Frame::WIDTH), rows(static_cast<std::size_t>(bottom - top + 1) * width);
    for (int y = top; y <= bottom; ++y) {
        const machine::Rgb* row = frame.pixels.data() + y * Frame::WIDTH;
        std::transform(row, row + Frame::WIDTH, source.begin(), packed);
        scale_row(source.data(), across, &rows[(y - top) * width]);
    }
    RowSpan rewritten{static_cast<int>(first - down.begin()), static_cast<int>(end - down.begin())};
    for (int y = rewritten.first; y < rewritten.end; ++y) {
        const Tap& tap = down[y];
        blend_rows(&rows[(tap.first - top) * width], &rows[(tap.second - top) * width], tap.weight, width,
                   &picture.pixels[y * width]);
    }
    return rewritten;
}

RowSpan rows_that_differ(const Frame& before, const Frame& after) {
    auto row_differs = [&](int y) {
        auto start = before.pixels.begin() + y * Frame::WIDTH;
        return !std::equal(start, start + Frame::WIDTH, after.pixels.begin() + y * Frame::WIDTH);
    };
    int first = 0, end = Frame::HEIGHT;
    while (first < end && !row_differs(first)) ++first;
    while (end > first && !row_differs(end - 1)) --end;
    return {first, end};
}

}  // namespace frontend
