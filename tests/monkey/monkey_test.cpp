// The monkey run: a short seed-fixed run of the program under random input
// with every check after every event, the scripts of the faults it found
// replayed under the same checks, and the checks themselves.

#include "monkey/monkey_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "monkey/checks.h"
#include "support/test_host.h"

namespace {

namespace fs = std::filesystem;

// The folder is named but not created here, and whatever an earlier run left under the same name
// is deleted. The process id keeps test programs running at once apart, and the name keeps apart
// the tests within one. Callers delete the folder when done.
fs::path work_folder(const std::string& name) {
    const fs::path folder = fs::temp_directory_path() / ("chroma-monkey-test-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(folder);
    return folder;
}

// The enumerator's value is the index, so the order of Screen must match that of the counts.
std::size_t events_on(const monkey::MonkeyFigures& figures, monkey::Screen screen) {
    return figures.events_on_screen[static_cast<std::size_t>(screen)];
}

// Part of every `make test`: the long run is `make monkey`.
TEST(MonkeyRun, AShortSeedFixedRunReachesTheScreensAndFindsNoFault) {
    monkey::MonkeyOptions options;
    // 8,000 events at 2,000 a session need at least 4 sessions, which is the lower bound checked
    // below.
    options.events = 8'000;
    options.seed = 1;
    options.session_events = 2'000;
    options.work_folder = work_folder("short-run");
    const monkey::MonkeyFigures figures = monkey::run_monkey(options);
    // ADD_FAILURE does not end the test, so each fault is reported and the folder is still
    // removed.
    for (const monkey::Fault& fault : figures.faults)
        ADD_FAILURE() << "session " << fault.session << ", event " << fault.event << ": " << fault.what << " (see "
                      << fault.script << ")";
    EXPECT_EQ(figures.events, options.events);
    EXPECT_GE(figures.sessions, 4u);
    // Whether a screen is reached depends on the seed and the number of events: a change to
    // either, or to how input is drawn, can leave one of these at 0.
    for (monkey::Screen screen : {monkey::Screen::menu, monkey::Screen::edit, monkey::Screen::edit_text,
                                  monkey::Screen::edit_block, monkey::Screen::name_entry, monkey::Screen::zoom_grid,
                                  monkey::Screen::prompt, monkey::Screen::host_program})
        EXPECT_GT(events_on(figures, screen), 0u) << monkey::SCREEN_NAMES[static_cast<std::size_t>(screen)];
    fs::remove_all(options.work_folder);
}

TEST(MonkeyRun, TheSameSeedGivesTheSameRun) {
    // Each run has its own folder, so files saved by the first cannot steer the second.
    auto run = [](const std::string& name) {
        monkey::MonkeyOptions options;
        options.events = 2'000;
        options.seed = 42;
        options.work_folder = work_folder(name);
        const auto figures = monkey::run_monkey(options);
        fs::remove_all(options.work_folder);
        return figures;
    };
    const monkey::MonkeyFigures first = run("same-seed-1"), second = run("same-seed-2");
    EXPECT_EQ(first.events_on_screen, second.events_on_screen);
    EXPECT_EQ(first.virtual_ms, second.virtual_ms);
    EXPECT_EQ(first.sessions, second.sessions);
}

// Every fault the monkey found, from the input that showed it.
std::vector<std::string> regression_scripts() {
    // The list is read while the tests are registered, so a script added to the folder becomes a
    // test with no change here.
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(CHROMA_SOURCE_DIR) / "tests/monkey/scripts"))
        if (entry.path().extension() == ".script") names.push_back(entry.path().stem().string());
    // A directory is listed in no set order; sorting keeps the order of the tests the same
    // everywhere.
    std::sort(names.begin(), names.end());
    return names;
}

class FaultScript : public ::testing::TestWithParam<std::string> {};

