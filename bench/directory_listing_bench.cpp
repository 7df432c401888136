// How long a listing of a large folder takes, in host CPU time, beside
// `ls -l` of the same folder: the virtual DOS's search through every file
// (what DIR at the prompt asks of it), the searches of the program's own
// directory list (the first 40 names of a type), and DIR typed at the prompt
// of a headless run, printing every name. Each folder holds 1,000, 4,000 or
// 5,000 picture files with DOS names.
//
// The time is the process's CPU time (for `ls -l`, its child's), not the
// wall clock: a loaded machine does not make a listing look slower.

#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "frontend/headless/headless_host.h"
#include "frontend/options.h"
#include "frontend/programs.h"
#include "frontend/session.h"
#include "machine/pc.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr machine::FarAddr PATTERN_BLOCK{0x2000, 0x0000};
constexpr machine::FarAddr FOUND_ENTRY{0x2000, 0x0080};
constexpr std::size_t PROGRAM_LIST_NAMES = 40;  // the most names the program's list shows

double cpu_seconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double children_cpu_seconds() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A folder of `count` picture files, P0000000.BSV on, removed with the fixture.
class LargeFolder : public benchmark::Fixture {
public:
    void SetUp(benchmark::State& state) override {
        folder = fs::temp_directory_path() / ("chroma-listing-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (std::int64_t i = 0; i < state.range(0); ++i) {
            std::string digits = std::to_string(i);
            std::ofstream(folder / ("P" + std::string(7 - digits.size(), '0') + digits + ".BSV")) << "picture";
        }
    }
    void TearDown(benchmark::State&) override { fs::remove_all(folder); }

    // The virtual DOS's search for `pattern` (11 characters), as a program
    // asks it through INT 21h: the found names, at most `most`.
    static std::size_t search(machine::VirtualPc& pc, const char* pattern, std::size_t most) {
        machine::Machine& m = pc.machine();
        m.memory().fill(PATTERN_BLOCK.linear(), 37, 0);
        for (std::uint32_t i = 0; i < 11; ++i) m.memory().write8(PATTERN_BLOCK.linear() + 1 + i, static_cast<std::uint8_t>(pattern[i]));
        std::size_t found = 0;
        for (std::uint8_t function = 0x11; found < most; function = 0x12) {
            m.cpu().ds = PATTERN_BLOCK.segment;
            m.cpu().dx = PATTERN_BLOCK.offset;
            m.cpu().set_ah(function);
            m.interrupt(0x21);
            if (m.cpu().al() != 0) break;
            ++found;
        }
        return found;
    }
    void search_benchmark(benchmark::State& state, const char* pattern, std::size_t most) {
        frontend::HeadlessHost host({});
        machine::DosConfig config;
        config.drives[0] = folder;
        machine::VirtualPc pc(host, config);
        pc.machine().cpu().ds = FOUND_ENTRY.segment;
        pc.machine().cpu().dx = FOUND_ENTRY.offset;
        pc.machine().cpu().set_ah(0x1A);
        pc.machine().interrupt(0x21);
        for (auto _ : state) {
            const double start = cpu_seconds();
            benchmark::DoNotOptimize(search(pc, pattern, most));
            state.SetIterationTime(cpu_seconds() - start);
        }
    }

    fs::path folder;
};

BENCHMARK_DEFINE_F(LargeFolder, BM_DosSearchOfEveryFile)(benchmark::State& state) {
    search_benchmark(state, "???????????", static_cast<std::size_t>(-1));
}

BENCHMARK_DEFINE_F(LargeFolder, BM_ProgramsDirectoryList)(benchmark::State& state) {
    search_benchmark(state, "????????BSV", PROGRAM_LIST_NAMES);
}

// The prompt of a resident run: DIR typed, its names printed one a line, the
// count; the run ends at the next prompt. The whole run, the boot and the
// resident installation included.
BENCHMARK_DEFINE_F(LargeFolder, BM_DirAtThePrompt)(benchmark::State& state) {
    frontend::Options options = frontend::parse_command_line({"--headless", "--drive", "A=" + folder.string(), "/b"});
    auto programs = frontend::programs_for(options);
    for (auto _ : state) {
        std::istringstream in("wait 1s\ntype dir\nkey Enter\n");
        frontend::HeadlessHost host(frontend::parse_script(in, "bench"));
        frontend::Session session(host, options, programs);
        host.attach(session);
        const double start = cpu_seconds();
        benchmark::DoNotOptimize(session.run());
        state.SetIterationTime(cpu_seconds() - start);
    }
}

// `ls -l` of the same folder, its output thrown away; the CPU time of the child.
BENCHMARK_DEFINE_F(LargeFolder, BM_LsLong)(benchmark::State& state) {
    const std::string path = folder.string();
    char ls[] = "ls", long_form[] = "-l";
    char* arguments[] = {ls, long_form, const_cast<char*>(path.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        const double start = children_cpu_seconds();
        pid_t child = 0;
        if (posix_spawnp(&child, "ls", &actions, nullptr, arguments, environ) != 0) {
            state.SkipWithError("ls could not be run");
            break;
        }
        ::waitpid(child, nullptr, 0);
        state.SetIterationTime(children_cpu_seconds() - start);
    }
    posix_spawn_file_actions_destroy(&actions);
}

}  // namespace

BENCHMARK_REGISTER_F(LargeFolder, BM_DosSearchOfEveryFile)->Arg(1000)->Arg(4000)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_REGISTER_F(LargeFolder, BM_ProgramsDirectoryList)->Arg(1000)->Arg(4000)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_REGISTER_F(LargeFolder, BM_LsLong)->Arg(1000)->Arg(4000)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_REGISTER_F(LargeFolder, BM_DirAtThePrompt)->Arg(1000)->Arg(4000)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);
