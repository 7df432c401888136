// How long a whole headless run takes: booting the virtual PC and running the
// stand-alone start (banner, pause, new picture) or the resident installation;
// and how fast ten virtual minutes on the edit screen go by, as a script
// drives them: the cursor moving with held keys, Paint of the whole picture
// twice, the menu and back.

#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>
#include <string>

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

// Ten virtual minutes: the banner, "+", then rounds of held keys, with Paint
// twice and a visit to the menu along the way.
std::string ten_minutes_on_the_edit_screen() {
    std::ostringstream script;
    script << "wait 4s\ntype +\nwait 100ms\n";
    const std::string confirm = "down Space\nwait 100ms\nup Space\nwait 100ms\n";
    for (int round = 0; round < 74; ++round) {
        for (const char* key : {"Right", "Down", "Left", "Up"}) script << "down " << key << "\nwait 2s\nup " << key << "\n";
        if (round == 10 || round == 40) script << "type p\nwait 100ms\n" << confirm << "type d\nwait 100ms\n";
        if (round == 25) script << "type +\nwait 2s\ntype +\nwait 500ms\n";
    }
    return script.str();
}

constexpr double VIRTUAL_SECONDS = 600.0;

void BM_TenVirtualMinutesOnTheEditScreen(benchmark::State& state) {
    frontend::Options options = frontend::parse_command_line({"--headless"});
    auto programs = frontend::programs_for(options);
    const std::string text = ten_minutes_on_the_edit_screen();
    double real_seconds = 0;
    for (auto _ : state) {
        std::istringstream in(text);
        frontend::HeadlessHost host(frontend::parse_script(in, "bench"));
        frontend::Session session(host, options, programs);
        host.attach(session);
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(session.run());
        real_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["virtual_seconds_per_real_second"] =
        benchmark::Counter(VIRTUAL_SECONDS * static_cast<double>(state.iterations()) / real_seconds);
}

void BM_StandAloneStart(benchmark::State& state) { run_with_tail(state, ""); }
void BM_ResidentInstallation(benchmark::State& state) { run_with_tail(state, "/b"); }

}  // namespace

BENCHMARK(BM_StandAloneStart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResidentInstallation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenVirtualMinutesOnTheEditScreen)->Unit(benchmark::kMillisecond);
