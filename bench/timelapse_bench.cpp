// How long --timelapse takes to make the animation of a ten-minute drawing
// session: the headless run, with the time-lapse looking at every rest of
// the machine, taking its frames and writing the file at the end; beside the
// same run without a time-lapse, for the ratio.
// The drawing: a line, a box or a circle in one of the three colours every
// eight virtual seconds, the cursor moved between them with held keys.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/headless/headless_run.h"
#include "frontend/options.h"
#include "frontend/programs.h"

namespace {

namespace fs = std::filesystem;

constexpr double VIRTUAL_MINUTES = 10.0;

// Ten virtual minutes: the banner, "+", then 74 figures. The cursor goes
// right and down, left and down, left and up, right and up, so that it comes
// back where it started every four figures.
std::string ten_minutes_of_drawing() {
    std::ostringstream script;
    script << "wait 4s\ntype +\nwait 100ms\n";
    const std::string confirm = "down Space\nwait 100ms\nup Space\nwait 100ms\n";
    const char* figures[] = {"l", "b", "c"};
    const char* moves[4][2] = {{"Right", "Down"}, {"Left", "Down"}, {"Left", "Up"}, {"Right", "Up"}};
    for (int figure = 0; figure < 74; ++figure) {
        script << "key F" << 2 + figure % 3 << "\ntype " << figures[figure % 3] << "\nwait 100ms\n" << confirm;
        const auto& [across, down] = moves[figure % 4];
        script << "down " << across << "\nwait 400ms\nup " << across << "\ndown " << down << "\nwait 400ms\nup " << down
               << "\n" << confirm << "wait 6800ms\n";
    }
    return script.str();
}

// The session's script and the animation, in a folder of their own.
struct BenchFolder {
    fs::path path = fs::temp_directory_path() / ("chroma-timelapse-bench-" + std::to_string(::getpid()));
    BenchFolder() {
        fs::create_directories(path);
        std::ofstream(path / "drawing.script") << ten_minutes_of_drawing();
    }
    ~BenchFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

// The headless runner on the session, as `chromatoscribe --headless --script
// drawing.script` and, unless they are none, the time-lapse's arguments.
void BM_TenMinutesOfDrawing(benchmark::State& state, std::vector<std::string> timelapse_arguments) {
    const BenchFolder folder;
    std::vector<std::string> arguments{"--headless", "--script", (folder.path / "drawing.script").string()};
    if (!timelapse_arguments.empty()) {
        arguments.push_back("--timelapse");
        arguments.push_back((folder.path / "drawing").string() + timelapse_arguments.front());
        arguments.insert(arguments.end(), timelapse_arguments.begin() + 1, timelapse_arguments.end());
    }
    const frontend::Options options = frontend::parse_command_line(arguments);
    const auto programs = frontend::programs_for(options);
    double real_seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (frontend::run_headless(options, programs) != 0) state.SkipWithError("the run failed");
        real_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["real_ms_per_virtual_minute"] =
        benchmark::Counter(1000 * real_seconds / (VIRTUAL_MINUTES * static_cast<double>(state.iterations())));
    if (options.timelapse) state.counters["file_bytes"] = static_cast<double>(fs::file_size(*options.timelapse));
}

}  // namespace

// The reference: the run alone. Then the time-lapse's defaults, as a GIF and
// an animated PNG, its largest scale, and the exact frame.
BENCHMARK_CAPTURE(BM_TenMinutesOfDrawing, without_timelapse, {})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TenMinutesOfDrawing, gif, {".gif"})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TenMinutesOfDrawing, png, {".png"})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TenMinutesOfDrawing, gif_scale_8, {".gif", "--timelapse-scale", "8"})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TenMinutesOfDrawing, png_scale_8, {".png", "--timelapse-scale", "8"})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TenMinutesOfDrawing, gif_exact, {".gif", "--timelapse-scale", "exact"})->Unit(benchmark::kMillisecond);
