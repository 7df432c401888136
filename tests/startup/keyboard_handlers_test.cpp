/*
 * Tests how a resident copy of the program watches for its hot key, takes the machine over from
 * HOST and gives it back. The tests first install a copy, then queue key events and checks at
 * chosen milliseconds, and last run HOST, during which all of these fire. Queueing must therefore
 * come before that run. The checks tell who owns the keyboard from interrupt vector 9 and read the
 * copy's live state through its context, while counts and registers collected on the way are
 * compared after the run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "support/chroma_fixture.h"
#include "support/scan_codes.h"
#include "platform/memory.h"
#include "startup/keyboard_handlers.h"
#include "control/memory_layout.h"

using startup_tests::ChromaFixture;
using startup_tests::HostRecord;
namespace layout = chroma::layout;

namespace {

namespace scan = testing_support::scan;
// The BIOS's own keyboard interrupt entry, to which the spy below hands on what it has recorded.
constexpr machine::FarAddr BIOS_KEYBOARD_ISR{0xF000, 0xE987};
// A bare interrupt return in the BIOS, which the user tick vector is expected to name again once
// the editor has left.
constexpr machine::FarAddr BIOS_IRET{0xF000, 0xFF53};

// A resident copy, and HOST about to run under it.
class ResidentCopy : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can rely on psp naming a
    // real copy.
    void SetUp() override {
        f.run("CHROMA", "/b");
        ASSERT_EQ(f.chroma_copies().size(), 1u);
        psp = f.chroma_copies()[0];
    }

    // The context is built anew at each call but refers to the copy's live data, so a test can
    // also write to the state.
    chroma::EditorState& state() { return f.context_of(psp).state; }
    machine::FarAddr code(std::uint16_t offset) { return {static_cast<std::uint16_t>(psp + layout::CODE_PARAGRAPH), offset}; }
    // Vector 9 is the keyboard interrupt, so the entry it names tells which of the copy's two
    // handlers receives the keys.
    bool editor_in_control() { return f.machine().vector(9) == code(layout::EDITOR_KEYBOARD_ISR_ENTRY); }
    bool resident_waiting() { return f.machine().vector(9) == code(layout::RESIDENT_KEYBOARD_ISR_ENTRY); }

    // "+" typed on the main keyboard: the edit screen's way to the menu.
    void type_plus_at(std::int64_t ms) {
        // The events share one millisecond and depend on the order of queueing: Shift has to be
        // down before the key is tapped and up only afterwards.
        f.press_at(ms, scan::LEFT_SHIFT);
        f.tap_at(ms, scan::EQUALS);
        f.release_at(ms, scan::LEFT_SHIFT);
    }
    // "+" to the menu, then the menu's End, confirmed, which for a resident
    // copy is the return to HOST.
    void leave_editor_at(std::int64_t ms) {
        type_plus_at(ms);
        f.tap_at(ms + 100, scan::ESC);
        f.tap_at(ms + 150, scan::Y);
    }
    // The third press completes the hot key 20 ms in and the releases start at 100 ms, so with ms
    // = 500 the editor takes over at 520 and receives the releases from 600 on.
    void hot_key_at(std::int64_t ms) {
        f.press_at(ms, scan::CTRL);
        f.press_at(ms + 10, scan::ALT);
        f.press_at(ms + 20, scan::KEYPAD_PLUS);
        f.release_at(ms + 100, scan::KEYPAD_PLUS);
        f.release_at(ms + 110, scan::ALT);
        f.release_at(ms + 120, scan::CTRL);
    }
    // Checks may capture a test's locals by reference, because they fire during a run made from
    // the same test body.
    void at(std::int64_t ms, std::function<void()> check) {
        f.host().after_ms(ms, [check](machine::Machine&) { check(); });
    }
    // Gives 0 when HOST is not in memory, which the first test rules out before it reads HOST's
    // record.
    std::uint16_t host_psp() {
        for (const auto& b : f.pc().dos().arena())
            if (b.program == "HOST") return b.segment;
        return 0;
    }
    std::uint16_t host_word(std::uint16_t host, std::uint16_t offset) { return f.machine().memory().read16(machine::FarAddr{host, offset}); }

    ChromaFixture f;
    std::uint16_t psp = 0;
};

}  // namespace

TEST_F(ResidentCopy, AWholeActivationAndReturnGivesTheInterruptedProgramItsContextBack) {
    constexpr std::uint16_t HOST_EQUIPMENT = 0x103D;  // monochrome adapter as the initial video mode
    f.machine().memory().write16(0x410, HOST_EQUIPMENT);
    std::uint16_t host = 0, ss = 0, sp = 0;
    // HOST has made several passes by 400 ms, so its record is filled. Its stack position is no
    // constant and has to be learned here for the comparisons below.
    at(400, [&] {
        host = host_psp();
        ss = host_word(host, HostRecord::REGISTERS + 20);
        sp = host_word(host, HostRecord::REGISTERS + 14);
    });
    hot_key_at(500);
    at(600, [&] {
        EXPECT_TRUE(editor_in_control());
        EXPECT_EQ(state().edit_screen_active, chroma::FLAG_ON);
        // Bits 4 and 5 give the initial video mode: 0x103D has 11 there, monochrome, and 0x102D
        // has 10, 80-column colour. The other bits must stay as they were.
        EXPECT_EQ(f.machine().memory().read16(0x410), 0x102D);
        EXPECT_EQ(f.pc().dos().transfer_address(),
                  platform::memory::address_of_field(f.context_of(psp).state_address, state(), state().record_buffer));
        // SP is 6 lower than HOST's own value because the interrupt pushed three words: flags, CS
        // and IP.
        chroma::HostRegisters expected{.ds = host,
                                       .es = startup_tests::HOST_ES,
                                       .ss = ss,
                                       .sp = static_cast<std::uint16_t>(sp - 6),
                                       .bp = startup_tests::HOST_BP,
                                       .di = startup_tests::HOST_DI,
                                       .si = startup_tests::HOST_SI,
                                       .dx = startup_tests::HOST_DX,
                                       .cx = startup_tests::HOST_CX,
                                       .bx = startup_tests::HOST_BX,
                                       .ax = startup_tests::HOST_AX};
        EXPECT_EQ(state().host_registers, expected);
    });
    leave_editor_at(1000);
    at(1500, [&] {
        EXPECT_TRUE(resident_waiting());
        EXPECT_EQ(f.machine().vector(0x1C), BIOS_IRET);
        EXPECT_EQ(f.machine().memory().read16(0x410), HOST_EQUIPMENT);
        EXPECT_EQ(f.pc().dos().transfer_address(), (machine::FarAddr{host, HostRecord::DTA}));
        // A countdown of 3 means that no hot key press is outstanding, in step with the three down
        // flags checked below.
        EXPECT_EQ(state().hot_key_countdown, 3);
        EXPECT_EQ(state().key_wait_depth, 0);
        for (int j = 0; j < 3; ++j) EXPECT_EQ(f.machine().memory().read8(code(layout::HOT_KEY_DOWN_OFFSET + j)), 0);
        // The picture HOST drew is on its screen again, from the undo copy.
        auto fb = f.machine().memory().frame_buffer();
        for (std::uint16_t i = 0; i < 0x4000; i += 97) ASSERT_EQ(fb[i], static_cast<std::uint8_t>(i * 7)) << i;
        // The BIOS's current video mode, where 4 is the 320 by 200 four-colour mode that HOST had
        // set.
        EXPECT_EQ(f.machine().memory().read8(0x449), 4);
    });
    f.run("HOST", "");

    // HOST has ended by now, but its record can still be read in memory at the segment noted at
    // 400 ms.
    ASSERT_NE(host, 0);
    EXPECT_EQ(host_word(host, HostRecord::PASSES), startup_tests::HOST_PASSES);
    // Same order as HOST's record. SP is the full value here, without the 6 bytes of the interrupt
    // frame, since HOST is running normally again.
    const std::uint16_t expected[] = {startup_tests::HOST_AX, startup_tests::HOST_BX, startup_tests::HOST_CX,
                                      startup_tests::HOST_DX, startup_tests::HOST_SI, startup_tests::HOST_DI,
                                      startup_tests::HOST_BP, sp, host, startup_tests::HOST_ES, ss};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(host_word(host, HostRecord::REGISTERS + 2 * i), expected[i]) << "register " << i;
}

TEST_F(ResidentCopy, TheHotKeyWorksInEveryOrderWithRepeats) {
    std::array<std::uint8_t, 3> keys{scan::CTRL, scan::ALT, scan::KEYPAD_PLUS};
    // next_permutation stops after the highest order, so only a sorted start visits all 3 * 2 * 1
    // = 6.
    std::sort(keys.begin(), keys.end());
    int orders = 0;
    do {
        // A new PC for each order, so that neither held keys nor saved registers carry over from
        // the one before.
        ChromaFixture g;
        g.run("CHROMA", "/b");
        std::uint16_t copy = g.chroma_copies()[0];
        // The first key is held long enough to repeat.
        g.press_at(100, keys[0]);
        g.press_at(1300, keys[1]);
        g.press_at(1400, keys[2]);
        for (std::uint8_t k : keys) g.release_at(1500, k);
        // With keypad Plus held first its repeats queue "+" keys, which take the
        // editor to the menu and back again: whichever screen is up at 2 s,
        // "+", Esc and Y twice end at the menu's End, confirmed.
        for (std::int64_t ms : {2000, 2300}) {
            g.press_at(ms, scan::LEFT_SHIFT);
            g.tap_at(ms, scan::EQUALS);
            g.release_at(ms, scan::LEFT_SHIFT);
            g.tap_at(ms + 100, scan::ESC);
            g.tap_at(ms + 200, scan::Y);
        }
        g.run("HOST", "");
        // Only an activation fills in the interrupted program's registers.
        EXPECT_EQ(g.context_of(copy).state.host_registers.ax, startup_tests::HOST_AX)
            << int(keys[0]) << ' ' << int(keys[1]) << ' ' << int(keys[2]);
        EXPECT_EQ(g.context_of(copy).state.hot_key_countdown, 3);
        ++orders;
    } while (std::next_permutation(keys.begin(), keys.end()));
    EXPECT_EQ(orders, 6);
}

// The countdown holds the number of hot key parts still missing. The three stray releases must not
// lift it above 3; after that Ctrl takes it to 2, 3, 2 and 3 again.
TEST_F(ResidentCopy, ReleasesWhosePressWasNotSeenDoNotCountAndAPressAfterAReleaseCountsAgain) {
    f.release_at(100, scan::CTRL);
    f.release_at(110, scan::ALT);
    f.release_at(120, scan::KEYPAD_PLUS);
    at(200, [&] { EXPECT_EQ(state().hot_key_countdown, 3); });
    f.press_at(300, scan::CTRL);
    f.release_at(400, scan::CTRL);
    f.press_at(500, scan::CTRL);
    at(600, [&] { EXPECT_EQ(state().hot_key_countdown, 2); });
    f.release_at(700, scan::CTRL);
    at(800, [&] { EXPECT_EQ(state().hot_key_countdown, 3); });
    f.run("HOST", "");
    EXPECT_TRUE(resident_waiting());
}

TEST_F(ResidentCopy, DelIsSwallowedWhileCtrlAndAltAreHeld) {
    f.press_at(100, scan::CTRL);
    f.press_at(200, scan::ALT);
    f.tap_at(300, scan::DEL);  // would reset the PC if the BIOS saw it
    at(400, [&] {
        // Two of the three keys are down, so one is missing.
        EXPECT_EQ(state().hot_key_countdown, 1);
        EXPECT_TRUE(f.bios_keys().empty());
    });
    f.release_at(500, scan::ALT);
    f.release_at(500, scan::CTRL);
    f.tap_at(600, scan::DEL);
    // With Ctrl and Alt up, the same key reaches the BIOS, which queues scan code 0x53 with
    // character 0.
    at(700, [&] { EXPECT_EQ(f.bios_keys(), (std::vector<std::uint16_t>{0x5300})); });
    f.run("HOST", "");
}

namespace {

// Stands behind the editor's handler in place of the BIOS: records each code it is passed.
std::vector<std::uint8_t>* passed_codes = nullptr;
constexpr machine::FarAddr SPY{0x9000, 0x0000};

// Replaces the vector to which the editor's handler passes codes on. The spy reads the code from
// port 0x60 and then calls the BIOS, so passed keys keep working. The vector given here must
// outlive the run, as the spy reaches it through the global pointer.
void install_spy(machine::Machine& m, chroma::EditorState& s, std::vector<std::uint8_t>& codes) {
    passed_codes = &codes;
    m.routines().add(SPY, "spy", [](machine::Machine& mm) {
        passed_codes->push_back(mm.in(0x60));
        mm.call_as_interrupt(BIOS_KEYBOARD_ISR);
    });
    s.saved_keyboard_vector = SPY.as_dword();
}

}  // namespace

TEST_F(ResidentCopy, OnTheEditScreenHeldKeysLocksAndCtrlAltDelDoNotGetThrough) {
    std::vector<std::uint8_t> codes;
    f.press_at(100, scan::CTRL);
    f.press_at(110, scan::ALT);
    f.press_at(120, scan::KEYPAD_PLUS);
    // The hot key is complete at 120 ms, so at 200 the editor is in control and the presses of
    // Ctrl and Alt are already past; only their releases can be recorded.
    f.host().after_ms(200, [&](machine::Machine& m) { install_spy(m, state(), codes); });
    f.release_at(300, scan::KEYPAD_PLUS);
    f.press_at(400, scan::RIGHT);
    // Right has been down for 1.1 s, long enough to repeat. Its held flag must be set, yet its
    // press code may be passed on only once.
    at(1500, [&] { EXPECT_EQ(state().key_held[4], chroma::FLAG_ON); });
    f.release_at(1600, scan::RIGHT);
    f.tap_at(1700, scan::DEL);  // Ctrl and Alt still held
    f.tap_at(1800, scan::NUM_LOCK);
    f.tap_at(1850, scan::SCROLL_LOCK);
    f.release_at(1900, scan::ALT);
    f.release_at(1900, scan::CTRL);
    f.press_at(2000, scan::LEFT_SHIFT);
    // The field keeps the raw code of the latest Shift event, in which bit 7 marks a release.
    at(2050, [&] { EXPECT_EQ(state().last_shift_scan, scan::LEFT_SHIFT); });
    f.release_at(2060, scan::LEFT_SHIFT);
    at(2070, [&] { EXPECT_EQ(state().last_shift_scan, scan::LEFT_SHIFT | 0x80); });
    leave_editor_at(2100);
    f.run("HOST", "");

    EXPECT_EQ(std::count(codes.begin(), codes.end(), scan::RIGHT), 1);
    for (std::uint8_t swallowed : {std::uint8_t(scan::RIGHT | 0x80), scan::DEL, std::uint8_t(scan::DEL | 0x80), scan::NUM_LOCK,
                                   std::uint8_t(scan::NUM_LOCK | 0x80), scan::SCROLL_LOCK, std::uint8_t(scan::SCROLL_LOCK | 0x80)})
        EXPECT_EQ(std::count(codes.begin(), codes.end(), swallowed), 0) << int(swallowed);
    // Alt's release does get through, since the BIOS saw the press and would otherwise take Alt to
    // be still down.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), std::uint8_t(scan::ALT | 0x80)), 1);
    EXPECT_EQ(state().key_held[4], 0);
    // In the BIOS's shift flags 0x10 is Scroll Lock and 0x20 is Num Lock.
    EXPECT_EQ(f.machine().memory().read8(0x417) & 0x30, 0);  // Num and Scroll Lock unchanged
    EXPECT_TRUE(resident_waiting());
}

TEST_F(ResidentCopy, EscWhileArmedLeavesForTheMenuAtOnce) {
    hot_key_at(100);
    // The test raises the flag itself, so it needs no operation that would arm Esc. The next Esc
    // must both leave the screen and clear the flag.
    at(400, [&] { state().esc_abort_armed = chroma::FLAG_ON; });
    f.tap_at(500, scan::ESC);
    at(600, [&] {
        EXPECT_EQ(state().edit_screen_active, chroma::FLAG_OFF);
        EXPECT_EQ(state().esc_abort_armed, chroma::FLAG_OFF);
    });
    f.tap_at(700, scan::ESC);
    f.tap_at(750, scan::Y);
    at(800, [&] { EXPECT_TRUE(resident_waiting()); });
    f.run("HOST", "");
}
