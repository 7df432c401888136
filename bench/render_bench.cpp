// How long the adapter's picture takes to render: once per displayed frame in
// the window, once per screenshot in a headless run.

#include <benchmark/benchmark.h>

#include "machine/display/cga_renderer.h"
#include "machine/pc.h"
#include "frontend/headless/headless_host.h"

namespace {

void render_mode(benchmark::State& state, std::uint8_t mode) {
    frontend::HeadlessHost host({});
    machine::VirtualPc pc(host, {});
    machine::Machine& m = pc.machine();
    m.cpu().ax = mode;
    m.interrupt(0x10);
    auto fb = m.memory().frame_buffer();
    for (std::size_t i = 0; i < fb.size(); ++i) fb[i] = static_cast<std::uint8_t>(i * 37);
    for (auto _ : state) benchmark::DoNotOptimize(machine::render_frame(m.memory(), m.cga()));
}

void BM_RenderText(benchmark::State& state) { render_mode(state, 3); }
void BM_RenderFourColours(benchmark::State& state) { render_mode(state, 4); }
void BM_RenderTwoColours(benchmark::State& state) { render_mode(state, 6); }

}  // namespace

BENCHMARK(BM_RenderText);
BENCHMARK(BM_RenderFourColours);
BENCHMARK(BM_RenderTwoColours);
