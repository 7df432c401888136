// A session recorded, replayed: a run driven by a script is recorded on the
// virtual clock, the recording replayed headless with no options but the
// drive's folder, and the two runs' frame buffers, text pages and files
// compared byte for byte.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/game_port_calibration.h"
#include "frontend/headless/headless_host.h"
#include "frontend/programs.h"
#include "frontend/session.h"
#include "machine/display/snapshots.h"
#include "support/scripted_program.h"
#include "support/test_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::from_the_menu;
using testing_support::io_with_new_name;

struct Outcome {
    std::vector<std::uint8_t> frame_buffer;
    std::string text_page;
    testing_support::FolderFiles files;
    std::string recording;  // the run's own, to its end
};

// Runs `script` with drive A `drive_a` and `arguments` besides --headless and
// --drive; its recording goes into `recording` (uploads' files beside it).
Outcome run(const fs::path& drive_a, frontend::Script script, const fs::path& recording,
            const std::vector<std::string>& arguments = {}) {
    std::vector<std::string> command_line{"--headless", "--drive", "A=" + drive_a.string()};
    command_line.insert(command_line.end(), arguments.begin(), arguments.end());
    const frontend::Options options = frontend::with_script_setup(frontend::parse_command_line(command_line), script.setup);
    frontend::HeadlessHost host(std::move(script));
    frontend::Session session(host, options, frontend::programs_for(options));
    host.attach(session);
    frontend::SessionRecorder& recorder = session.record_from_boot();
    session.run();
    Outcome out;
    const auto frame = session.machine().memory().frame_buffer();
    out.frame_buffer.assign(frame.begin(), frame.end());
    out.text_page = machine::text_page_utf8(session.machine().memory());
    recorder.write(recording, session.machine().now());
    std::ifstream written(recording, std::ios::binary);
    out.recording.assign(std::istreambuf_iterator<char>(written), {});
    out.files = testing_support::files_in(drive_a);
    return out;
}

frontend::Script script_from(const std::string& text, const fs::path& folder) {
    std::istringstream in(text);
    return frontend::parse_script(in, "test", folder);
}

const std::string HOT_KEY = "down Ctrl\ndown Alt\ndown KpPlus\nwait 100ms\nup KpPlus\nup Alt\nup Ctrl\nwait 300ms\n";

std::string pad_at(int column, int row) {
    return "pad " + std::to_string(frontend::pad_x_count(column)) + " " + std::to_string(frontend::pad_y_count(row)) + "\n";
}

std::string click() { return "button down\nwait 100ms\nbutton up\nwait 200ms\n"; }

struct ReplayCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string script;
};

class RecordedSession : public ::testing::TestWithParam<ReplayCase> {};

