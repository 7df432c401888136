// The BIOS keyboard as a program meets it: keys pressed on the virtual
// keyboard, served by the BIOS's INT 9, read back through INT 16h and the
// data area at segment 0x40.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "machine/bios/keyboard_services.h"
#include "machine/pc.h"
#include "support/scan_codes.h"
#include "support/test_host.h"

namespace {

using machine::FarAddr;
using machine::Machine;
using machine::MachineStop;

namespace scan = testing_support::scan;

// Data area bytes, as linear addresses.
inline constexpr std::uint32_t SHIFT_FLAGS = 0x417;
// Bits 4 to 6 here are set while a lock key is physically down; the same bits of SHIFT_FLAGS hold
// the toggled state.
inline constexpr std::uint32_t HELD_FLAGS = 0x418;
inline constexpr std::uint32_t BREAK_FLAG = 0x471;
// A word, so it is read with read16, unlike the byte flags above.
inline constexpr std::uint32_t RESET_FLAG = 0x472;

// Bits of SHIFT_FLAGS. These four follow keys that are held; the four below flip at a press and
// outlast the release.
inline constexpr std::uint8_t RIGHT_SHIFT_DOWN = 0x01, LEFT_SHIFT_DOWN = 0x02, CTRL_DOWN = 0x04, ALT_DOWN = 0x08;
inline constexpr std::uint8_t SCROLL_LOCK_ON = 0x10, NUM_LOCK_ON = 0x20, CAPS_LOCK_ON = 0x40, INSERT_ON = 0x80;

// ZF's place in the flags register, bit 6.
inline constexpr std::uint16_t ZERO_FLAG = 0x0040;

class BiosKeyboardTest : public ::testing::Test {
protected:
    // Hands the make code to the virtual keyboard at the host's present time. service() then lets
    // the machine take the interrupt, so INT 9 has done its work when this returns and tests can
    // read the data area at once.
    void press(std::uint8_t make) {
        m.keyboard().press(make, host.now());
        m.service();
    }
    void release(std::uint8_t make) {
        m.keyboard().release(make, host.now());
        m.service();
    }
    // Nothing pauses between the two calls, so a tapped key does not live long enough to repeat.
    void tap(std::uint8_t make) {
        press(make);
        release(make);
    }
    // Modifiers go down in the order given and come up in reverse: {CTRL, ALT} gives Ctrl down,
    // Alt down, the key, Alt up, Ctrl up.
    void tap_with(const std::vector<std::uint8_t>& held, std::uint8_t make) {
        for (std::uint8_t modifier : held) press(modifier);
        tap(make);
        for (auto it = held.rbegin(); it != held.rend(); ++it) release(*it);
    }
    // The pause moves the machine's time on, and with it the typematic repeat of a key still down.
    void hold_for_ms(std::int64_t ms) { m.pause(machine::ticks_from_milliseconds(ms)); }

    // INT 16h, AH=1: the waiting keystroke, if ZF says there is one.
    std::optional<std::uint16_t> key_status() {
        m.cpu().ax = 0x0100;
        m.interrupt(0x16);
        // AX holds a keystroke only when ZF is clear, so the flag has to be looked at before AX is
        // believed.
        if (m.cpu().flag_set(ZERO_FLAG)) return std::nullopt;
        return m.cpu().ax;
    }
    // INT 16h, AH=0.
    std::uint16_t read_key() {
        // Takes the keystroke out of the buffer, and waits when there is none; callers that must
        // not wait ask key_status() first.
        m.cpu().ax = 0x0000;
        m.interrupt(0x16);
        return m.cpu().ax;
    }
    // INT 16h, AH=2.
    std::uint8_t shift_flags_from_service() {
        m.cpu().ax = 0x0200;
        m.interrupt(0x16);
        return m.cpu().al();
    }
    // Empties the buffer. The status call leaves its key queued and the read removes it, so the
    // loop ends at the first status that finds nothing, and a second call returns only what was
    // typed since.
    std::vector<std::uint16_t> read_all_keys() {
        std::vector<std::uint16_t> keys;
        while (key_status()) keys.push_back(read_key());
        return keys;
    }
    // Reads memory past the BIOS services, so a test can compare what a service answers with what
    // is stored.
    std::uint8_t data(std::uint32_t linear) const { return m.memory().read8(linear); }

