// What Paint costs over the whole empty picture from its centre, through the
// program's own walk on the virtual PC's frame buffer, beside a plain
// scanline flood fill of the same 64,000 points on an array of one byte a
// point. The ratio of the two is the price of the pens, the run stack and the
// adapter's two-bank layout.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "modes/paint.h"
#include "program_on_a_pc.h"
#include "raster/pen_record.h"

namespace {

constexpr int WIDTH = 320, HEIGHT = 200;
// The empty picture, the cursor on its centre, and Paint.
void paint_from_the_centre(bench_support::ProgramOnAPc& pc) {
    pc.clear_picture();
    chroma::place_pen(pc.context(), chroma::PEN_LIVE, 160, 100);
    chroma::paint_handler(pc.context());
}

void BM_PaintTheEmptyPictureFromTheCentre(benchmark::State& state) {
    bench_support::ProgramOnAPc pc;
    for (auto _ : state) {
        paint_from_the_centre(pc);
        benchmark::DoNotOptimize(pc.first_byte());
    }
    state.SetItemsProcessed(state.iterations() * WIDTH * HEIGHT);
}

// The reference: a 4-connected scanline fill of colour 1 over colour 0, each
// row segment filled at once and the rows above and below it searched for new
// segments, with a stack of seeds reserved once.
class ScanlineFill {
public:
    ScanlineFill() { seeds_.reserve(WIDTH * HEIGHT); }

    void fill_from(int x, int y) {
        std::fill(points_.begin(), points_.end(), std::uint8_t{0});
        seeds_.clear();
        seeds_.push_back({x, y});
        while (!seeds_.empty()) {
            const Seed s = seeds_.back();
            seeds_.pop_back();
            std::uint8_t* row = &points_[static_cast<std::size_t>(s.y) * WIDTH];
            if (row[s.x] != 0) continue;
            int left = s.x, right = s.x;
            while (left > 0 && row[left - 1] == 0) --left;
            while (right < WIDTH - 1 && row[right + 1] == 0) ++right;
            std::fill(row + left, row + right + 1, std::uint8_t{1});
            if (s.y > 0) push_segments(left, right, s.y - 1);
            if (s.y < HEIGHT - 1) push_segments(left, right, s.y + 1);
        }
    }
    std::uint8_t first_point() const { return points_[0]; }

private:
    struct Seed {
        int x, y;
    };
    // One seed for every stretch of colour 0 in the row between left and right.
    void push_segments(int left, int right, int y) {
        const std::uint8_t* row = &points_[static_cast<std::size_t>(y) * WIDTH];
        bool in_stretch = false;
        for (int x = left; x <= right; ++x) {
            const bool open = row[x] == 0;
            if (open && !in_stretch) seeds_.push_back({x, y});
            in_stretch = open;
        }
    }

    std::array<std::uint8_t, WIDTH * HEIGHT> points_{};
    std::vector<Seed> seeds_;
};

void BM_ReferenceScanlineFillOfABytePerPointArray(benchmark::State& state) {
    ScanlineFill fill;
    for (auto _ : state) {
        fill.fill_from(160, 100);
        benchmark::DoNotOptimize(fill.first_point());
    }
    state.SetItemsProcessed(state.iterations() * WIDTH * HEIGHT);
}

}  // namespace

BENCHMARK(BM_PaintTheEmptyPictureFromTheCentre)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceScanlineFillOfABytePerPointArray)->Unit(benchmark::kMicrosecond);
