// How long the window takes to scale the adapter's frame to the picture's
// size, once for every frame it shows: at the default window, full screen on
// a 1920 x 1080 desktop, and at the largest scale.

#include <benchmark/benchmark.h>

#include "frontend/picture_scaling.h"
#include "machine/display/cga_renderer.h"

namespace {

machine::Frame busy_frame() {
    machine::Frame frame;
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) frame.pixels[i] = machine::CGA_COLOURS[(i * 7 + i / 640) % 16];
    return frame;
}

void BM_ScaleFrame(benchmark::State& state, frontend::PictureFilter filter) {
    machine::Frame frame = busy_frame();
    int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    for (auto _ : state) benchmark::DoNotOptimize(frontend::scale_frame(frame, width, height, filter));
}

void picture_sizes(benchmark::internal::Benchmark* b) {
    b->Args({1280, 960})->Args({1440, 1080})->Args({2560, 1920});
}

}  // namespace

BENCHMARK_CAPTURE(BM_ScaleFrame, sharp, frontend::PictureFilter::sharp)->Apply(picture_sizes);
BENCHMARK_CAPTURE(BM_ScaleFrame, nearest, frontend::PictureFilter::nearest)->Apply(picture_sizes);
