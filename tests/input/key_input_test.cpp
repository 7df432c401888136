// Keys typed on the virtual keyboard, served by the BIOS, and read by the
// program's read_key and choose_key; beeps counted at the PC's speaker.

#include "input/key_input.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "textui/text_screen.h"
#include "support/text_mode_fixture.h"

namespace {

using namespace testing_support;
using chroma::KeyChoice;

// Schedules keystrokes on the virtual keyboard, then calls read_key or choose_key, which take them
// up while they wait. The fixture turns a wait that outlasts the schedule into an empty result, so
// a test can also show that a wait goes on. choose_key is checked on top of read_key's codes: its
// case folding, its beeps, its one-shot reject flag and the wait depth it keeps in the editor
// state.
class KeyInputTest : public TextModeTest {
protected:
    // Runs the wait; a wait that would go on after the last scheduled key ends
    // the run instead, and that is reported as no result.
    std::optional<std::uint8_t> read_key() {
        try {
            return chroma::read_key(ctx());
        } catch (const machine::MachineStop&) {
            return std::nullopt;
        }
    }
    std::optional<KeyChoice> choose_key(chroma::KeyList keys) {
        try {
            return chroma::choose_key(ctx(), keys);
        } catch (const machine::MachineStop&) {
            return std::nullopt;
        }
    }
};

// Listed in upper case, because choose_key folds a typed letter to upper case before it compares.
constexpr std::array<std::uint8_t, 2> YES_NO{'Y', 'N'};

// --- read_key ---

TEST_F(KeyInputTest, ReadKeyGivesCharactersAndFoldedFunctionKeys) {
    struct Case {
        const char* name;
        Stroke stroke;
        std::uint8_t code;
    };
    // Function keys run on in one row of codes: F1 to F10 take 0xC8 to 0xD1 and Shift+F1 to
    // Shift+F10 take 0xD2 to 0xDB, so F7 is 0xC8 + 6 = 0xCE. Letters keep the case they were typed
    // in.
    const Case cases[] = {
        {"a", key(scan::A), 'a'},
        {"Shift+A", shifted(scan::A), 'A'},
        {"1", key(scan::ONE), '1'},
        {"Esc", key(scan::ESC), chroma::KEY_ESC},
        {"Enter", key(scan::ENTER), chroma::KEY_ENTER},
        {"Backspace", key(scan::BACKSPACE), chroma::KEY_BACKSPACE},
        {"Space", key(scan::SPACE), chroma::KEY_SPACE},
        {"Ctrl+A", with_ctrl(scan::A), 0x01},
        {"F1", key(scan::F1), 0xC8},
        {"F2", key(scan::F2), chroma::KEY_F2},
        {"F7", key(scan::F7), 0xCE},
        {"F10", key(scan::F10), 0xD1},
        {"Shift+F1", shifted(scan::F1), 0xD2},
        {"Shift+F7", shifted(scan::F7), chroma::KEY_SHIFT_F7},
        {"Shift+F10", shifted(scan::F10), 0xDB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        type_later({c.stroke});

        EXPECT_EQ(read_key(), c.code);
    }
}

TEST_F(KeyInputTest, ReadKeySwallowsOtherExtendedKeysAndGoesOnWaiting) {
    // K comes last to end the wait: it is the first stroke of the row that gives a character of
    // its own.
    type_later({key(scan::UP), key(scan::LEFT), key(scan::DOWN), key(scan::HOME), key(scan::END),
                key(scan::PAGE_UP), key(scan::INSERT), key(scan::DEL), with_alt(scan::A), with_alt(scan::X),
                with_ctrl(scan::F1), with_alt(scan::F1), key(scan::K)});

    EXPECT_EQ(read_key(), 'k');
    EXPECT_EQ(bells(), 0u) << "dropped keys do not beep";
}

TEST_F(KeyInputTest, ReadKeyKeepsWaitingWhileOnlySwallowedKeysCome) {
    type_later({key(scan::UP), with_alt(scan::A)});

    EXPECT_EQ(read_key(), std::nullopt);
}

TEST_F(KeyInputTest, BeepRingsTheBellAndLeavesScreenAndCursorAlone) {
    // A place away from the top-left corner, so that a cursor sent home by the bell would show.
    chroma::set_text_cursor(ctx(), {18, 5});
    const auto before = frame_buffer();

    chroma::beep(ctx());

    EXPECT_EQ(bells(), 1u);
    EXPECT_EQ(program.host().bells, 1);
    EXPECT_EQ(frame_buffer(), before);
    EXPECT_EQ(bios_cursor(), (chroma::TextPos{18, 5}));
}

// --- choose_key ---

TEST_F(KeyInputTest, ChooseKeyAcceptsALetterInEitherCase) {
    for (const Stroke& stroke : {key(scan::Y), shifted(scan::Y)}) {
        type_later({stroke});

        EXPECT_EQ(choose_key(YES_NO), (KeyChoice{0, 'Y'}));
    }
    type_later({key(scan::N)});
    EXPECT_EQ(choose_key(YES_NO), (KeyChoice{1, 'N'}));
    EXPECT_EQ(bells(), 0u);
}

TEST_F(KeyInputTest, ChooseKeyBeepsAtUnlistedKeysAndWaitsOn) {
    type_later({key(scan::X), key(scan::ENTER), key(scan::F1), key(scan::UP), key(scan::N)});

    EXPECT_EQ(choose_key(YES_NO), (KeyChoice{1, 'N'}));
    EXPECT_EQ(bells(), 3u) << "x, Enter and F1 beep; the cursor key is dropped before it is compared";
}

TEST_F(KeyInputTest, ChooseKeyWithRejectUnlistedKeysEndsAtTheFirstUnlistedKey) {
    // The flag holds for one choice: choose_key turns it off again whether the key is listed or
    // not, so a caller has to set it before each choice it is meant for.
    state().reject_unlisted_keys = chroma::FLAG_ON;
    type_later({key(scan::X)});

    // The refused key is returned already folded: x was typed and 'X' comes back. The beep sounds
    // as it does without the flag.
    EXPECT_EQ(choose_key(YES_NO), (KeyChoice{chroma::UNLISTED_KEY_INDEX, 'X'}));
    EXPECT_EQ(bells(), 1u);
    EXPECT_EQ(state().reject_unlisted_keys, chroma::FLAG_OFF);
}

TEST_F(KeyInputTest, ChooseKeyClearsRejectUnlistedKeysAlsoForAListedKey) {
    state().reject_unlisted_keys = chroma::FLAG_ON;
    type_later({key(scan::Y)});

    EXPECT_EQ(choose_key(YES_NO), (KeyChoice{0, 'Y'}));
    EXPECT_EQ(state().reject_unlisted_keys, chroma::FLAG_OFF);
    EXPECT_EQ(bells(), 0u);
}

TEST_F(KeyInputTest, ChooseKeyUpperCasesOnlyLetters) {
    // Each list holds first what subtracting 0x20 would make of the key, then the key itself.
    struct Case {
        const char* name;
        Stroke stroke;
        std::array<std::uint8_t, 2> keys;
        KeyChoice choice;
    };
    // Folding one of these keys by mistake would choose index 0 instead of 1: '1' is 0x31 and
    // would become 0x11, and F1 would go from 0xC8 to 0xA8.
    const Case cases[] = {
        {"digit", key(scan::ONE), {'1' - 0x20, '1'}, {1, '1'}},
        {"F1", key(scan::F1), {chroma::KEY_F1 - 0x20, chroma::KEY_F1}, {1, chroma::KEY_F1}},
        {"Shift+F1", shifted(scan::F1), {chroma::KEY_SHIFT_F1 - 0x20, chroma::KEY_SHIFT_F1}, {1, chroma::KEY_SHIFT_F1}},
        {"Space", key(scan::SPACE), {0x00, ' '}, {1, ' '}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        type_later({c.stroke});

        EXPECT_EQ(choose_key(c.keys), c.choice);
    }
    EXPECT_EQ(bells(), 0u);
}

TEST_F(KeyInputTest, ChooseKeyGivesTheFirstOfEqualEntriesAndEscFirstIsIndexZero) {
    // 'A' stands at 1 and 3, so a search from the end would give 3. Index 0 is an ordinary result
    // and must not be taken for "nothing chosen".
    constexpr std::array<std::uint8_t, 4> keys{chroma::KEY_ESC, 'A', 'B', 'A'};
    type_later({key(scan::A)});
    EXPECT_EQ(choose_key(keys), (KeyChoice{1, 'A'}));

    type_later({key(scan::ESC)});
    EXPECT_EQ(choose_key(keys), (KeyChoice{0, chroma::KEY_ESC}));
}

TEST_F(KeyInputTest, KeyWaitDepthIsLoweredDuringTheWaitAndRestoredAfterIt) {
    // Starting from 0 the depth wraps to 0xFF during the wait, from 1 it falls to 0; both must
    // come back to the starting value.
    for (std::uint8_t before : {0x00, 0x01}) {
        SCOPED_TRACE(int{before});
        state().key_wait_depth = before;
        // Left empty until the callbacks run, so a sample that was not taken fails the comparison.
        std::optional<std::uint8_t> during_first_key, during_second_key;
        at_ms(5, [&](machine::Machine&) { during_first_key = state().key_wait_depth; });
        type_later({key(scan::X)});
        // Falls between the unlisted x and the y at 20 ms, when the beep is over and the choice is
        // still open.
        at_ms(15, [&](machine::Machine&) { during_second_key = state().key_wait_depth; });
        type_later({key(scan::Y)}, 20);

        EXPECT_EQ(choose_key(YES_NO), (KeyChoice{0, 'Y'}));
        // before - 1 is computed as an int, -1 for a depth of 0; the cast makes it the 0xFF that
        // the byte holds.
        EXPECT_EQ(during_first_key, static_cast<std::uint8_t>(before - 1));
        EXPECT_EQ(during_second_key, static_cast<std::uint8_t>(before - 1)) << "still waiting after the beep";
        EXPECT_EQ(state().key_wait_depth, before);
    }
}

}  // namespace
