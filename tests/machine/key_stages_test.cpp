// The way of a key code into the foreground, as a host that follows its keys
// is told it: each code the host sends has a number; its first read from port
// 0x60, the keystroke the BIOS stores for it and that keystroke's taking from
// the buffer are reported under that number. The keyboard's own repeats have
// none.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "machine/pc.h"
#include "support/scan_codes.h"
#include "support/test_host.h"

namespace {

using machine::KeyNumber;
using machine::KeyStage;

namespace scan = testing_support::scan;

class StageHost : public testing_support::TestHost {
public:
    void key_reached(machine::Machine&, KeyNumber number, KeyStage stage) override { reached.emplace_back(number, stage); }
    std::vector<std::pair<KeyNumber, KeyStage>> reached;
};

class KeyStagesTest : public ::testing::Test {
protected:
    // INT 16h, AH=0 and AH=1.
    void take_keystroke() {
        m.cpu().ax = 0x0000;
        m.interrupt(0x16);
    }
    void peek_keystroke() {
        m.cpu().ax = 0x0100;
        m.interrupt(0x16);
    }

    StageHost host;
    machine::VirtualPc pc{host, {}};
    machine::Machine& m = pc.machine();
};

using Reached = std::vector<std::pair<KeyNumber, KeyStage>>;

TEST_F(KeyStagesTest, ALetterIsReadAndStoredAtOnceAndTakenWhenTheForegroundTakesItsKeystroke) {
    KeyNumber down = m.keyboard().press(scan::A, host.now());
    KeyNumber up = m.keyboard().release(scan::A, host.now());
    EXPECT_EQ(down, 1u);
    EXPECT_EQ(up, 2u);
    m.service();
    EXPECT_EQ(host.reached, (Reached{{1, KeyStage::read}, {1, KeyStage::stored}, {2, KeyStage::read}}));
    peek_keystroke();
    EXPECT_EQ(host.reached.size(), 3u) << "a look at the buffer takes nothing";
    take_keystroke();
    EXPECT_EQ(host.reached.back(), (std::pair<KeyNumber, KeyStage>{1, KeyStage::taken}));
}

TEST_F(KeyStagesTest, AShiftKeyIsOnlyRead) {
    m.keyboard().press(scan::LEFT_SHIFT, host.now());
    m.service();
    EXPECT_EQ(host.reached, (Reached{{1, KeyStage::read}}));
}

TEST_F(KeyStagesTest, OnlyTheFirstReadOfPort60IsReported) {
    m.disable_interrupts();
    m.keyboard().press(scan::A, host.now());
    m.service();  // the interface latches the code; no interrupt is taken
    EXPECT_EQ(m.in(machine::port::KEYBOARD_DATA), scan::A);
    EXPECT_EQ(m.in(machine::port::KEYBOARD_DATA), scan::A);
    EXPECT_EQ(host.reached, (Reached{{1, KeyStage::read}}));
}

TEST_F(KeyStagesTest, TheKeyboardsOwnRepeatsAreNotReported) {
    m.keyboard().press(scan::A, host.now());
    m.pause(machine::ticks_from_milliseconds(800));  // the typematic delay and a few repeats
    m.keyboard().release(scan::A, host.now());
    m.service();
    for (int i = 0; i < 4; ++i) take_keystroke();
    EXPECT_EQ(host.reached,
              (Reached{{1, KeyStage::read}, {1, KeyStage::stored}, {2, KeyStage::read}, {1, KeyStage::taken}}));
}

}  // namespace
