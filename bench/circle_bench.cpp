// What a circle of radius 150 costs at width Large, through the program's own
// rotation walk, its joining lines and its brush on the virtual PC's frame
// buffer, beside a plain midpoint walk of the same ellipse (the picture's
// points are 4/3 as wide as high) stamping the same 5 x 5 brush on an array
// of one byte a point. The circle is the one about (160, 20) through
// (160, 170), most of its top beyond the picture.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "program_on_a_pc.h"
#include "raster/brush.h"
#include "raster/figures.h"
#include "raster/pen_record.h"

namespace {

constexpr int WIDTH = 320, HEIGHT = 200;
constexpr int CENTRE_X = 160, CENTRE_Y = 20, RADIUS = 150;

void draw_the_circle(bench_support::ProgramOnAPc& pc) {
    chroma::Context& ctx = pc.context();
    pc.clear_picture();
    ctx.state.width = chroma::WIDTH_LARGE;
    chroma::set_drawing_bounds(ctx);
    chroma::place_pen(ctx, chroma::PEN_PREVIOUS, CENTRE_X, CENTRE_Y);
    chroma::place_pen(ctx, chroma::PEN_NEWEST, CENTRE_X, CENTRE_Y + RADIUS);
    chroma::draw_circle(ctx);
}

void BM_CircleOfRadius150AtWidthLarge(benchmark::State& state) {
    bench_support::ProgramOnAPc pc;
    for (auto _ : state) {
        draw_the_circle(pc);
        benchmark::DoNotOptimize(pc.first_byte());
    }
}

// The reference: the midpoint walk of the ellipse with half-axes 4/3 r and r,
// each of its points stamped with a 5 x 5 square kept two points inside the
// picture's edges, as the Large brush is.
class MidpointEllipse {
public:
    void draw(int cx, int cy, int rx, int ry) {
        std::fill(points_.begin(), points_.end(), std::uint8_t{0});
        const long long rx2 = 1LL * rx * rx, ry2 = 1LL * ry * ry;
        long long x = 0, y = ry;
        long long dx = 0, dy = 2 * rx2 * y;
        long long d = ry2 - rx2 * ry + rx2 / 4;
        while (dx < dy) {
            stamp_four(cx, cy, x, y);
            ++x;
            dx += 2 * ry2;
            if (d < 0) {
                d += ry2 + dx;
            } else {
                --y;
                dy -= 2 * rx2;
                d += ry2 + dx - dy;
            }
        }
        d = ry2 * (2 * x + 1) * (2 * x + 1) / 4 + rx2 * (y - 1) * (y - 1) - rx2 * ry2;
        while (y >= 0) {
            stamp_four(cx, cy, x, y);
            --y;
            dy -= 2 * rx2;
            if (d > 0) {
                d += rx2 - dy;
            } else {
                ++x;
                dx += 2 * ry2;
                d += rx2 - dy + dx;
            }
        }
    }
    std::uint8_t first_point() const { return points_[0]; }

private:
    static constexpr int BRUSH_REACH = 2;

    void stamp_four(int cx, int cy, long long x, long long y) {
        stamp(cx + static_cast<int>(x), cy + static_cast<int>(y));
        stamp(cx - static_cast<int>(x), cy + static_cast<int>(y));
        stamp(cx + static_cast<int>(x), cy - static_cast<int>(y));
        stamp(cx - static_cast<int>(x), cy - static_cast<int>(y));
    }
    // Points beyond the picture are left out; the square is held inside it.
    void stamp(int x, int y) {
        if (x < 0 || x >= WIDTH || y < 0 || y >= HEIGHT) return;
        x = std::clamp(x, BRUSH_REACH, WIDTH - 1 - BRUSH_REACH);
        y = std::clamp(y, BRUSH_REACH, HEIGHT - 1 - BRUSH_REACH);
        for (int row = y - BRUSH_REACH; row <= y + BRUSH_REACH; ++row)
            std::fill_n(&points_[static_cast<std::size_t>(row) * WIDTH + x - BRUSH_REACH], 2 * BRUSH_REACH + 1,
                        std::uint8_t{1});
    }

    std::array<std::uint8_t, WIDTH * HEIGHT> points_{};
};

void BM_ReferenceMidpointEllipseWithTheSameBrush(benchmark::State& state) {
    MidpointEllipse ellipse;
    for (auto _ : state) {
        ellipse.draw(CENTRE_X, CENTRE_Y, RADIUS * 4 / 3, RADIUS);
        benchmark::DoNotOptimize(ellipse.first_point());
    }
}

}  // namespace

BENCHMARK(BM_CircleOfRadius150AtWidthLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceMidpointEllipseWithTheSameBrush)->Unit(benchmark::kMicrosecond);