    // The order of these three matters: pc is built on host and m refers into pc, and members are
    // built in the order they are declared.
    testing_support::TestHost host;
    machine::VirtualPc pc{host, {}};
    Machine& m = pc.machine();
};

// --- translation ---

struct Translation {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    std::string name;
    std::vector<std::uint8_t> locks;  // lock keys tapped first
    std::vector<std::uint8_t> held;   // shift keys held around the key
    std::uint8_t make;
    // The high byte is the scan code and the low byte the character: 0x1E61 is key 0x1E with 'a'
    // (0x61).
    std::optional<std::uint16_t> keystroke;  // nothing: the key types nothing
};

// GoogleTest finds this by argument lookup and prints the name in a failure instead of the
// struct's raw bytes.
void PrintTo(const Translation& translation, std::ostream* os) { *os << translation.name; }

class BiosKeyboardTranslation : public BiosKeyboardTest, public ::testing::WithParamInterface<Translation> {};

// The whole buffer is compared, not just its first key, so a lock or modifier key that queued
// something of its own would fail the case too.
TEST_P(BiosKeyboardTranslation, TypesTheKeystrokeOfTheUsLayout) {
    const Translation& c = GetParam();
    for (std::uint8_t lock : c.locks) tap(lock);
    tap_with(c.held, c.make);
    std::vector<std::uint16_t> expected;
    // With no keystroke the list stays empty, and the buffer has to be empty as well.
    if (c.keystroke) expected.push_back(*c.keystroke);
    EXPECT_EQ(read_all_keys(), expected);
}

using namespace scan;
// Lists for the table below. The lock lists go in a row's second place, to be tapped beforehand;
// the shift lists go in the third, to be held around the key.
const std::vector<std::uint8_t> NONE{};
const std::vector<std::uint8_t> SHIFT{LEFT_SHIFT};
const std::vector<std::uint8_t> WITH_CTRL{CTRL};
const std::vector<std::uint8_t> WITH_ALT{ALT};
const std::vector<std::uint8_t> CAPS{CAPS_LOCK};
const std::vector<std::uint8_t> NUM{NUM_LOCK};

// A row is name, locks, held keys, key, keystroke. In CapsShiftA the lock and the shift cancel
// out, so the result is 0x1E61, a small 'a', while CapsOne stays '1' because Caps Lock acts on
// letters alone. Some shifted keys get another high byte than their scan code: Alt with 1 gives
// 0x7800, not 0x0200, and Shift with F1 gives 0x5400, not 0x3B00.
INSTANTIATE_TEST_SUITE_P(
    Keys, BiosKeyboardTranslation,
    ::testing::Values(
        // letters
        Translation{"a", NONE, NONE, A, 0x1E61}, Translation{"ShiftA", NONE, SHIFT, A, 0x1E41},
        Translation{"RightShiftZ", NONE, {RIGHT_SHIFT}, Z, 0x2C5A}, Translation{"CapsA", CAPS, NONE, A, 0x1E41},
        Translation{"CapsShiftA", CAPS, SHIFT, A, 0x1E61}, Translation{"CtrlA", NONE, WITH_CTRL, A, 0x1E01},
        Translation{"CtrlZ", NONE, WITH_CTRL, Z, 0x2C1A}, Translation{"CapsCtrlA", CAPS, WITH_CTRL, A, 0x1E01},
        Translation{"AltA", NONE, WITH_ALT, A, 0x1E00}, Translation{"AltQ", NONE, WITH_ALT, Q, 0x1000},
        Translation{"CtrlAltA", NONE, {CTRL, ALT}, A, 0x1E00},
        // digits and punctuation
        Translation{"One", NONE, NONE, ONE, 0x0231}, Translation{"ShiftOne", NONE, SHIFT, ONE, 0x0221},
        Translation{"CapsOne", CAPS, NONE, ONE, 0x0231}, Translation{"ShiftTwo", NONE, SHIFT, TWO, 0x0340},
        Translation{"ShiftSix", NONE, SHIFT, SIX, 0x075E}, Translation{"CtrlTwo", NONE, WITH_CTRL, TWO, 0x0300},
        Translation{"CtrlSix", NONE, WITH_CTRL, SIX, 0x071E}, Translation{"CtrlOne", NONE, WITH_CTRL, ONE, std::nullopt},
        Translation{"AltOne", NONE, WITH_ALT, ONE, 0x7800}, Translation{"AltEquals", NONE, WITH_ALT, EQUALS, 0x8300},
        Translation{"Minus", NONE, NONE, MINUS, 0x0C2D}, Translation{"ShiftMinus", NONE, SHIFT, MINUS, 0x0C5F},
        Translation{"CtrlMinus", NONE, WITH_CTRL, MINUS, 0x0C1F},
        Translation{"ShiftEquals", NONE, SHIFT, EQUALS, 0x0D2B},
        Translation{"LeftBracket", NONE, NONE, LEFT_BRACKET, 0x1A5B},
        Translation{"ShiftLeftBracket", NONE, SHIFT, LEFT_BRACKET, 0x1A7B},
        Translation{"CapsLeftBracket", CAPS, NONE, LEFT_BRACKET, 0x1A5B},
        Translation{"CtrlLeftBracket", NONE, WITH_CTRL, LEFT_BRACKET, 0x1A1B},
        Translation{"CtrlBackslash", NONE, WITH_CTRL, BACKSLASH, 0x2B1C},
        Translation{"CtrlRightBracket", NONE, WITH_CTRL, RIGHT_BRACKET, 0x1B1D},
        Translation{"ShiftBackslash", NONE, SHIFT, BACKSLASH, 0x2B7C},
        Translation{"Semicolon", NONE, NONE, SEMICOLON, 0x273B},
        Translation{"ShiftSemicolon", NONE, SHIFT, SEMICOLON, 0x273A},
        Translation{"ShiftQuote", NONE, SHIFT, QUOTE, 0x2822},
        Translation{"ShiftBackquote", NONE, SHIFT, BACKQUOTE, 0x297E},
        Translation{"ShiftComma", NONE, SHIFT, COMMA, 0x333C}, Translation{"ShiftSlash", NONE, SHIFT, SLASH, 0x353F},
        Translation{"AltComma", NONE, WITH_ALT, COMMA, std::nullopt}, Translation{"Star", NONE, NONE, KEYPAD_STAR, 0x372A},
        // control keys
        Translation{"Esc", NONE, NONE, ESC, 0x011B}, Translation{"Tab", NONE, NONE, TAB, 0x0F09},
        Translation{"ShiftTab", NONE, SHIFT, TAB, 0x0F00}, Translation{"Enter", NONE, NONE, ENTER, 0x1C0D},
        Translation{"CtrlEnter", NONE, WITH_CTRL, ENTER, 0x1C0A}, Translation{"Backspace", NONE, NONE, BACKSPACE, 0x0E08},
        Translation{"CtrlBackspace", NONE, WITH_CTRL, BACKSPACE, 0x0E7F}, Translation{"Space", NONE, NONE, SPACE, 0x3920},
        Translation{"ShiftSpace", NONE, SHIFT, SPACE, 0x3920},
        // function keys
        Translation{"F1", NONE, NONE, F1, 0x3B00}, Translation{"F10", NONE, NONE, F10, 0x4400},
        Translation{"CapsF1", CAPS, NONE, F1, 0x3B00}, Translation{"ShiftF1", NONE, SHIFT, F1, 0x5400},
        Translation{"ShiftF10", NONE, SHIFT, F10, 0x5D00}, Translation{"CtrlF1", NONE, WITH_CTRL, F1, 0x5E00},
        Translation{"CtrlF10", NONE, WITH_CTRL, F10, 0x6700}, Translation{"AltF1", NONE, WITH_ALT, F1, 0x6800},
        Translation{"AltF10", NONE, WITH_ALT, F10, 0x7100},
        // cursor and editing keys, Num Lock off
        Translation{"Home", NONE, NONE, HOME, 0x4700}, Translation{"Up", NONE, NONE, UP, 0x4800},
        Translation{"PgUp", NONE, NONE, PAGE_UP, 0x4900}, Translation{"Left", NONE, NONE, LEFT, 0x4B00},
        Translation{"Right", NONE, NONE, RIGHT, 0x4D00}, Translation{"End", NONE, NONE, END, 0x4F00},
        Translation{"Down", NONE, NONE, DOWN, 0x5000}, Translation{"PgDn", NONE, NONE, PAGE_DOWN, 0x5100},
        Translation{"Ins", NONE, NONE, INSERT, 0x5200}, Translation{"Del", NONE, NONE, DEL, 0x5300},
        Translation{"CapsUp", CAPS, NONE, UP, 0x4800}, Translation{"CtrlHome", NONE, WITH_CTRL, HOME, 0x7700},
        Translation{"Keypad5", NONE, NONE, KEYPAD_5, std::nullopt},
        // the keypad as digits: Num Lock, or Shift without it
        Translation{"NumHome", NUM, NONE, HOME, 0x4737}, Translation{"NumUp", NUM, NONE, UP, 0x4838},
        Translation{"NumPgUp", NUM, NONE, PAGE_UP, 0x4939}, Translation{"NumLeft", NUM, NONE, LEFT, 0x4B34},
        Translation{"NumKeypad5", NUM, NONE, KEYPAD_5, 0x4C35}, Translation{"NumRight", NUM, NONE, RIGHT, 0x4D36},
        Translation{"NumEnd", NUM, NONE, END, 0x4F31}, Translation{"NumDown", NUM, NONE, DOWN, 0x5032},
        Translation{"NumPgDn", NUM, NONE, PAGE_DOWN, 0x5133}, Translation{"NumIns", NUM, NONE, INSERT, 0x5230},
        Translation{"NumDel", NUM, NONE, DEL, 0x532E}, Translation{"ShiftUp", NONE, SHIFT, UP, 0x4838},
        Translation{"NumShiftUp", NUM, SHIFT, UP, 0x4800}, Translation{"NumLockAgainUp", {NUM_LOCK, NUM_LOCK}, NONE, UP, 0x4800},
        Translation{"KeypadMinus", NONE, NONE, KEYPAD_MINUS, 0x4A2D},
        Translation{"NumKeypadMinus", NUM, NONE, KEYPAD_MINUS, 0x4A2D},
        Translation{"KeypadPlus", NONE, NONE, KEYPAD_PLUS, 0x4E2B},
        Translation{"ShiftKeypadPlus", NONE, SHIFT, KEYPAD_PLUS, 0x4E2B},
        Translation{"CtrlAltKeypadPlus", NONE, {CTRL, ALT}, KEYPAD_PLUS, std::nullopt},
        // keys that type nothing by themselves
        Translation{"CapsLockAlone", CAPS, NONE, LEFT_SHIFT, std::nullopt},
        Translation{"ScrollLockAlone", NONE, NONE, SCROLL_LOCK, std::nullopt}),
    [](const ::testing::TestParamInfo<Translation>& test) { return test.param.name; });

// One press among three releases, two of them without a press of their own; only the press may
// leave a keystroke.
TEST_F(BiosKeyboardTest, BreakCodesStoreNothing) {
    release(scan::A);  // a release whose press was never seen
    press(scan::X);
    release(scan::X);
    release(scan::X);
    EXPECT_EQ(read_all_keys(), (std::vector<std::uint16_t>{0x2D78}));
}

TEST_F(BiosKeyboardTest, AltWithKeypadDigitsTypesTheCharacterOfThatNumberOnRelease) {
    press(scan::ALT);
    tap(scan::RIGHT);     // 6
    tap(scan::KEYPAD_5);  // 5
    // While Alt is held the digits build up a number and are not queued themselves.
    EXPECT_FALSE(key_status());
    // The number so far: 6, then 6 * 10 + 5 = 65.
    EXPECT_EQ(data(0x419), 65);
    release(scan::ALT);
    // 65 is 0x41, 'A'. The high byte is zero because no single key produced the character.
    EXPECT_EQ(read_all_keys(), (std::vector<std::uint16_t>{0x0041}));
    // Back at zero, so the next entry does not go on from this one.
    EXPECT_EQ(data(0x419), 0);

    tap(scan::NUM_LOCK);  // the lock state does not matter to the entry
    press(scan::ALT);
    tap(scan::DOWN);
    tap(scan::KEYPAD_5);
    tap(scan::KEYPAD_5);
    release(scan::ALT);
    // 2, 5, 5 makes 255, the largest number that fits the entry's byte.
    EXPECT_EQ(read_all_keys(), (std::vector<std::uint16_t>{0x00FF}));

    tap_with({scan::ALT}, scan::ALT);  // Alt alone types nothing
    // Alt is pressed and released twice with no digit between. The entry is still zero at each
    // release, and zero queues nothing.
    EXPECT_EQ(read_all_keys(), (std::vector<std::uint16_t>{}));
}

// --- shift and lock states ---

TEST_F(BiosKeyboardTest, ShiftFlagsFollowTheHeldKeys) {
    press(scan::LEFT_SHIFT);
    EXPECT_EQ(data(SHIFT_FLAGS), LEFT_SHIFT_DOWN);
    press(scan::CTRL);
    press(scan::ALT);
    press(scan::RIGHT_SHIFT);
    // All four held bits together, 0x0F. The service must give the same answer as the byte in
    // memory.
    EXPECT_EQ(data(SHIFT_FLAGS), LEFT_SHIFT_DOWN | CTRL_DOWN | ALT_DOWN | RIGHT_SHIFT_DOWN);
    EXPECT_EQ(shift_flags_from_service(), LEFT_SHIFT_DOWN | CTRL_DOWN | ALT_DOWN | RIGHT_SHIFT_DOWN);
    release(scan::LEFT_SHIFT);
    release(scan::ALT);
    // A release clears its own bit and no other: 0x0F without 0x02 and 0x08 leaves 0x05.
    EXPECT_EQ(data(SHIFT_FLAGS), CTRL_DOWN | RIGHT_SHIFT_DOWN);
    release(scan::CTRL);
    release(scan::RIGHT_SHIFT);
    EXPECT_EQ(data(SHIFT_FLAGS), 0);
    EXPECT_EQ(shift_flags_from_service(), 0);
    // Eight events of shift keys have queued nothing.
    EXPECT_FALSE(key_status());
}

TEST_F(BiosKeyboardTest, HeldShiftKeyKeepsItsFlagThroughRepeats) {
    press(scan::CTRL);
    // Longer than the half second before repeats begin, so further make codes of Ctrl arrive. They
    // must set the flag again, not flip it, and a single release must still clear it.
    hold_for_ms(800);
    EXPECT_EQ(data(SHIFT_FLAGS), CTRL_DOWN);
    release(scan::CTRL);
    EXPECT_EQ(data(SHIFT_FLAGS), 0);
}

// What one lock key does to the two flag bytes: state_bit is in SHIFT_FLAGS, held_bit in
// HELD_FLAGS.
struct LockKey {
    std::uint8_t make;
    std::uint8_t state_bit;
    std::uint8_t held_bit;
};

class BiosKeyboardLock : public BiosKeyboardTest, public ::testing::WithParamInterface<LockKey> {};

// A repeat sends the same make code as a new press. The two have to be told apart, or a lock key
// held for a second would flip its state several times.
TEST_P(BiosKeyboardLock, TogglesOnTheFirstMakeOnlyAndMarksTheKeyHeld) {
    const LockKey& lock = GetParam();
    press(lock.make);
    EXPECT_EQ(data(SHIFT_FLAGS), lock.state_bit);
    EXPECT_EQ(data(HELD_FLAGS), lock.held_bit);
    hold_for_ms(1000);  // typematic repeats of the lock key
    EXPECT_EQ(data(SHIFT_FLAGS), lock.state_bit);
    release(lock.make);
    // The release ends the held mark but leaves the lock on; it takes the next press to turn it
    // off.
    EXPECT_EQ(data(SHIFT_FLAGS), lock.state_bit);
    EXPECT_EQ(data(HELD_FLAGS), 0);
    tap(lock.make);
    EXPECT_EQ(data(SHIFT_FLAGS), 0);
    EXPECT_FALSE(key_status());
}

// The two bits of a row have the same value but lie in different bytes; Caps Lock, for one, has
// 0x40 in both.
INSTANTIATE_TEST_SUITE_P(Locks, BiosKeyboardLock,
                         ::testing::Values(LockKey{scan::CAPS_LOCK, CAPS_LOCK_ON, 0x40},
                                           LockKey{scan::NUM_LOCK, NUM_LOCK_ON, 0x20},
                                           LockKey{scan::SCROLL_LOCK, SCROLL_LOCK_ON, 0x10}));

// Insert is both a toggle and a key that types, so the test checks the flag and the buffer side by
// side.
TEST_F(BiosKeyboardTest, InsertTogglesOncePerPressAndIsQueued) {
    press(scan::INSERT);
    hold_for_ms(1000);
    EXPECT_EQ(data(SHIFT_FLAGS), INSERT_ON);
    release(scan::INSERT);
    // A single keystroke after a whole second: the repeats of Insert are not queued, whereas a
    // letter held that long fills in several.
    EXPECT_EQ(read_all_keys(), (std::vector<std::uint16_t>{0x5200}));
    tap(scan::INSERT);
    EXPECT_EQ(data(SHIFT_FLAGS), 0);
    EXPECT_EQ(read_all_keys(), (std::vector<std::uint16_t>{0x5200}));

    tap(scan::NUM_LOCK);  // now the key is the digit 0 and leaves the insert state alone
    tap(scan::INSERT);
    // Equality, not a mask: the insert bit must be clear as well as the Num Lock bit set.
    EXPECT_EQ(data(SHIFT_FLAGS), NUM_LOCK_ON);
    EXPECT_EQ(read_all_keys(), (std::vector<std::uint16_t>{0x5230}));
}

// --- typematic repeat ---

struct Hold {
    // How long the key is held, and how many keystrokes that gives, the first press included.
    std::int64_t ms;
    std::size_t keys;
};

class BiosKeyboardRepeat : public BiosKeyboardTest, public ::testing::WithParamInterface<Hold> {};

// The press types at 0 ms and the repeats at 500, 600, 700 and so on. A hold of 1050 ms takes in
// the repeats from 500 to 1000, six of them, and with the press makes 7.
TEST_P(BiosKeyboardRepeat, HeldKeyRepeatsAfterHalfASecondThenTenTimesASecond) {
    press(scan::H);
    hold_for_ms(GetParam().ms);
    release(scan::H);
    hold_for_ms(500);  // nothing more after the release
    // Round brackets make this a count and a value; braces would make a list of two numbers.
    EXPECT_EQ(read_all_keys(), std::vector<std::uint16_t>(GetParam().keys, 0x2368));
}

// Each duration ends 50 ms away from the nearest repeat, so a small shift in timing does not
// change the count.
INSTANTIATE_TEST_SUITE_P(Durations, BiosKeyboardRepeat,
                         ::testing::Values(Hold{450, 1}, Hold{550, 2}, Hold{650, 3}, Hold{1050, 7}));

// The repeats at 500, 600 and 700 ms and the press itself make four. Each is translated with Shift
// still down, so each is 'A', 0x41.
TEST_F(BiosKeyboardTest, ShiftHeldWhileALetterRepeatsShiftsEveryRepeat) {
    press(scan::LEFT_SHIFT);
    press(scan::A);
    hold_for_ms(750);
    release(scan::A);
    release(scan::LEFT_SHIFT);
    EXPECT_EQ(read_all_keys(), std::vector<std::uint16_t>(4, 0x1E41));
}

// --- the buffer ---

TEST_F(BiosKeyboardTest, FullBufferBeepsAndDropsTheKey) {
    // Sixteen keys, one more than the buffer takes. It has 16 slots, but one stays empty so that a
    // full buffer can be told from an empty one.
    const std::uint8_t row[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                                0x18, 0x19, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23};  // q..p, a..h
    for (std::uint8_t make : row) tap(make);
    // The machine counts the beep and the host is told of it; both must see exactly one.
    EXPECT_EQ(m.bells(), 1u);
    EXPECT_EQ(host.bells, 1);
    std::vector<std::uint16_t> keys = read_all_keys();
    ASSERT_EQ(keys.size(), 15u);
    EXPECT_EQ(keys.front(), 0x1071);
    EXPECT_EQ(keys.back(), 0x2267);  // g: h was dropped

    tap(scan::H);  // room again
    EXPECT_EQ(read_all_keys(), (std::vector<std::uint16_t>{0x2368}));
    // Still the one beep from before: reading made room, so this key went in quietly.
    EXPECT_EQ(m.bells(), 1u);
}

// Ten and then twelve keystrokes pass through 16 slots. That is 22 in all, so the buffer's end is
// crossed whichever slot the first one took.
TEST_F(BiosKeyboardTest, BufferWrapsAroundInOrder) {
    for (int i = 0; i < 10; ++i) tap(scan::A);
    EXPECT_EQ(read_all_keys().size(), 10u);
    const std::uint8_t keys[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1E, 0x1F};
    for (std::uint8_t make : keys) tap(make);
    EXPECT_EQ(read_all_keys(), (std::vector<std::uint16_t>{0x1071, 0x1177, 0x1265, 0x1372, 0x1474, 0x1579,
                                                           0x1675, 0x1769, 0x186F, 0x1970, 0x1E61, 0x1F73}));
    // At most 12 keys wait at a time, below the limit of 15, so wrapping round is not mistaken for
    // being full.
    EXPECT_EQ(m.bells(), 0u);
}

TEST_F(BiosKeyboardTest, KeystrokesLieInTheDataAreaBuffer) {
    tap(scan::Q);
    tap(scan::I);
    // Head and tail are offsets within segment 0x40, which is why 0x400 is added below to reach
    // the keystroke.
    std::uint16_t head = m.memory().read16(0x41A);
    std::uint16_t tail = m.memory().read16(0x41C);
    // The buffer runs from 0x1E up to but not including 0x3E: 32 bytes, 16 keystrokes.
    EXPECT_GE(head, 0x1E);
    EXPECT_LT(head, 0x3E);
    EXPECT_EQ(m.memory().read16(0x400u + head), 0x1071);
    // Two keystrokes of two bytes each. The plain sum holds because on a fresh machine these two
    // do not reach the buffer's end.
    EXPECT_EQ(tail, head + 4);
    EXPECT_EQ(pc.bios().keyboard().peek(), std::optional<std::uint16_t>{0x1071});
}

// What INT 9 owes the hardware after a key: the code read from the controller, the end of
// interrupt sent, and the acknowledge bit of port 0x61 back at zero.
TEST_F(BiosKeyboardTest, EachKeyIsAcknowledgedAndTheInterruptEnded) {
    press(scan::A);
    EXPECT_FALSE(m.keyboard_controller().latch_full());
    // A level left in service would hold back the keyboard interrupts that follow.
    EXPECT_EQ(m.pic().in_service(), 0);
    EXPECT_EQ(m.in(0x61) & 0x80, 0);
}

// --- INT 16h ---

TEST_F(BiosKeyboardTest, StatusReportsAKeyAndLeavesItQueued) {
    // ZF starts at the opposite of the right answer here and again further down, so the service
    // has to set or clear it itself and cannot pass by leaving it alone.
    m.cpu().set_flag(ZERO_FLAG, true);
    tap(scan::Q);
    EXPECT_EQ(key_status(), std::optional<std::uint16_t>{0x1071});
    // Asked twice on purpose: a status call that removed the key would fail here.
    EXPECT_EQ(key_status(), std::optional<std::uint16_t>{0x1071});
    EXPECT_EQ(read_key(), 0x1071);
    m.cpu().set_flag(ZERO_FLAG, false);
    EXPECT_EQ(key_status(), std::nullopt);
}

TEST_F(BiosKeyboardTest, TheHostHearsOfEveryAskThatFindsNoKeyAndOfNoOther) {
    tap(scan::Q);
    EXPECT_TRUE(key_status());
    read_key();
    EXPECT_EQ(host.key_waits, 0) << "a key was there each time";
    EXPECT_FALSE(key_status());
    EXPECT_EQ(host.key_waits, 1);
    // Scheduled before the read, since read_key() does not return until a key has come.
    host.after_ms(100, [](Machine& machine) { machine.keyboard().press(scan::Z, machine.now()); });
    EXPECT_EQ(read_key(), 0x2C7A);
    EXPECT_EQ(host.key_waits, 2) << "the read waited";
}

// The key arrives by interrupt, so the service has to let interrupts in while it waits, although
// its caller had them off. Otherwise the key at 200 ms would never be stored.
TEST_F(BiosKeyboardTest, ReadWaitsForTheNextKeyEvenWithInterruptsDisabled) {
    host.after_ms(200, [](Machine& machine) { machine.keyboard().press(scan::Z, machine.now()); });
    m.disable_interrupts();
    EXPECT_EQ(read_key(), 0x2C7A);
    EXPECT_GE(host.now(), machine::ticks_from_milliseconds(200));
    EXPECT_FALSE(m.interrupts_enabled());  // the caller's flags come back
}

// No key is scheduled. The host gives up the wait, and the stop comes out of read_key() as an
// exception, which shows the service did not make up a keystroke.
TEST_F(BiosKeyboardTest, ReadWithNothingToComeWaitsForAKey) {
    try {
        read_key();
        FAIL() << "the read returned without a key";
    } catch (const MachineStop& stop) {
        EXPECT_EQ(stop.reason, MachineStop::Reason::host_ended);
    }
}

// --- a program's own keyboard handler in front of the BIOS's ---

TEST_F(BiosKeyboardTest, ReplacementHandlerChainsToTheBios) {
    const FarAddr hook{0x2000, 0x0100};
    // Has to be fetched before set_vector() below puts the hook in its place.
    const FarAddr bios_handler = m.vector(9);
    int calls = 0;
    std::vector<std::uint8_t> codes;
    m.routines().add(hook, "test: keyboard hook", [&](Machine& machine) {
        ++calls;
        // Looking at the code first must not take it from the BIOS, which still has to translate
        // it when called next.
        codes.push_back(machine.in(0x60));
        // The BIOS handler also ends the interrupt, so the hook sends no end of its own.
        machine.call_as_interrupt(bios_handler);
    });
    m.set_vector(9, hook);

    tap(scan::H);
    tap_with({scan::LEFT_SHIFT}, scan::I);
    EXPECT_EQ(calls, 6);
    // A release is the make code with bit 7 set, so 0x23 comes back as 0xA3.
    EXPECT_EQ(codes, (std::vector<std::uint8_t>{0x23, 0xA3, 0x2A, 0x17, 0x97, 0xAA}));
    EXPECT_EQ(read_all_keys(), (std::vector<std::uint16_t>{0x2368, 0x1749}));
    EXPECT_EQ(m.pic().in_service(), 0);
}

TEST_F(BiosKeyboardTest, ReplacementHandlerMaySwallowAKey) {
    const FarAddr hook{0x2000, 0x0200};
    const FarAddr bios_handler = m.vector(9);
    m.routines().add(hook, "test: swallow x", [&](Machine& machine) {
        std::uint8_t code = machine.in(0x60);
        // Bit 7 is masked off so that the release of X is swallowed along with its press.
        if ((code & 0x7F) != scan::X) return machine.call_as_interrupt(bios_handler);
        // The BIOS is not called for this key, so the hook does its duties: it raises and lowers
        // bit 7 of port 0x61 to acknowledge the key, then writes 0x20 to port 0x20 to end the
        // interrupt. Without them Z might not get through afterwards.
        std::uint8_t port_b = machine.in(0x61);
        machine.out(0x61, static_cast<std::uint8_t>(port_b | 0x80));
        machine.out(0x61, port_b);
        machine.out(0x20, 0x20);
    });
    m.set_vector(9, hook);

    tap(scan::A);
    tap(scan::X);
    tap(scan::Z);
    EXPECT_EQ(read_all_keys(), (std::vector<std::uint16_t>{0x1E61, 0x2C7A}));
}

// --- Ctrl+Alt+Del and Ctrl+Break ---

class BiosKeyboardReset : public BiosKeyboardTest, public ::testing::WithParamInterface<std::vector<std::uint8_t>> {};

// The modifiers stay down and the reset comes from Del's own press: the interrupt is served inside
// press(), so the stop is thrown from there.
TEST_P(BiosKeyboardReset, CtrlAltDelResetsThePc) {
    for (std::uint8_t modifier : GetParam()) press(modifier);
    try {
        press(scan::DEL);
        FAIL() << "Ctrl+Alt+Del did not reset";
    } catch (const MachineStop& stop) {
        EXPECT_EQ(stop.reason, MachineStop::Reason::reset);
    }
    // The mark that tells a PC's start-up code this is a warm start. Memory can still be read
    // after the stop.
    EXPECT_EQ(m.memory().read16(RESET_FLAG), 0x1234);
}

INSTANTIATE_TEST_SUITE_P(ModifierOrders, BiosKeyboardReset,
                         ::testing::Values(std::vector<std::uint8_t>{scan::CTRL, scan::ALT},
                                           std::vector<std::uint8_t>{scan::ALT, scan::CTRL},
                                           std::vector<std::uint8_t>{scan::ALT, scan::LEFT_SHIFT, scan::CTRL}));

// Three near misses: Ctrl alone, Alt alone, and all three keys down with Del first. The
// combination is judged when Del goes down, so modifiers that come later do not complete it.
TEST_F(BiosKeyboardTest, DelWithOnlyOneOfCtrlAndAltDoesNotReset) {
    tap_with({scan::CTRL}, scan::DEL);
    tap_with({scan::ALT}, scan::DEL);
    press(scan::DEL);
    press(scan::CTRL);
    press(scan::ALT);  // Del went down first
    EXPECT_EQ(m.memory().read16(RESET_FLAG), 0);
    // Only the plain Del has typed; with Ctrl or Alt held it queues nothing.
    EXPECT_EQ(read_all_keys(), (std::vector<std::uint16_t>{0x5300}));
}

TEST_F(BiosKeyboardTest, CtrlBreakEmptiesTheBufferAndCallsTheBreakHandler) {
    int breaks = 0;
    const FarAddr handler{0x2000, 0x0300};
    m.routines().add(handler, "test: break handler", [&](Machine&) { ++breaks; });
    m.set_vector(0x1B, handler);

    tap(scan::A);
    tap(scan::Z);
    // With Ctrl held this key means Break, so it must not toggle Scroll Lock, as the flag check
    // below shows.
    tap_with({scan::CTRL}, scan::SCROLL_LOCK);
    EXPECT_EQ(breaks, 1);
    EXPECT_EQ(data(BREAK_FLAG) & 0x80, 0x80);
    EXPECT_EQ(data(SHIFT_FLAGS) & SCROLL_LOCK_ON, 0);
    // A and Z are gone, and a single zero word stands in the buffer in their place.
    EXPECT_EQ(read_all_keys(), (std::vector<std::uint16_t>{0x0000}));
}

}  // namespace
