// Resident runs as a user's script drives them, in process: the prompt that a
// resident tail starts, which program has the machine, the copies of CHROMA
// installed from it and what the hot key brings up.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "control/memory_layout.h"
#include "frontend/headless/headless_host.h"
#include "frontend/programs.h"
#include "frontend/session.h"
#include "machine/display/snapshots.h"
#include "support/cross_hair.h"
#include "support/picture_points.h"
#include "support/scripted_program.h"
#include "support/test_folder.h"

namespace {

using frontend::RunOutcome;
namespace layout = chroma::layout;

const std::string HOT_KEY = "down Ctrl\ndown Alt\ndown KpPlus\nwait 100ms\nup KpPlus\nup Alt\nup Ctrl\nwait 300ms\n";

struct RunResult {
    RunOutcome outcome;
    bool at_prompt = false;
    std::uint64_t bells = 0;
    std::vector<std::uint16_t> copies;  // PSPs of the resident copies of CHROMA, oldest first
    machine::FarAddr keyboard_vector;
    std::vector<std::string> text;      // the text page's rows, trailing blanks cut
    std::vector<std::uint8_t> frame_buffer;
};

RunResult run_script(const testing_support::TestFolder& folder, const std::string& tail, const std::string& script_text) {
    std::istringstream in(script_text);
    std::vector<std::string> arguments{"--headless", "--drive", "A=" + folder.path().string()};
    if (!tail.empty()) arguments.push_back(tail);
    frontend::Options options = frontend::parse_command_line(arguments);
    frontend::HeadlessHost host(frontend::parse_script(in, "test"));
    frontend::Session session(host, options, frontend::programs_for(options));
    host.attach(session);
    RunResult r;
    r.outcome = session.run();
    r.at_prompt = session.at_prompt();
    r.bells = host.bells();
    for (const machine::ArenaBlock& b : session.pc().dos().arena())
        if (b.program == frontend::PROGRAM_NAME && b.resident) r.copies.push_back(b.segment);
    r.keyboard_vector = session.machine().vector(9);
    const auto frame = session.machine().memory().frame_buffer();
    r.frame_buffer.assign(frame.begin(), frame.end());
    std::istringstream page(machine::text_page_utf8(session.machine().memory()));
    for (std::string line; std::getline(page, line);) r.text.push_back(line.erase(line.find_last_not_of(' ') + 1));
    return r;
}

machine::FarAddr handler_of(std::uint16_t psp, std::uint16_t entry) {
    return {static_cast<std::uint16_t>(psp + layout::CODE_PARAGRAPH), entry};
}

struct PlaceCase {
    const char* name;
    std::string tail, script;
    bool at_prompt;
};

class WhoHasTheMachine : public ::testing::TestWithParam<PlaceCase> {};

// The window's title follows this: the prompt, SHOW and DEMO are the prompt;
// a hot key gives the machine to the editor; a stand-alone run is the editor's.
TEST_P(WhoHasTheMachine, AtTheEndOfTheRun) {
    testing_support::TestFolder folder;
    const RunResult r = run_script(folder, GetParam().tail, GetParam().script);
    EXPECT_EQ(r.at_prompt, GetParam().at_prompt);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, WhoHasTheMachine,
    ::testing::Values(PlaceCase{"ThePromptWaiting", "/b", "", true},
                      PlaceCase{"DemoRunning", "/b", "wait 200ms\ntype demo\nkey Enter\nwait 500ms\n", true},
                      PlaceCase{"TheEditorOverThePrompt", "/b", "wait 200ms\n" + HOT_KEY, false},
                      PlaceCase{"TheMenuOverThePrompt", "/B", "wait 200ms\n" + HOT_KEY + "type +\nwait 300ms\n", false},
                      PlaceCase{"StandAlone", "", "wait 4s\n", false},
                      PlaceCase{"StandAloneByItsBlank", " /b", "wait 4s\n", false}),
    [](const auto& test) { return std::string(test.param.name); });

struct FormKeyCase {
    const char* name;
    std::string tail;
    std::uint64_t bells;
};

class FormKeyOverThePrompt : public ::testing::TestWithParam<FormKeyCase> {};

// "/" chooses Form, which beeps in a copy installed without the form buffer.
TEST_P(FormKeyOverThePrompt, BeepsOnlyWithoutTheFormBuffer) {
    testing_support::TestFolder folder;
    const RunResult r = run_script(folder, GetParam().tail, "wait 200ms\n" + HOT_KEY + "type /\nwait 300ms\n");
    ASSERT_EQ(r.copies.size(), 1u);
    EXPECT_EQ(r.keyboard_vector, handler_of(r.copies[0], layout::EDITOR_KEYBOARD_ISR_ENTRY)) << "the editor has the keyboard";
    EXPECT_EQ(r.bells, GetParam().bells);
}

INSTANTIATE_TEST_SUITE_P(Tails, FormKeyOverThePrompt,
                         ::testing::Values(FormKeyCase{"WithoutTheFormBuffer", "/x", 1},
                                           FormKeyCase{"WithTheFormBuffer", "/b", 0}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ResidentPrompt, ASecondCopyInstalledAtThePromptGoesInFrontOfTheFirst) {
    testing_support::TestFolder folder;
    const RunResult waiting = run_script(folder, "/b", "wait 200ms\ntype CHROMA/b\nkey Enter\nwait 300ms\n");
    ASSERT_EQ(waiting.copies.size(), 2u);
    EXPECT_EQ(waiting.keyboard_vector, handler_of(waiting.copies[1], layout::RESIDENT_KEYBOARD_ISR_ENTRY));
    EXPECT_TRUE(waiting.at_prompt);
    ASSERT_GE(waiting.text.size(), 25u);
    EXPECT_EQ(waiting.text[12], "A>CHROMA/b");
    EXPECT_EQ(waiting.text[13], "     The Chromatoscribe (tm)");
    EXPECT_EQ(waiting.text[24], "A>");

    // The hot key is the newer copy's.
    const RunResult activated = run_script(folder, "/b", "wait 200ms\ntype CHROMA/b\nkey Enter\nwait 300ms\n" + HOT_KEY);
    ASSERT_EQ(activated.copies.size(), 2u);
    EXPECT_EQ(activated.keyboard_vector, handler_of(activated.copies[1], layout::EDITOR_KEYBOARD_ISR_ENTRY));
}

TEST(ResidentPrompt, AStandAloneCopyRunFromThePromptComesBackToIt) {
    testing_support::TestFolder folder;
    const RunResult r = run_script(folder, "/b", "wait 200ms\ntype chroma\nkey Enter\nwait 4s\nkey Esc\nwait 100ms\ntype y\nwait 300ms\n");
    EXPECT_TRUE(r.at_prompt);
    ASSERT_FALSE(r.text.empty());
    EXPECT_EQ(r.text[0], "A>");
}

TEST(ResidentPrompt, ExitEndsTheRun) {
    testing_support::TestFolder folder;
    const RunResult r = run_script(folder, "/b", "wait 200ms\ntype exit\nkey Enter\nwait 1s\n");
    EXPECT_EQ(r.outcome.kind, RunOutcome::Kind::program_ended);
}

}  // namespace

TEST(ResidentPrompt, BackspaceRightAfterAnActivationShowsThePictureOfTheActivationBefore) {
    testing_support::TestFolder folder;
    // An empty picture file for SHOW to put on the screen.
    std::vector<char> empty_picture(16256, 0);
    const char header[] = {'\xFD', 0x00, '\xB8', 0x00, 0x00, 0x40, 0x3F};
    std::copy(std::begin(header), std::end(header), empty_picture.begin());
    std::ofstream(folder.path() / "EMPTY.BSV", std::ios::binary)
        .write(empty_picture.data(), static_cast<std::streamsize>(empty_picture.size()));
    const std::string confirm = "down Space\nwait 100ms\nup Space\nwait 100ms\n";
    // Over SHOW: a line from (160, 100) to (170, 100), then End; Esc at SHOW,
    // and at the prompt the hot key again and Backspace at once.
    const RunResult r = run_script(
        folder, "/b",
        "wait 500ms\ntype show empty\nkey Enter\nwait 300ms\n" + HOT_KEY + "type l\nwait 100ms\n" + confirm +
            "key Right\nwait 100ms\nkey Right\nwait 100ms\n" + confirm +
            "type +\nwait 300ms\nkey Esc\nwait 100ms\ntype y\nwait 300ms\nkey Esc\nwait 300ms\n" + HOT_KEY +
            "key Backspace\nwait 300ms\n");
    std::map<std::pair<int, int>, int> expected;
    for (int x = 160; x <= 170; ++x) expected[{x, 100}] = 1;
    // The undo copy brings back its pen too: the cursor where the line ended.
    for (auto [dx, dy] : testing_support::CROSS_HAIR_OFFSETS) expected[{170 + dx, 100 + dy}] ^= 3;
    std::erase_if(expected, [](const auto& entry) { return entry.second == 0; });
    std::map<std::pair<int, int>, int> seen;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (int code = (r.frame_buffer[(y % 2) * 0x2000 + (y / 2) * 80 + x / 4] >> (6 - 2 * (x % 4))) & 3)
                seen[{x, y}] = code;
    EXPECT_EQ(seen, expected) << "the line of the first activation, not the prompt's text";
}

// Eighteen taps of five points take the cursor from the middle to column 250,
// which DEMO, a column a timer tick, reaches only after 13 seconds. Two
// points drawn there over DEMO stay, and DEMO goes on from the frame it was at.
TEST(ResidentPrompt, PointsDrawnOverDemoStayWhileItsColumnsGoOnFromTheFrameItWasAt) {
    testing_support::TestFolder folder;
    const std::string before_hot_key = (folder.path() / "before.bin").string();
    std::string right;
    for (int i = 0; i < 18; ++i) right += "key Right\n";
    const std::string end_editing = "type +\nwait 300ms\nkey Esc\nwait 100ms\ntype y\nwait 300ms\n";
    const RunResult r = run_script(folder, "/b",
                                   "wait 200ms\ntype DEMO\nkey Enter\nwait 1s\ndump-vram " + before_hot_key + "\n" +
                                       HOT_KEY + testing_support::edit_keys(right + "confirm\nkey Down\nkey Down\nconfirm") +
                                       end_editing + "wait 1s\n");

    auto next_column = [](const std::vector<std::uint8_t>& vram) {
        int x = 0;
        while (x < 320 && testing_support::code_at(vram, x, 0) == 1) ++x;
        return x;
    };
    std::ifstream in(before_hot_key, std::ios::binary);
    const std::vector<std::uint8_t> before{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(before.size(), 16384u);
    const int at_hot_key = next_column(before), now = next_column(r.frame_buffer);
    EXPECT_GT(at_hot_key, 10);
    // A second after the return, DEMO has gone on about 18 frames from where it was.
    EXPECT_GE(now, at_hot_key + 16);
    EXPECT_LE(now, 250);
    testing_support::Codes expected;
    for (int x = 0; x < now; ++x)
        for (int y = 0; y < 200; ++y) expected[{x, y}] = 1;
    expected[{250, 100}] = 1;
    expected[{250, 110}] = 1;
    EXPECT_EQ(testing_support::set_points_of(r.frame_buffer), expected);
    EXPECT_TRUE(r.at_prompt);
}
