/*
 * Runs tiny stand-alone programs on the emulated PC without a window, feeds them keys from
 * scripts, and checks how the run ends and what it leaves behind. The programs report through text
 * memory, which the tests read as raw bytes. Some tests build the host and session themselves
 * through run_script, to see the outcome and the bells; others go through run_headless, to see the
 * exit status, the messages and the snapshot files. The last test starts the built binary, for the
 * statuses a shell gets.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "control/continuation.h"
#include "frontend/headless/headless_host.h"
#include "frontend/headless/headless_run.h"
#include "frontend/session.h"
#include "machine/bios/bios_data.h"
#include "platform/bios_keyboard.h"
#include "platform/bios_video.h"
#include "platform/cpu.h"
#include "platform/dos.h"
#include "platform/memory.h"

namespace {

using frontend::RunOutcome;
// Text memory holds two bytes a cell, the character and then its attribute, so the character of
// cell n is at offset 2n.
constexpr platform::FarPtr SCREEN{0xB800, 0};

// Reads 16 bits of the count, which is ample for runs of a few seconds.
std::uint16_t timer_ticks(platform::Pc& pc) {
    return platform::memory::read16(pc, {machine::BIOS_DATA_SEGMENT, machine::bios_data::TIMER_COUNT});
}

// Writes each key it reads to the text page, with the timer count when it came; 'q' ends it.
void echo_keys(platform::Pc& pc) {
    // DS is read on entry, before any other call, and kept for terminate.
    std::uint16_t psp = platform::cpu::registers(pc).ds;
    for (std::uint16_t i = 0;; ++i) {
        auto key = platform::bios_keyboard::read_key(pc);
        platform::memory::write8(pc, {SCREEN.segment, static_cast<std::uint16_t>(2 * i)}, key.character);
        // The times start at 0x1000, past the 4000 bytes of an 80 by 25 page, so they don't
        // overwrite characters. The third key, i = 2, has its character at offset 4 and its time
        // at 0x1004.
        platform::memory::write16(pc, {SCREEN.segment, static_cast<std::uint16_t>(0x1000 + 2 * i)}, timer_ticks(pc));
        if (key.character == 'q') platform::dos::terminate(pc, psp);
    }
}

// Never waits for a key: counts its 50 ms passes.
void busy(platform::Pc& pc) {
    // Counting from 1 and writing after the pause makes the word on the screen the number of
    // pauses completed.
    for (std::uint16_t passes = 1;; ++passes) {
        platform::cpu::pause(pc, std::chrono::milliseconds(50));
        platform::memory::write16(pc, SCREEN, passes);
    }
}

// Character 7 is the bell. The key wait at the end gives the host a point at which to end the run.
void rings_twice(platform::Pc& pc) {
    platform::bios_video::teletype(pc, 7);
    platform::bios_video::teletype(pc, 7);
    platform::bios_keyboard::read_key(pc);
}

// Each leaves an 'x' on the screen, then fails in its own way.
void throws_an_error(platform::Pc& pc) {
    platform::memory::write8(pc, SCREEN, 'x');
    throw std::runtime_error("the program broke");
}
void jumps_outside_the_trampoline(platform::Pc& pc) {
    platform::memory::write8(pc, SCREEN, 'x');
    // The routine is entered directly, with no trampoline around it to take the jump, so the jump
    // travels up to the code that runs the program.
    chroma::jump_to(chroma::Continuation::redraw_menu);
}
void throws_something_else(platform::Pc& pc) {
    platform::memory::write8(pc, SCREEN, 'x');
    // An int is not a std::exception, so a handler for that type does not see it and there is no
    // message to report.
    throw 7;
}

// Builds the smallest program these tests need, with one routine at offset 0. The load size is
// 0x20 paragraphs, or 512 bytes; the stack's top, 0x10 paragraphs plus 0x100 bytes, comes to 512
// as well.
platform::ProgramDefinition program(platform::ProgramRoutine entry) {
    platform::ProgramDefinition p;
    p.name = frontend::PROGRAM_NAME;
    p.load_paragraphs = 0x20;
    p.stack_segment = 0x10;
    p.stack_pointer = 0x100;
    p.routines = {{0, "entry", entry}};
    return p;
}

// Holds copies, so it can be read after the session and the host are gone.
struct RunResult {
    RunOutcome outcome;
    std::vector<std::uint8_t> screen;
    std::uint64_t bells = 0;
};

RunResult run_script(platform::ProgramRoutine entry, const std::string& script_text) {
    std::istringstream in(script_text);
    frontend::Options options = frontend::parse_command_line({"--headless"});
    frontend::HeadlessHost host(frontend::parse_script(in, "test"));
    frontend::Session session(host, options, {program(entry)});
    // The session needs the host when it is built, so the host can learn of the session only
    // afterwards; this has to come before run().
    host.attach(session);
    RunResult r;
    r.outcome = session.run();
    auto fb = session.machine().memory().frame_buffer();
    r.screen.assign(fb.begin(), fb.end());
    r.bells = host.bells();
    return r;
}

// Low byte first, as the PC stores words. The offset is not checked: offset + 1 must lie within
// the screen bytes.
std::uint16_t word_at(const RunResult& r, std::size_t offset) { return r.screen[offset] | (r.screen[offset + 1] << 8); }

// The process number keeps test processes running side by side apart. Within one process the same
// name gives the same path, so a test that expects a file to be absent removes it first.
std::filesystem::path scratch(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("chroma-frontend-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir / name;
}

// A file that can't be opened gives an empty vector, so callers check the size before they index.
std::vector<std::uint8_t> file_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(HeadlessRun, EndsWhenTheScriptIsUsedUpAndTheProgramWaitsForAKey) {
    RunResult r = run_script(echo_keys, "type ab\nwait 2s\nkey c\n");
    EXPECT_EQ(r.outcome.kind, RunOutcome::Kind::host_ended);
    EXPECT_EQ(r.screen[0], 'a');
    EXPECT_EQ(r.screen[2], 'b');
    EXPECT_EQ(r.screen[4], 'c');
    EXPECT_EQ(word_at(r, 0x1000), 0);
    // 2 s of virtual time is 36.4 ticks of the 18.2 Hz timer.
    EXPECT_EQ(word_at(r, 0x1004), 36);
}

TEST(HeadlessRun, AProgramThatEndsEndsTheRun) {
    RunResult r = run_script(echo_keys, "type xq\nwait 5s\n");
    EXPECT_EQ(r.outcome.kind, RunOutcome::Kind::program_ended);
    EXPECT_EQ(r.screen[2], 'q');
}

TEST(HeadlessRun, WithoutAScriptAKeyWaitEndsTheRunAtOnce) {
    RunResult r = run_script(echo_keys, "");
    EXPECT_EQ(r.outcome.kind, RunOutcome::Kind::host_ended);
    EXPECT_EQ(r.screen[0], 0x20);  // the text page as the BIOS cleared it
}

TEST(HeadlessRun, ABusyProgramRunsOneVirtualSecondPastTheScript) {
    RunResult r = run_script(busy, "wait 2s\n");
    EXPECT_EQ(r.outcome.kind, RunOutcome::Kind::host_ended);
    // The script's 2 s and the extra second make 3 s, or 60 passes of 50 ms; with no script the
    // one second gives 20. The margin of 1 allows for a pass that falls on the boundary.
    EXPECT_NEAR(word_at(r, 0), 60, 1);
    RunResult idle = run_script(busy, "");
    EXPECT_NEAR(word_at(idle, 0), 20, 1);
}

TEST(HeadlessRun, ATrailingWaitKeepsAWaitingProgramRunning) {
    RunResult r = run_script(echo_keys, "key a\nwait 3s\n");
    EXPECT_EQ(r.outcome.kind, RunOutcome::Kind::host_ended);
    EXPECT_EQ(r.screen[0], 'a');
}

TEST(HeadlessRun, SnapshotsAreTakenInOrderOnceTheMachineSettles) {
    auto mid = scratch("mid.bin"), text = scratch("mid.txt");
    RunResult r = run_script(echo_keys, "type a\ndump-vram " + mid.string() + "\ndump-text " + text.string() + "\ntype b\n");
    auto bytes = file_bytes(mid);
    ASSERT_EQ(bytes.size(), 16384u);
    EXPECT_EQ(bytes[0], 'a');
    // The second cell is still blank, so the snapshot came after the a was handled and before the
    // b.
    EXPECT_EQ(bytes[2], 0x20);
    EXPECT_EQ(r.screen[2], 'b');
    std::ifstream in(text);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "a" + std::string(79, ' '));
}

TEST(HeadlessRun, BellsAreCounted) {
    EXPECT_EQ(run_script(rings_twice, "").bells, 2u);
}

TEST(HeadlessRun, ABadScriptIsRefusedBeforeTheRun) {
    auto script = scratch("bad.script"), vram = scratch("never.bin");
    std::ofstream(script) << "key a\nwait forever\n";
    // A file left by an earlier run would make the check for its absence fail.
    std::filesystem::remove(vram);
    frontend::Options options =
        frontend::parse_command_line({"--headless", "--script", script.string(), "--dump-vram", vram.string()});
    EXPECT_EQ(frontend::run_headless(options, {program(echo_keys)}), 2);
    EXPECT_FALSE(std::filesystem::exists(vram));
}

TEST(HeadlessRun, ADeleteOfAFileDriveADoesNotHaveEndsTheRunAtItsLineWithStatus1AndTheSnapshotsAreWritten) {
    auto folder = scratch("no-file");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    auto script = folder / "gone.script", vram = folder / "end.bin";
    std::ofstream(script) << "type ab\nwait 1s\ndelete NONE.BSV\ntype q\n";
    frontend::Options options = frontend::parse_command_line(
        {"--headless", "--drive", "A=" + folder.string(), "--script", script.string(), "--dump-vram", vram.string()});
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(frontend::run_headless(options, {program(echo_keys)}), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "chromatoscribe: " + script.string() + ":3: drive A has no file NONE.BSV to delete\n");
    const auto bytes = file_bytes(vram);
    ASSERT_EQ(bytes.size(), 16384u);
    EXPECT_EQ(bytes[0], 'a');
    EXPECT_EQ(bytes[2], 'b') << "the keys before the line reached the program";
    EXPECT_NE(bytes[4], 'q') << "the run ended at the line";
}

TEST(HeadlessRun, SetupLinesThatAnOptionAlsoGivesAreRefusedBeforeTheRun) {
    auto script = scratch("memory.script"), vram = scratch("never-set-up.bin");
    std::ofstream(script) << "memory 256\nwait 1s\n";
    std::filesystem::remove(vram);
    frontend::Options options = frontend::parse_command_line(
        {"--headless", "--memory", "512", "--script", script.string(), "--dump-vram", vram.string()});
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(frontend::run_headless(options, {program(echo_keys)}), 2);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "chromatoscribe: " + script.string() + ": the script sets the memory itself; leave the option out\n");
    EXPECT_FALSE(std::filesystem::exists(vram));
}

TEST(HeadlessRun, FinalSnapshotsFromTheCommandLine) {
    auto vram = scratch("final.bin"), png = scratch("final.png");
    frontend::Options options =
        frontend::parse_command_line({"--headless", "--dump-vram", vram.string(), "--screenshot", png.string()});
    EXPECT_EQ(frontend::run_headless(options, {program(echo_keys)}), 0);
    EXPECT_EQ(file_bytes(vram).size(), 16384u);
    auto png_bytes = file_bytes(png);
    ASSERT_GT(png_bytes.size(), 8u);
    // A PNG file begins with a signature whose second to fourth bytes spell PNG.
    EXPECT_EQ(png_bytes[1], 'P');
}

TEST(HeadlessRun, AFaultOfTheProgramIsReportedInOneLineWithStatus70AndTheSnapshotsAreWritten) {
    struct Case {
        platform::ProgramRoutine entry;
        const char* report;
    } cases[] = {
        {throws_an_error, "chromatoscribe: the program broke\n"},
        {jumps_outside_the_trampoline, "chromatoscribe: a jump to redraw_menu reached the top of the run\n"},
        {throws_something_else, "chromatoscribe: an unknown exception reached the top of the run\n"},
    };
    for (const Case& c : cases) {
        auto vram = scratch("fault.bin");
        // The cases share one file name, so without this a snapshot from the case before could
        // pass for this one's.
        std::filesystem::remove(vram);
        frontend::Options options = frontend::parse_command_line({"--headless", "--dump-vram", vram.string()});
        ::testing::internal::CaptureStderr();
        int status = frontend::run_headless(options, {program(c.entry)});
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.report);
        EXPECT_EQ(status, 70) << c.report;
        auto bytes = file_bytes(vram);
        ASSERT_EQ(bytes.size(), 16384u) << c.report;
        EXPECT_EQ(bytes[0], 'x') << c.report;
    }
}

TEST(CommandLine, UnknownOptionsAndHelp) {
    std::string binary = CHROMATOSCRIBE_BINARY;
    auto status = [&](const std::string& args) {
        // std::system returns a wait status, not the exit code. A process that did not exit
        // normally gives -1, which matches none of the expected values.
        int s = std::system((binary + " " + args + " >/dev/null 2>&1").c_str());
        return WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    };
    EXPECT_EQ(status("--frobnicate"), 2);
    EXPECT_EQ(status("--headless --script"), 2);
    EXPECT_EQ(status("--headless --disk-space A=lots"), 2);
    EXPECT_EQ(status("--help"), 0);
}
