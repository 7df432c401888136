// The host's keys as the PC's keyboard gets them: by character, the US key
// and Shift of the character the host's layout types, the PC's modifiers set
// for a symbol while it is down and matched to the host's again after it; by
// place, the PC key at the key's place; Ctrl, Alt and the = or + key as the
// hot key either way.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "frontend/host_keyboard.h"
#include "support/test_host.h"

namespace {

using frontend::HostKeyboard;
using frontend::KeyMapping;
using Codes = std::vector<std::uint8_t>;

// A host key: its place as a browser names it, and what the layout types with it.
struct Key {
    std::string_view code;
    std::optional<char> character = std::nullopt;
    bool ctrl = false, alt = false;
};

class HostKeyboardTest : public ::testing::Test {
protected:
    Codes down(const Key& key) { return send(key, true); }
    Codes up(const Key& key) { return send(key, false); }
    Codes send(const Key& key, bool down) {
        auto place = frontend::place_for_code(key.code);
        EXPECT_TRUE(place) << key.code;
        return keyboard.deliver(m, {*place, down, key.character, key.ctrl, key.alt});
    }

    testing_support::TestHost host;
    machine::Machine m{host};
    HostKeyboard keyboard{KeyMapping::character};
};

const Key SHIFT{"ShiftLeft"}, ALT_GR{"AltRight"};

TEST_F(HostKeyboardTest, ALetterIsTheUsKeyOfThatLetterWithTheHostsOwnShift) {
    EXPECT_EQ(down({"KeyQ", 'a'}), Codes{0x1E});
    EXPECT_EQ(up({"KeyQ", 'a'}), Codes{0x9E});
    // Shift and a mode letter: the PC's Shift stays down, for Repeat.
    EXPECT_EQ(down(SHIFT), Codes{0x2A});
    EXPECT_EQ(down({"KeyY", 'Z'}), Codes{0x2C});
    EXPECT_EQ(up({"KeyY", 'Z'}), Codes{0xAC});
    EXPECT_EQ(up(SHIFT), Codes{0xAA});
}

TEST_F(HostKeyboardTest, ASymbolIsTheUsKeyAndShiftThatTypeItWhileItIsDown) {
    // + right of a German U: Shift and =, then Shift comes up again with the key.
    EXPECT_EQ(down({"BracketRight", '+'}), (Codes{0x2A, 0x0D}));
    EXPECT_EQ(up({"BracketRight", '+'}), (Codes{0x8D, 0xAA}));
    // German Shift 7 is /: the PC's Shift comes up for it and goes down again after.
    EXPECT_EQ(down(SHIFT), Codes{0x2A});
    EXPECT_EQ(down({"Digit7", '/'}), (Codes{0xAA, 0x35}));
    EXPECT_EQ(up({"Digit7", '/'}), (Codes{0xB5, 0x2A}));
    EXPECT_EQ(up(SHIFT), Codes{0xAA});
    // AltGr Q is @ on a German keyboard: the PC's Alt comes up for it.
    EXPECT_EQ(down(ALT_GR), Codes{0x38});
    EXPECT_EQ(down({"KeyQ", '@', false, true}), (Codes{0x2A, 0xB8, 0x03}));
    EXPECT_EQ(up({"KeyQ", '@', false, true}), (Codes{0x83, 0xAA, 0x38}));
}

TEST_F(HostKeyboardTest, AShiftLetGoBeforeTheSymbolIsNotPressedAgainAfterIt) {
    down(SHIFT);
    down({"Digit7", '/'});
    EXPECT_EQ(up(SHIFT), Codes{});
    EXPECT_EQ(up({"Digit7", '/'}), Codes{0xB5});
    EXPECT_FALSE(m.keyboard().is_down(0x2A));
}

TEST_F(HostKeyboardTest, AKeyPressedWhileASymbolIsHeldHasTheHostsShift) {
    down({"BracketRight", '+'});
    EXPECT_EQ(down({"KeyA", 'a'}), (Codes{0xAA, 0x1E}));
    EXPECT_EQ(up({"BracketRight", '+'}), Codes{0x8D});
    EXPECT_EQ(up({"KeyA", 'a'}), Codes{0x9E});
}

TEST_F(HostKeyboardTest, KeysThatTypeNoCharacterOrAreNotTheMainBlocksGoByPlace) {
    struct Case {
        Key key;
        std::uint8_t make;
    };
    const Case cases[] = {
        {{"BracketRight"}, 0x1B},       // no character known
        {{"NumpadAdd", '+'}, 0x4E},     // the keypad
        {{"Numpad7", '7'}, 0x47},
        {{"Space", ' '}, 0x39},
        {{"Enter"}, 0x1C},
        {{"ArrowLeft"}, 0x4B},
        {{"F1"}, 0x3B},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(down(c.key), Codes{c.make}) << c.key.code;
        EXPECT_EQ(up(c.key), Codes{static_cast<std::uint8_t>(c.make | 0x80)}) << c.key.code;
    }
}

TEST_F(HostKeyboardTest, ByPlaceEveryKeyIsThePcKeyAtItsPlace) {
    HostKeyboard by_place(KeyMapping::place);
    auto place = frontend::place_for_code("BracketRight");
    EXPECT_EQ(by_place.deliver(m, {*place, true, '+'}), Codes{0x1B});
    EXPECT_EQ(by_place.deliver(m, {*place, false, '+'}), Codes{0x9B});
}

TEST_F(HostKeyboardTest, CtrlAltAndTheEqualsOrPlusKeyAreTheKeypadPlusOfTheHotKey) {
    for (KeyMapping mapping : {KeyMapping::character, KeyMapping::place}) {
        HostKeyboard keys(mapping);
        auto send = [&](std::string_view code, bool down, std::optional<char> c = std::nullopt, bool held = false) {
            return keys.deliver(m, {*frontend::place_for_code(code), down, c, held, held});
        };
        EXPECT_EQ(send("ControlLeft", true), Codes{0x1D});
        EXPECT_EQ(send("AltLeft", true), Codes{0x38});
        EXPECT_EQ(send("Equal", true, '=', true), Codes{0x4E});       // US
        EXPECT_EQ(send("Equal", false, '=', true), Codes{0xCE});
        EXPECT_EQ(send("BracketRight", true, '+', true), Codes{0x4E});  // German +
        EXPECT_EQ(send("BracketRight", false, '+', true), Codes{0xCE});
        EXPECT_EQ(send("NumpadAdd", true, '+', true), Codes{0x4E});
        EXPECT_EQ(send("NumpadAdd", false, '+', true), Codes{0xCE});
        send("AltLeft", false);
        send("ControlLeft", false);
    }
    // Without both, = is =.
    EXPECT_EQ(down({"Equal", '=', true, false}), (Codes{0x0D}));
}

}  // namespace