TEST_P(FaultScript, ReplaysWithoutAFault) {
    const fs::path script = fs::path(CHROMA_SOURCE_DIR) / "tests/monkey/scripts" / (GetParam() + ".script");
    const fs::path drive = work_folder("replay-" + GetParam());
    // The result is empty when no fault showed; the message below, which dereferences it, is
    // evaluated only on failure.
    const auto fault = monkey::replay_script(script, monkey::session_kind_of_script(script), drive);
    EXPECT_FALSE(fault) << *fault;
    fs::remove_all(drive);
}

INSTANTIATE_TEST_SUITE_P(MonkeyFaults, FaultScript, ::testing::ValuesIn(regression_scripts()),
                         [](const auto& script) {
                             // Test names may hold only letters, digits and underscores, so "a-b"
                             // becomes "a_b". Scripts that differ only in such characters would
                             // clash.
                             std::string name = script.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(MonkeyChecks, TheRecordAsLoadedIsInRangeAndEachFieldOutOfItsRangeIsNamed) {
    EXPECT_FALSE(monkey::state_out_of_range(chroma::EditorState{}));
    struct Case {
        const char* field;
        void (*spoil)(chroma::EditorState&);
    };
    // The COUNT values are the first ones past their ranges. The byte_offset case changes only y:
    // the offset itself keeps its value but no longer agrees with the position, and is the field
    // named. A key_held of 1 shows that not every nonzero value passes as a flag.
    const Case cases[] = {
        {"current_mode", [](chroma::EditorState& s) { s.current_mode = chroma::EDIT_MODE_COUNT; }},
        {"pens[0].x", [](chroma::EditorState& s) { s.pens[0].x = chroma::PICTURE_WIDTH; }},
        {"pens[3].byte_offset", [](chroma::EditorState& s) { s.pens[3].y = 1; }},
        {"palette", [](chroma::EditorState& s) { s.palette = chroma::PALETTE_COUNT; }},
        {"precedence[7]", [](chroma::EditorState& s) { s.precedence[7] = 4; }},
        {"key_held[8]", [](chroma::EditorState& s) { s.key_held[8] = 1; }},
        {"fill_direction", [](chroma::EditorState& s) { s.fill_direction = chroma::FILL_DIRECTION_COUNT; }},
        {"current_colour", [](chroma::EditorState& s) { s.current_colour = chroma::COLOUR_INDEX_COUNT; }},
        {"file_control_block name", [](chroma::EditorState& s) { s.current_file_name[3] = 'X'; }},
    };
    for (const Case& c : cases) {
        // A fresh record each time leaves the spoilt field as the only thing to find.
        chroma::EditorState s;
        c.spoil(s);
        const auto fault = monkey::state_out_of_range(s);
        ASSERT_TRUE(fault) << c.field;
        // rfind from position 0 tests for a prefix, so the message may go on after the field's
        // name.
        EXPECT_EQ(fault->rfind(c.field, 0), 0u) << *fault;
    }
}

TEST(MonkeyChecks, AByteChangedOutsideEveryOwnedAreaIsFoundAndOneInTheFrameBufferIsNot) {
    testing_support::TestHost host;
    machine::VirtualPc pc(host, {});
    // The watch is built without the machine, so its first check has nothing earlier to compare
    // with and supplies the baseline.
    monkey::MemoryWatch watch;
    EXPECT_FALSE(watch.check(pc, {}));
    pc.machine().memory().write8(0xB8000 + 100, 0x55);
    pc.machine().memory().write8(0x24, 0x12);  // the keyboard vector, which the program installs
    EXPECT_FALSE(watch.check(pc, {}));
    // Above the 640K of conventional memory and below the frame buffer at B8000.
    pc.machine().memory().write8(0xA1234, 0x77);
    const auto fault = watch.check(pc, {});
    ASSERT_TRUE(fault);
    EXPECT_EQ(*fault, "memory at A1234 changed from 00 to 77");
    EXPECT_FALSE(watch.check(pc, {})) << "each event is compared with the one before";
}

}  // namespace