TEST_P(RecordedSession, ReplaysWithNoOptionsToTheSameFrameBufferTextPageAndFiles) {
    testing_support::TestFolder folder;
    const fs::path recorded = folder.path() / "recorded", replayed = folder.path() / "replayed",
                   scripts = folder.path() / "scripts", recordings = folder.path() / "recordings";
    for (const fs::path& f : {recorded, replayed, scripts, recordings}) fs::create_directory(f);
    std::ofstream(scripts / "given.bin", std::ios::binary) << std::string("\x01\x02given\n", 8);
    const Outcome first = run(recorded, script_from(GetParam().script, scripts), recordings / "first.script",
                              GetParam().arguments);
    const Outcome again = run(replayed, frontend::load_script(recordings / "first.script"), recordings / "again.script");
    EXPECT_EQ(again.frame_buffer, first.frame_buffer);
    EXPECT_EQ(again.text_page, first.text_page);
    EXPECT_EQ(again.files, first.files);
    // A replay's recording is the recording itself, its uploads' files named
    // after it, but for the last wait: a replay's run may go on for a second
    // after it, as every script's run does while the program keeps busy.
    auto but_the_last_wait = [](const std::string& recording) {
        return recording.substr(0, recording.rfind("wait "));
    };
    EXPECT_EQ(but_the_last_wait(again.recording),
              but_the_last_wait(std::regex_replace(first.recording, std::regex("first-"), "again-")));
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, RecordedSession,
    ::testing::Values(
        // The edit screen: Line by the pad's two clicks, the puck lifted, keys moving the cursor, Box by keys.
        ReplayCase{"EditScreenWithKeysAndThePad", {"--device", "pad"},
                   "pad off\n" + from_the_menu("type +\nwait 300ms\ntype l\nwait 200ms\n" + pad_at(100, 50) +
                                               "wait 60ms\n" + pad_at(101, 51) + pad_at(102, 52) + "wait 40ms\n" + click() +
                                               pad_at(150, 70) + "wait 100ms\n" + click() + "pad off\nwait 200ms\n" +
                                               "type b\nwait 200ms\nkey Right\nwait 200ms\ndown Space\nwait 200ms\n"
                                               "up Space\nwait 200ms\ndown Down\nwait 800ms\nup Down\nwait 200ms\n"
                                               "down Space\nwait 200ms\nup Space\nwait 500ms\n")},
        // The menu: width, speed, colour and palette, then the pattern editor.
        ReplayCase{"TheMenu", {}, from_the_menu("type w\nwait 200ms\ntype 3\nwait 200ms\nkey F3\nwait 200ms\n"
                                                "type !\nwait 200ms\ntype i\nwait 200ms\ntype p\nwait 200ms\n"
                                                "type e\nwait 300ms\n")},
        // A picture drawn and saved: the file is the same, byte for byte.
        ReplayCase{"ASavedFile", {"--memory", "512"},
                   from_the_menu("type +\nwait 300ms\nkey Right\nwait 200ms\ndown Space\nwait 200ms\nup Space\n"
                                 "wait 200ms\ntype +\nwait 300ms\n" + io_with_new_name("type s", "pic"))},
        // Resident: the prompt, the hot key over it, the menu and the edit screen, back to the prompt.
        ReplayCase{"TheResidentPromptAndTheHotKey", {" /b"},
                   "wait 200ms\ntype DIR\nkey Enter\nwait 300ms\n" + HOT_KEY + "type +\nwait 300ms\n"
                   "key Right\nwait 200ms\nkey Esc\nwait 500ms\n"},
        // Files put on drive A and taken away by the script are put there and taken away again.
        ReplayCase{"UploadsAndDeletes", {}, "wait 100ms\nupload PIC.BSV given.bin\nupload OLD.BSV given.bin\n"
                                            "wait 1s\ndelete OLD.BSV\nwait 3s\n"}),
    [](const ::testing::TestParamInfo<ReplayCase>& c) { return std::string(c.param.name); });

}  // namespace

