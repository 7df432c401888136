#include "frontend/picture_scaling.h"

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

// The taps of the output pixels that show source pixels [changed.first,
// changed.end): they go along the source in order, so they are one run.
Span taps_showing(const std::vector<Tap>& taps, Span changed) {
    auto first = std::find_if(taps.begin(), taps.end(), [&](const Tap& t) { return t.second >= changed.first; });
    auto end = std::find_if(first, taps.end(), [&](const Tap& t) { return t.first >= changed.end; });
    return {static_cast<int>(first - taps.begin()), static_cast<int>(end - taps.begin())};
}

// Output pixels `columns` of one row, from the source row (indexed from its pixel `offset`).
void scale_row(const std::uint32_t* source, int offset, const std::vector<Tap>& across, Span columns, std::uint32_t* out) {
    for (int x = columns.first; x < columns.end; ++x) {
        const Tap& tap = across[x];
        *out++ = mix(source[tap.first - offset], source[tap.second - offset], tap.weight);
    }
}

void blend_rows(const std::uint32_t* first, const std::uint32_t* second, std::uint32_t weight, std::size_t width,
                std::uint32_t* out) {
    if (weight == 0) {
        std::memcpy(out, first, width * sizeof *out);
        return;
    }
    for (std::size_t x = 0; x < width; ++x) out[x] = mix(first[x], second[x], weight);
}

// The first byte in [from, to) at which a and b differ; `to` when none does.
int first_difference(const unsigned char* a, const unsigned char* b, int from, int to) {
    constexpr int BLOCK = 48;
    while (from + BLOCK <= to && std::memcmp(a + from, b + from, BLOCK) == 0) from += BLOCK;
    while (from < to && a[from] == b[from]) ++from;
    return from;
}

// One past the last byte in [from, to) at which a and b differ; `from` when none does.
int last_difference(const unsigned char* a, const unsigned char* b, int from, int to) {
    constexpr int BLOCK = 48;
    while (to - BLOCK >= from && std::memcmp(a + to - BLOCK, b + to - BLOCK, BLOCK) == 0) to -= BLOCK;
    while (to > from && a[to - 1] == b[to - 1]) --to;
    return to;
}

}  // namespace

ScaledPicture scale_frame(const Frame& frame, int width, int height, PictureFilter filter) {
    ScaledPicture picture{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    rescale_area(frame, {{0, Frame::HEIGHT}, {0, Frame::WIDTH}}, filter, picture);
    return picture;
}

Area rescale_area(const Frame& frame, Area changed, PictureFilter filter, ScaledPicture& picture) {
    if (changed.empty()) return {};
    auto taps = filter == PictureFilter::sharp ? sharp_taps : nearest_taps;
    std::vector<Tap> down = taps(Frame::HEIGHT, picture.height), across = taps(Frame::WIDTH, picture.width);
    Area rewritten{taps_showing(down, changed.rows), taps_showing(across, changed.columns)};
    if (rewritten.empty()) return {};

    // Each frame row those picture rows take is scaled across once, in the
    // columns that show the change; a picture row is one of those rows or a
    // blend of two.
    int top = down[rewritten.rows.first].first, bottom = down[rewritten.rows.end - 1].second;
    int left = across[rewritten.columns.first].first, right = across[rewritten.columns.end - 1].second;
    auto width = static_cast<std::size_t>(rewritten.columns.size());
    std::vector<std::uint32_t> source(static_cast<std::size_t>(right - left + 1));
    std::vector<std::uint32_t> rows(static_cast<std::size_t>(bottom - top + 1) * width);
    for (int y = top; y <= bottom; ++y) {
        const machine::Rgb* row = frame.pixels.data() + y * Frame::WIDTH;
        std::transform(row + left, row + right + 1, source.begin(), packed);
        scale_row(source.data(), left, across, rewritten.columns, &rows[(y - top) * width]);
    }
    for (int y = rewritten.rows.first; y < rewritten.rows.end; ++y) {
        const Tap& tap = down[y];
        blend_rows(&rows[(tap.first - top) * width], &rows[(tap.second - top) * width], tap.weight, width,
                   &picture.pixels[static_cast<std::size_t>(y) * picture.width + rewritten.columns.first]);
    }
    return rewritten;
}

Area area_that_differs(const Frame& before, const Frame& after) {
    // Compared as bytes, a block at a time: DEMO changes a column of every
    // row eighteen times a second, and a whole frame is 384,000 bytes.
    static_assert(sizeof(machine::Rgb) == 3);
    constexpr int ROW_BYTES = Frame::WIDTH * 3;
    auto row_of = [](const Frame& frame, int y) {
        return reinterpret_cast<const unsigned char*>(frame.pixels.data()) + static_cast<std::ptrdiff_t>(y) * ROW_BYTES;
    };
    auto row_differs = [&](int y) { return std::memcmp(row_of(before, y), row_of(after, y), ROW_BYTES) != 0; };
    Span rows{0, Frame::HEIGHT};
    while (rows.first < rows.end && !row_differs(rows.first)) ++rows.first;
    while (rows.end > rows.first && !row_differs(rows.end - 1)) --rows.end;
    if (rows.empty()) return {};
    Span columns{Frame::WIDTH, 0};
    for (int y = rows.first; y < rows.end; ++y) {
        const unsigned char *was = row_of(before, y), *is = row_of(after, y);
        // Only the bytes left of the columns found so far, and right of them, need a look.
        int first = first_difference(was, is, 0, columns.first * 3);
        int end = last_difference(was, is, std::max(columns.end, first / 3) * 3, ROW_BYTES);
        if (first < columns.first * 3) columns.first = first / 3;
        if (end > columns.end * 3) columns.end = (end + 2) / 3;
    }
    return {rows, columns};
}

}  // namespace frontend
