// How long a whole headless run takes: booting the virtual PC and running the
// stand-alone start (banner, pause, new picture) or the resident installation.

#include <benchmark/benchmark.h>

#include "frontend/headless/headless_host.h"
#include "frontend/options.h"
#include "frontend/programs.h"
#include "frontend/session.h"

namespace {

void run_with_tail(benchmark::State& state, const char* tail) {
    frontend::Options options = frontend::parse_command_line({"--headless", tail});
    auto programs = frontend::programs_for(options);
    for (auto _ : state) {
        frontend::HeadlessHost host({});
        frontend::Session session(host, options, programs);
        host.attach(session);
        benchmark::DoNotOptimize(session.run());
    }
}

void BM_StandAloneStart(benchmark::State& state) { run_with_tail(state, ""); }
void BM_ResidentInstallation(benchmark::State& state) { run_with_tail(state, "/b"); }

}  // namespace

BENCHMARK(BM_StandAloneStart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResidentInstallation)->Unit(benchmark::kMillisecond);
