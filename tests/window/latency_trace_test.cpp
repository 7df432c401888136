// The window's latency trace: for each key the window sends, when it arrived,
// was read and taken, when the foreground settled after taking it, and the
// first frame presented since it was taken whose picture differs from the
// picture then, as long as the settled picture still differs ("none" when it
// does not); one line a key under a header, times in microseconds, written
// once the key is done with; and a ready line when the program begins to wait
// for a key.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/sdl/latency_trace.h"
#include "machine/pc.h"
#include "support/scan_codes.h"
#include "support/test_folder.h"
#include "support/test_host.h"

namespace {

namespace scan = testing_support::scan;

using frontend::LatencyTrace;
using machine::KeyStage;

// The colour text page starts at this address. A cell is two bytes, the character and then its
// attribute.
inline constexpr std::uint32_t FIRST_CELL = 0xB8000;

machine::Ticks at_ms(std::int64_t ms) { return machine::ticks_from_milliseconds(ms); }
// Expected times pass through ticks as the traced ones do, so rounding in the conversion is the
// same on both sides.
std::string us(std::int64_t ms) { return std::to_string(machine::microseconds_from_ticks(at_ms(ms))); }

// Opens the file anew on each call, so it sees what has been written so far. A file that cannot be
// opened gives an empty list.
std::vector<std::string> lines_of(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class LatencyTraceTest : public ::testing::Test {
protected:
    // Runs after the members below are built. Without start a trace leaves no file behind, as the
    // last test shows.
    LatencyTraceTest() { trace.start(); }

    // The window hands the keyboard a key going down or up at this moment.
    machine::KeyNumber send(SDL_Scancode scancode, std::uint8_t make, bool down, std::int64_t ms) {
        // Read before the press or release, which gives the key a new number. Read afterwards, it
        // would no longer be the last number before this key.
        machine::KeyNumber before = m.keyboard().last_number();
        machine::KeyNumber number = down ? m.keyboard().press(make, at_ms(ms)) : m.keyboard().release(make, at_ms(ms));
        // A break code is the make code with bit 7 set: A's 0x1E becomes 0x9E, which is what the
        // trace prints for its release.
        std::uint8_t code = down ? make : static_cast<std::uint8_t>(make | 0x80);
        trace.keys_sent(scancode, down, {code}, before, at_ms(ms));
        return number;
    }
    // The tests report the stages, settling and frames by hand, so they choose the order and the
    // times. The machine does not run here.
    void reached(machine::KeyNumber number, KeyStage stage, std::int64_t ms) { trace.key_reached(m, number, stage, at_ms(ms)); }
    void settled(std::int64_t ms) { trace.settled(m, at_ms(ms)); }
    void presented(std::int64_t ms) { trace.frame_presented(m, at_ms(ms)); }
    // A character in the text page's first cell, or the cell as it was.
    void draw() {
        m.memory().write8(FIRST_CELL, 'X');
        m.memory().write8(FIRST_CELL + 1, 0x07);
    }
    // Puts back the two bytes saved when the fixture was built, so the picture is again exactly
    // the one before draw.
    void undraw() {
        m.memory().write8(FIRST_CELL, blank_[0]);
        m.memory().write8(FIRST_CELL + 1, blank_[1]);
    }
    std::vector<std::string> written() {
        trace.write();
        return lines_of(file);
    }

    // The order of these members matters, as they are initialised in the order declared: file
    // needs folder, m refers into pc, trace takes file, and blank_ reads memory through m. At the
    // end the trace is destroyed before the folder.
    testing_support::TestFolder folder;
    std::filesystem::path file = folder.path() / "trace.txt";
    testing_support::TestHost host;
    machine::VirtualPc pc{host, {}};
    machine::Machine& m = pc.machine();
    LatencyTrace trace{file};
    std::uint8_t blank_[2] = {m.memory().read8(FIRST_CELL), m.memory().read8(FIRST_CELL + 1)};
};

TEST_F(LatencyTraceTest, AKeyWhosePassChangesThePictureShowsInTheFirstFramePresentedAfterIt) {
    auto right = send(SDL_SCANCODE_RIGHT, scan::RIGHT, true, 10);
    reached(right, KeyStage::read, 12);
    reached(right, KeyStage::stored, 12);
    presented(30);  // a frame of something else, before the pass took the key
    reached(right, KeyStage::taken, 60);
    draw();
    settled(61);
    presented(63);
    // The times are arrival 10, read 12, taken 60, settled 61 and frame 63. The frame at 30 does
    // not count because it came before the key was taken.
    EXPECT_EQ(written(), (std::vector<std::string>{LatencyTrace::HEADER,
                                                   "1 down Right 4D " + us(10) + ' ' + us(12) + ' ' + us(60) + ' ' +
                                                       us(61) + ' ' + us(63)}));
}

TEST_F(LatencyTraceTest, ACodeTheBiosMakesNoKeystrokeOfIsTakenWhenReadAndMayChangeNothing) {
    auto shift = send(SDL_SCANCODE_LSHIFT, scan::LEFT_SHIFT, true, 100);
    reached(shift, KeyStage::read, 101);
    settled(102);
    presented(103);
    // No stored stage was reported, so the read at 101 also stands as the taking and appears
    // twice. The picture did not change, which makes the last field "none" although a frame was
    // presented.
    EXPECT_EQ(written()[1], "1 down Left-Shift 2A " + us(100) + ' ' + us(101) + ' ' + us(101) + ' ' + us(102) + " none");
}

TEST_F(LatencyTraceTest, AFrameShownWhileThePassRunsCountsWhenTheSettledPictureStillDiffers) {
    auto a = send(SDL_SCANCODE_A, scan::A, true, 10);
    reached(a, KeyStage::read, 11);
    reached(a, KeyStage::stored, 11);
    reached(a, KeyStage::taken, 50);
    draw();
    presented(55);
    settled(70);
    presented(71);
    // The frame at 55 comes after the taking at 50 but before the settling at 70. It is the one
    // named because the settled picture still shows the change, and the frame at 71 is only the
    // second to show it.
    EXPECT_EQ(written()[1], "1 down A 1E " + us(10) + ' ' + us(11) + ' ' + us(50) + ' ' + us(70) + ' ' + us(55));
}

TEST_F(LatencyTraceTest, AChangeUndoneBeforeThePassEndsIsNoEffect) {
    auto a = send(SDL_SCANCODE_A, scan::A, false, 10);
    reached(a, KeyStage::read, 11);
    draw();
    presented(20);
    undraw();
    settled(30);
    presented(40);
    // The frame at 20 did differ, but the cell was restored before the pass settled at 30, so that
    // frame is not counted.
    EXPECT_EQ(written()[1], "1 up A 9E " + us(10) + ' ' + us(11) + ' ' + us(11) + ' ' + us(30) + " none");
}

TEST_F(LatencyTraceTest, EachKeyOfAPassIsMeasuredFromItsOwnTaking) {
    auto down = send(SDL_SCANCODE_SPACE, scan::SPACE, true, 10);
    auto up = send(SDL_SCANCODE_SPACE, scan::SPACE, false, 15);
    reached(down, KeyStage::read, 11);
    reached(down, KeyStage::stored, 11);
    reached(up, KeyStage::read, 16);
    // Ends only the release, which counts as taken when read. The press has been stored but not
    // taken, so it stays open until 50.
    settled(17);  // the release changed nothing
    reached(down, KeyStage::taken, 50);
    draw();
    settled(52);
    presented(53);
    // The release was done with first.
    std::vector<std::string> lines = written();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "2 up Space B9 " + us(15) + ' ' + us(16) + ' ' + us(16) + ' ' + us(17) + " none");
    EXPECT_EQ(lines[2], "1 down Space 39 " + us(10) + ' ' + us(11) + ' ' + us(50) + ' ' + us(52) + ' ' + us(53));
}

TEST_F(LatencyTraceTest, ReadyLinesAndKeysDoneWithAreInTheFileWhileTheRunGoesOn) {
    // The fields are separated by spaces, so a space inside a name is written as a dash: "edit
    // screen" becomes "edit-screen".
    trace.ready("edit screen", at_ms(5));
    auto shift = send(SDL_SCANCODE_LSHIFT, scan::LEFT_SHIFT, true, 100);
    reached(shift, KeyStage::read, 101);
    settled(102);
    trace.ready("menu", at_ms(103));
    auto a = send(SDL_SCANCODE_A, scan::A, true, 110);
    reached(a, KeyStage::read, 111);
    // Reads the file without calling write. The Shift is already there, as its pass settled with
    // the picture unchanged and it had no frame to wait for. The A has only been read, so it has
    // no line yet.
    EXPECT_EQ(lines_of(file), (std::vector<std::string>{
                                  LatencyTrace::HEADER, "ready edit-screen " + us(5),
                                  "1 down Left-Shift 2A " + us(100) + ' ' + us(101) + ' ' + us(101) + ' ' + us(102) + " none",
                                  "ready menu " + us(103)}));
}

TEST_F(LatencyTraceTest, AKeyTheRunEndsBeforeLeavesDashes) {
    auto a = send(SDL_SCANCODE_A, scan::A, true, 10);
    reached(a, KeyStage::read, 11);
    reached(a, KeyStage::stored, 11);
    // Because the key was stored, its read does not count as its taking. The taking, the settling
    // and the frame are still open when write is called, and each becomes a dash.
    EXPECT_EQ(written()[1], "1 down A 1E " + us(10) + ' ' + us(11) + " - - -");
}

TEST_F(LatencyTraceTest, CodesTheWindowDidNotSendAreNotTraced) {
    // Pressed straight on the keyboard and not through send, so keys_sent never tells the trace of
    // this number, and the stages reported for it must leave no line.
    machine::KeyNumber macros = m.keyboard().press(0x1E, 0);
    reached(macros, KeyStage::read, 1);
    settled(2);
    EXPECT_EQ(written(), (std::vector<std::string>{LatencyTrace::HEADER}));
}

TEST(LatencyTraceFile, AFileThatCannotBeCreatedIsNamedInTheError) {
    testing_support::TestFolder folder;
    std::filesystem::path file = folder.path() / "no-such-folder" / "trace.txt";
    try {
        // The constructor itself must throw, without start being called, so a bad path shows
        // before a run begins.
        LatencyTrace trace(file);
        FAIL() << "no error";
    } catch (const frontend::TraceFileError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot create the latency trace '" + file.string() + "'"), std::string::npos)
            << e.what();
    }
}

// Neither trace is started. The constructor finds out whether the file can be created, yet it must
// not leave an empty file behind or cut short one that was there.
TEST(LatencyTraceFile, ARunThatNeverWritesLeavesNoNewFileAndAnOldOneAsItWas) {
    testing_support::TestFolder folder;
    { LatencyTrace trace(folder.path() / "new.txt"); }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "new.txt"));
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // trace gets the path.
    std::ofstream(folder.path() / "old.txt") << "kept\n";
    { LatencyTrace trace(folder.path() / "old.txt"); }
    EXPECT_EQ(lines_of(folder.path() / "old.txt"), (std::vector<std::string>{"kept"}));
}

}  // namespace