namespace {

using machine::ticks_from_milliseconds;

frontend::Options headless_options() { return frontend::parse_command_line({"--headless"}); }

TEST(SessionRecorder, WaitsAreWrittenToTheTickAsTheScriptReadsThem) {
    std::vector<machine::Ticks> lengths;
    for (machine::Ticks t = 1; t < 3000; ++t) lengths.push_back(t);
    for (machine::Ticks t : {ticks_from_milliseconds(50), ticks_from_milliseconds(1000) + 1, machine::Ticks{123'456'789}})
        lengths.push_back(t);
    for (machine::Ticks t : lengths) {
        const frontend::Script s = script_from(frontend::SessionRecorder::wait_lines(t) + "key a\n", ".");
        ASSERT_EQ(s.events.front().at, t) << frontend::SessionRecorder::wait_lines(t);
    }
    EXPECT_EQ(frontend::SessionRecorder::wait_lines(ticks_from_milliseconds(50)), "wait 50ms\n");
    EXPECT_EQ(frontend::SessionRecorder::wait_lines(ticks_from_milliseconds(3000)), "wait 3s\n");
}

TEST(SessionRecorder, APadPositionNoReadingSawIsLeftOutAndAPressWithItsReleaseIsOneKey) {
    machine::GamePort port;
    frontend::SessionRecorder recorder(frontend::parse_command_line({"--headless", "--device", "pad", " /b"}),
                                       machine::DateTime{1990, 5, 6, 7, 8, 9, 0});
    auto move = [&](machine::Ticks at, std::uint16_t x, std::uint16_t y) {
        port.set_axis(0, x);
        port.set_axis(1, y);
        recorder.game_port(at, port);
    };
    move(100, 40, 40);
    move(200, 50, 50);  // replaces the one before: nothing read it
    port.write();       // a reading begins: 50 50 stands
    move(300, 60, 60);
    move(400, 50, 50);  // back where the reading saw it: nothing to write
    port.set_button(0, true);
    recorder.game_port(500, port);
    recorder.key(600, 0x1E, true);
    recorder.key(600, 0x1E, false);
    recorder.key(700, 0x48, true);
    recorder.key(800, 0x48, false);
    EXPECT_EQ(recorder.script_text(900),
              "clock 1990-05-06 07:08:09\ntail  /b\ndevice pad\n" + frontend::SessionRecorder::wait_lines(200) +
                  "pad 50 50\n" + frontend::SessionRecorder::wait_lines(300) + "button down\n" +
                  frontend::SessionRecorder::wait_lines(100) + "key a\n" + frontend::SessionRecorder::wait_lines(100) +
                  "down Up\n" + frontend::SessionRecorder::wait_lines(100) + "up Up\n" +
                  frontend::SessionRecorder::wait_lines(100));
}

// Ten minutes of a person's input, as the window hands it over: at whole
// milliseconds after the one before.
constexpr machine::Ticks TEN_MINUTES = ticks_from_milliseconds(600'000);

TEST(SessionRecorder, TenMinutesAtTheKeyboardAreAFewKilobytes) {
    frontend::SessionRecorder recorder(headless_options(), {});
    // A key every two to four seconds, held for about a tenth of a second;
    // every fifth an arrow held for a second, the cursor running.
    std::uint32_t seed = 1;
    auto next = [&](int below) { return static_cast<int>((seed = seed * 1103515245 + 12345) >> 16) % below; };
    static constexpr std::uint8_t KEYS[] = {0x26, 0x30, 0x2E, 0x14, 0x39, 0x48, 0x50, 0x4B, 0x4D, 0x1C};
    int keys = 0;
    for (machine::Ticks at = 0; at < TEN_MINUTES; ++keys) {
        at += ticks_from_milliseconds(2000 + next(2000));
        const std::uint8_t key = KEYS[next(10)];
        recorder.key(at, key, true);
        recorder.key(at + ticks_from_milliseconds(keys % 5 == 0 ? 1000 : 80 + next(60)), key, false);
    }
    const std::size_t bytes = recorder.script_text(TEN_MINUTES).size();
    EXPECT_LT(bytes, 12u * 1024) << keys << " keys";
    RecordProperty("bytes", static_cast<int>(bytes));
}

TEST(SessionRecorder, TenMinutesWithTheMouseStayUnder200Kilobytes) {
    frontend::SessionRecorder recorder(frontend::parse_command_line({"--headless", "--device", "pad"}), {});
    machine::GamePort port;
    // The edit screen reads the pad once a pass, every 62.5 ms with a
    // game-port device; the mouse moves for three seconds in every five, a
    // frame pixel or two between readings, and clicks at the end of each stroke.
    // The window hands over what came in each time an idle returns, several
    // times a pass: a position per host event, most of them unread.
    const machine::Ticks pass = ticks_from_milliseconds(62) + ticks_from_milliseconds(1) / 2;
    int column = 10, row = 10, positions = 0;
    for (machine::Ticks at = 0; at < TEN_MINUTES; at += pass) {
        port.write();
        const bool moving = (at / ticks_from_milliseconds(1000)) % 5 < 3;
        for (int event = 0; moving && event < 4; ++event, ++positions) {
            column = (column + 1) % 300;
            if (event == 0) row = (row + 1) % 190;
            port.set_axis(0, frontend::pad_x_count(column / 2));
            port.set_axis(1, frontend::pad_y_count(row));
            recorder.game_port(at + ticks_from_milliseconds(10 * event + 5), port);
        }
        const bool stroke_ends = (at / ticks_from_milliseconds(1000)) % 5 == 3 && (at % ticks_from_milliseconds(1000)) < pass;
        port.set_button(0, stroke_ends);
        recorder.game_port(at + ticks_from_milliseconds(50), port);
    }
    const std::size_t bytes = recorder.script_text(TEN_MINUTES).size();
    EXPECT_LT(bytes, 200u * 1024) << positions << " positions handed over";
    RecordProperty("bytes", static_cast<int>(bytes));
}

}  // namespace
