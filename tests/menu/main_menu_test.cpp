// The main menu as the user meets it: the whole program runs stand-alone, the
// banner's pause ends in the menu, keys are typed on the virtual clock and the
// text page is compared cell by cell with the menu's layout.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>
#include <functional>
#include <string>

#include "state/edit_modes.h"
#include "state/editor_state.h"
#include "support/chroma_fixture.h"
#include "support/menu_page.h"
#include "support/scan_codes.h"

namespace {

using namespace chroma;
using testing_support::MenuPage;

namespace scan = testing_support::scan;

// The menu waits for its first key from here on.
constexpr std::int64_t MENU_MS = 3200;

// Tests first put their keys and checks on the virtual clock with the helpers below and then call
// run(), which plays them. What stands after run() judges the final state.
class MainMenu : public ::testing::Test {
protected:
    void run(const std::string& tail = "") { f.run("CHROMA", tail); }

    EditorState& state() { return f.context_of(f.running_chroma()).state; }
    const std::uint8_t* page() { return f.machine().memory().frame_buffer().data(); }
    // An empty string means that the page equals the expected one; otherwise the text tells where
    // they differ.
    std::string differences(const MenuPage& expected) { return testing_support::page_differences(expected, page()); }

    // `ms` counts from the moment the menu waits for its first key.
    void tap(std::int64_t ms, std::uint8_t make) { f.tap_at(MENU_MS + ms, make); }
    // Shift goes down and up at the same millisecond as the key. That is enough for a shifted
    // keystroke, but not for the menu to find Shift held, which held_shift_tap is for.
    void shifted_tap(std::int64_t ms, std::uint8_t make) {
        f.press_at(MENU_MS + ms, scan::LEFT_SHIFT);
        f.tap_at(MENU_MS + ms, make);
        f.release_at(MENU_MS + ms, scan::LEFT_SHIFT);
    }
    // Shift held down around the key, long enough for the menu to see it.
    void held_shift_tap(std::int64_t ms, std::uint8_t make) {
        // Shift is down for 50 ms and the key comes 10 ms into that time, so look at the screen
        // later than ms + 50.
        f.press_at(MENU_MS + ms, scan::LEFT_SHIFT);
        f.tap_at(MENU_MS + ms + 10, make);
        f.release_at(MENU_MS + ms + 50, scan::LEFT_SHIFT);
    }
    // The check is copied because it runs later, inside run(). Locals it refers to must still
    // exist then, so they are declared in the test's own body.
    void at(std::int64_t ms, std::function<void()> check) {
        f.host().after_ms(MENU_MS + ms, [check](machine::Machine&) { check(); });
    }
    std::string row_text(int row, int column, int count) {
        std::string text;
        // Characters are the even bytes of the page, attributes the odd ones. The text is in code
        // page 437 as it stands in memory, not UTF-8.
        for (int i = 0; i < count; ++i) text += static_cast<char>(page()[row * 160 + (column + i) * 2]);
        return text;
    }
    std::uint8_t attribute_at(int row, int column) { return page()[row * 160 + column * 2 + 1]; }
    std::uint64_t bells() { return f.machine().bells(); }

    startup_tests::ChromaFixture f;
};

TEST_F(MainMenu, ModeLettersShowTheModeWithBlkForBlockModesAndRptWhenShiftWasHeld) {
    struct Seen {
        std::string text;
        std::uint8_t attribute;
    };
    std::vector<Seen> seen;
    // The mode's field is 19 cells from column 59 of row 15. Reading its full width also shows
    // remains of a longer name shown before.
    auto look = [&] { seen.push_back({row_text(15, 59, 19), attribute_at(15, 59)}); };
    tap(0, scan::B);
    at(50, look);
    held_shift_tap(100, scan::B);
    at(200, look);
    tap(300, scan::Y);
    at(350, look);
    held_shift_tap(400, scan::M);
    at(500, look);
    run();
    // ASSERT, because the lines below index the four looks.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].text, " Box               ");
    // White on blue for an ordinary mode, 0x4F, white on red, for the block mode further down.
    EXPECT_EQ(seen[0].attribute, 0x1F);
    EXPECT_EQ(seen[1].text, " Box  (RPT)        ");
    EXPECT_EQ(seen[2].text, " BLK Copy          ");
    EXPECT_EQ(seen[2].attribute, 0x4F);
    EXPECT_EQ(seen[3].text, " BLK Mirror  (RPT) ") << "the longest fills the field exactly";
    EXPECT_EQ(state().selected_mode, MODE_MIRROR);
}

TEST_F(MainMenu, SpaceMovesTheArrowTenColumnsAndEightTimesBringsTheColourBack) {
    std::vector<int> arrows;
    for (int i = 0; i < 8; ++i) {
        tap(100 * i, scan::SPACE);
        at(100 * i + 50, [&] {
            // The whole row is searched, so an arrow left at its old place would add an extra
            // column to the list.
            for (int column = 0; column < 80; ++column)
                if (page()[22 * 160 + column * 2] == 0x19) arrows.push_back(column);
        });
    }
    run();
    // The first press moves it from 14 to 24. After 74 it comes round to 4, and the eighth press
    // ends at 14 again, where colour 1 has its arrow.
    EXPECT_EQ(arrows, (std::vector<int>{24, 34, 44, 54, 64, 74, 4, 14}));
    EXPECT_EQ(state().current_colour, 1);
    EXPECT_EQ(differences(MenuPage{}), "");
}

TEST_F(MainMenu, PrecedenceFourTimesBringsTheMarkBackToABlank) {
    std::string marks;
    for (int i = 0; i < 4; ++i) {
        // Shift and 1 change the first precedence mark, at row 24, column 17.
        shifted_tap(100 * i, scan::ONE);
        at(100 * i + 50, [&] { marks += static_cast<char>(page()[24 * 160 + 17 * 2]); });
    }
    run();
    // 0xF0 is the three-bar sign in code page 437. The blank comes third, and the fourth press
    // gives the "-" that goes with value 1. The space also ends the hex escape in the literal.
    EXPECT_EQ(marks, "=\xF0 -");
    EXPECT_EQ(state().precedence[1], 1);
}

TEST_F(MainMenu, PaletteAndBackgroundCycleTheColourBar) {
    std::vector<std::string> differences_seen;
    // Compares at the moment of the call and keeps the outcome; the loop after run() judges the
    // collected results.
    auto expect_bar = [&](int palette, int background) {
        MenuPage expected;
        expected.colour_bar(palette, background);
        differences_seen.push_back(differences(expected));
    };
    tap(0, scan::MINUS);
    at(50, [&] { expect_bar(1, 0); });
    tap(100, scan::MINUS);
    at(150, [&] { expect_bar(2, 0); });
    // Nine presses from 200 to 360 ms bring the background from 0 to 9; the look at 400 comes
    // after the last.
    for (int i = 0; i < 9; ++i) shifted_tap(200 + 20 * i, scan::THREE);
    at(400, [&] { expect_bar(2, 9); });  // the two-colour mode shows the empty box whatever the background
    // The third press brings the palette from 2 round to 0, and the background of 9 shows again.
    tap(450, scan::MINUS);
    at(500, [&] { expect_bar(0, 9); });
    // Seven more steps: 9 + 7 = 16, which comes round to 0.
    for (int i = 0; i < 7; ++i) shifted_tap(550 + 20 * i, scan::THREE);
    at(800, [&] { expect_bar(0, 0); });
    run();
    for (const std::string& d : differences_seen) EXPECT_EQ(d, "");
    EXPECT_EQ(state().palette, 0);
    EXPECT_EQ(state().background, 0);
}

TEST_F(MainMenu, WidthSpeedAndTheFunctionKeysShowTheirSettings) {
    tap(0, scan::W);
    tap(50, scan::NINE);
    tap(100, scan::F7);
    run();
    // The last argument is the colour under the arrow; F7 selects 4.
    MenuPage expected(0, 0, 4);
    expected.put(10, 53, 0x4F, " Medium ");
    expected.put(14, 59, 0x1F, " 9 ");
    EXPECT_EQ(differences(expected), "");
    // Key 9 shows as 9 and is stored as 8.
    EXPECT_EQ(state().speed, 8);
    EXPECT_EQ(state().width, WIDTH_MEDIUM);
}

TEST_F(MainMenu, UnlistedKeysBeepAndFormWithoutItsBufferIsIgnoredInSilence) {
    std::uint64_t before = 0;
    // Counted when the menu is ready, so that bells rung before then do not enter the difference.
    at(0, [&] { before = bells(); });
    tap(10, scan::BACKSPACE);
    tap(50, scan::F5);
    tap(100, scan::Q);
    tap(150, scan::UP);  // dropped without a sound
    run();
    // One each for Backspace, F5 and Q.
    EXPECT_EQ(bells() - before, 3u);
    EXPECT_EQ(differences(MenuPage{}), "");
}

TEST_F(MainMenu, NewPictureAndEndAskFirstAndNoLeavesEverythingAsItWas) {
    std::string erase_prompt, end_prompt;
    std::uint8_t question_attribute = 0;
    tap(0, scan::N);
    at(50, [&] {
        erase_prompt = row_text(18, 5, 38);
        // Column 21 is within the prompt, just before "Are", so this is the attribute of the
        // question.
        question_attribute = attribute_at(18, 21);
    });
    // The N that follows still answers the question, so this key must not have closed it.
    tap(100, scan::Q);  // neither Y nor N
    tap(150, scan::N);
    tap(200, scan::ESC);
    // 53 cells, as this prompt is longer than the one for erasing.
    at(250, [&] { end_prompt = row_text(18, 5, 53); });
    tap(300, scan::N);
    run();
    EXPECT_EQ(erase_prompt, "Erase Picture -  Are You Sure (Y/N) ? ");
    EXPECT_EQ(question_attribute, 0x2F);
    EXPECT_EQ(end_prompt, "End    The Chromatoscribe    -  Are You Sure (Y/N) ? ");
    EXPECT_EQ(differences(MenuPage{}), "") << "the help lines are back and the program goes on";
    // A value other than 0 means that the program is still there;
    // EndConfirmedEndsTheProgramInTextMode expects 0 after a Y.
    EXPECT_NE(f.running_chroma(), 0);
}

TEST_F(MainMenu, NewPictureConfirmedClearsThePictureAndTheSettings) {
    // Moves the speed from its first value of 4 to 8, so the 4 at the end proves a reset.
    tap(0, scan::NINE);
    tap(50, scan::EQUALS);  // nothing: "=" is not a menu key
    // Shift makes this a plus, which leaves for the edit screen.
    shifted_tap(100, scan::EQUALS);
    // On the edit screen: a dot in colour 1 at the centre, then back to the menu.
    f.press_at(MENU_MS + 200, scan::SPACE);
    // Space is held for 100 ms here, unlike the short taps elsewhere.
    f.release_at(MENU_MS + 300, scan::SPACE);
    shifted_tap(400, scan::EQUALS);
    at(500, [&] {
        EXPECT_NE(f.machine().memory().read8(machine::FarAddr{state().undo_copy_segment, 0x0FC8}), 0);
    });
    tap(600, scan::N);
    tap(700, scan::Y);
    run();
    EXPECT_EQ(f.machine().memory().read8(machine::FarAddr{state().undo_copy_segment, 0x0FC8}), 0);
    EXPECT_EQ(state().speed, 4);
    EXPECT_EQ(differences(MenuPage{}), "");
}

TEST_F(MainMenu, EndConfirmedEndsTheProgramInTextMode) {
    tap(0, scan::ESC);
    tap(100, scan::Y);
    run();
    EXPECT_EQ(f.running_chroma(), 0);
    // 0x449 is where the BIOS keeps the current video mode; 3 is colour text of 80 columns.
    EXPECT_EQ(f.machine().memory().read8(0x449), 3);
}

TEST_F(MainMenu, PlusGoesToTheEditScreenWithThePictureAndBackWithItKept) {
    std::uint8_t mode_on_edit_screen = 0;
    shifted_tap(0, scan::EQUALS);
    at(100, [&] { mode_on_edit_screen = f.machine().memory().read8(0x449); });
    // A block placement in the edit screen is not resumed in the menu.
    at(150, [&] { state().selected_mode = MODE_BLOCK_LOAD; });
    // The state is changed behind the program's back, between the two key presses, to stand for a
    // placement under way.
    shifted_tap(200, scan::EQUALS);
    run();
    // Mode 4 is 320 x 200 in four colours.
    EXPECT_EQ(mode_on_edit_screen, 4);
    EXPECT_EQ(state().current_mode, MODE_DOT);
    EXPECT_EQ(differences(MenuPage{}), "");
}

TEST_F(MainMenu, TheFillDialogSetsADirectionAndOffRemembersIt) {
    std::string prompt;
    tap(0, scan::F);
    at(50, [&] { prompt = row_text(18, 5, 43); });
    tap(100, scan::U);
    at(150, [&] {
        // The direction that was set before moves into last_fill_direction: after U that is "off",
        // after O below it is "up".
        EXPECT_EQ(state().fill_direction, FILL_UP);
        EXPECT_EQ(state().last_fill_direction, FILL_OFF);
    });
    tap(200, scan::F);
    tap(250, scan::O);
    at(300, [&] {
        EXPECT_EQ(state().fill_direction, FILL_OFF);
        EXPECT_EQ(state().last_fill_direction, FILL_UP);
    });
    // The third visit is left with Esc; the page compared at the end shows that the dialog has
    // cleared its prompt.
    tap(350, scan::F);
    tap(400, scan::ESC);
    run();
    EXPECT_EQ(prompt, "Set FILL - Off, Up, Down, Left, or Right : ");
    EXPECT_EQ(differences(MenuPage{}), "");
}

TEST_F(MainMenu, SwapAsksForTheColourToReplaceAndTheColourToPutInItsPlace) {
    std::string first, second;
    tap(0, scan::S);
    // Both prompts are 56 characters long, so the second covers the first completely.
    at(50, [&] { first = row_text(18, 5, 56); });
    tap(100, scan::F3);
    at(150, [&] { second = row_text(18, 5, 56); });
    tap(200, scan::F7);
    run();
    EXPECT_EQ(first, "Press a Function Key for the Color you wish to  Replace ");
    EXPECT_EQ(second, "Press a Function Key for the Color you wish to  Swap To ");
    EXPECT_EQ(state().selected_mode, MODE_SWAP);
    // The colour to replace, from F3, also becomes the current colour, and so the expected page
    // has its arrow at 2. F7 gives the 4 to swap to.
    EXPECT_EQ(state().current_colour, 2);
    EXPECT_EQ(state().swap_to_colour, 4);
    MenuPage expected(0, 0, 2);
    expected.put(15, 59, 0x4F, " BLK Swap ");
    EXPECT_EQ(differences(expected), "");
}

TEST_F(MainMenu, EscWhileChoosingSwapColoursGoesBackToTheModeBefore) {
    // Box is chosen first so that going back to it can be told from falling back to the starting
    // mode.
    tap(0, scan::B);
    tap(50, scan::S);
    tap(100, scan::ESC);
    run();
    EXPECT_EQ(state().current_mode, MODE_BOX);
    // Both are checked: the mode in force and the selection must agree again after the swap is
    // given up.
    EXPECT_EQ(state().selected_mode, MODE_BOX);
    MenuPage expected;
    expected.put(15, 59, 0x1F, " Box ");
    EXPECT_EQ(differences(expected), "");
}

TEST_F(MainMenu, IoOptionsAndBlocksBlinkTheirKeysAndEscPutsEverythingBack) {
    std::string prompt, blocks_prompt;
    std::uint8_t io_key = 0, blocks_key = 0, io_key_in_blocks = 0;
    tap(0, scan::I);
    at(50, [&] {
        prompt = row_text(18, 5, 36);
        // Column 50 of row 2 is the menu's key for I/O options. In text mode bit 7 of the
        // attribute makes a cell blink, so 0x5F becomes 0xDF.
        io_key = attribute_at(2, 50);
    });
    tap(100, scan::Q);  // not an I/O option: a beep, and the prompt waits on
    tap(150, scan::B);
    at(200, [&] {
        blocks_prompt = row_text(18, 5, 34);
        blocks_key = attribute_at(7, 64);
        // The I/O key is looked at again while the block prompt is up: both keys should be
        // blinking then.
        io_key_in_blocks = attribute_at(2, 50);
    });
    tap(250, scan::ESC);
    tap(300, scan::I);
    tap(350, scan::ESC);
    run();
    EXPECT_EQ(prompt, "Enter an I/O Option (L,S,/,F,P,B) : ");
    EXPECT_EQ(io_key, 0x5F | 0x80) << "the I blinks";
    EXPECT_EQ(blocks_prompt, "Choose a Block I/O Option (L,S) : ");
    EXPECT_EQ(blocks_key, 0x5F | 0x80);
    EXPECT_EQ(io_key_in_blocks, 0x5F | 0x80);
    EXPECT_EQ(differences(MenuPage{}), "") << "both keys stop blinking and the help lines come back";
}

TEST_F(MainMenu, WithoutAFormBufferFormIsIgnoredWithoutASound) {
    // This test calls f.run itself, twice. The keys are put on the clock after the first call and
    // played during the second, so their times do not start from MENU_MS.
    f.run("CHROMA", "/x");
    for (std::uint8_t key : {scan::CTRL, scan::ALT, scan::KEYPAD_PLUS}) f.press_at(100, key);
    // Let go in the reverse order, so that Ctrl and Alt are still down when the plus key comes up.
    for (std::uint8_t key : {scan::KEYPAD_PLUS, scan::ALT, scan::CTRL}) f.release_at(150, key);
    f.press_at(300, scan::LEFT_SHIFT);
    // The shifted "=" that changes between edit screen and menu in the other tests.
    f.tap_at(300, scan::EQUALS);
    f.release_at(300, scan::LEFT_SHIFT);
    std::uint64_t before = 0;
    // The bells are counted after the keys that lead to the menu and before the one under test.
    f.host().after_ms(400, [&](machine::Machine& m) { before = m.bells(); });
    f.tap_at(450, scan::SLASH);
    // Stays 0xFF if the check at 500 ms does not run, so a missing look cannot pass for a mode.
    std::uint8_t mode = 0xFF;
    f.host().after_ms(500, [&](machine::Machine&) { mode = state().selected_mode; });
    f.run("HOST", "");
    EXPECT_EQ(bells(), before);
    EXPECT_EQ(mode, MODE_DOT);
}

}  // namespace

namespace {

// A name of up to eight characters that no other run of the tests uses, on
// the fixture's drive A (the temporary folder).
std::string own_file_name() { return "T" + std::to_string(::getpid() % 10'000'000); }

// The make codes that type a name of capital letters and digits.
void type_name(startup_tests::ChromaFixture& f, std::int64_t ms, const std::string& name) {
    // The keys of a row have consecutive make codes, so a code is the row's first plus the place
    // in the row: W is 0x10 + 1 = 0x11. A character in none of the rows types nothing and takes no
    // time.
    static const std::string rows[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const std::uint8_t first[] = {0x02, 0x10, 0x1E, 0x2C};
    for (char c : name)
        for (int r = 0; r < 4; ++r)
            if (auto at = rows[r].find(c); at != std::string::npos) {
                f.tap_at(ms, static_cast<std::uint8_t>(first[r] + at));
                // Keys come 20 ms apart. The longest own_file_name has eight characters, so a name
                // begun at 150 ms has its last key at 290, before the Enter at 400.
                ms += 20;
            }
}

}  // namespace

TEST_F(MainMenu, EscWhileANameIsTypedAbandonsTheLoadAndRedrawsTheMenu) {
    tap(0, scan::I);
    tap(50, scan::L);
    tap(100, scan::N);
    type_name(f, MENU_MS + 150, "AB");
    tap(300, scan::ESC);
    run();
    EXPECT_EQ(differences(MenuPage{}), "");
    EXPECT_EQ(state().esc_abort_armed, FLAG_OFF);
    // The field keeps its 13 characters, padded with blanks; the typed "AB" must leave no trace in
    // it.
    EXPECT_EQ(std::string(state().current_file_name.begin(), state().current_file_name.end()), "A:NONAME     ");
}

TEST_F(MainMenu, AFontLoadedFromTheMenuGivesTextModeItsCells) {
    const std::string name = own_file_name();
    const auto file = std::filesystem::temp_directory_path() / (name + ".FNT");
    // All zero apart from the cell size in the first two bytes, which is what this test follows.
    std::vector<char> font(5763, 0);
    font[0] = 4;  // cells of 4 x 6 points
    font[1] = 6;
    // The temporary stream closes the file at once, so it is complete before the program loads it.
    std::ofstream(file, std::ios::binary).write(font.data(), static_cast<std::streamsize>(font.size()));
    tap(0, scan::I);
    tap(50, scan::F);
    tap(100, scan::N);
    type_name(f, MENU_MS + 150, name);
    f.tap_at(MENU_MS + 400, scan::ENTER);
    // To the edit screen, where the T that follows starts text mode.
    shifted_tap(600, scan::EQUALS);
    f.tap_at(MENU_MS + 700, 0x14);  // T
    std::uint16_t cell_width = 0;
    std::uint8_t cell_height = 0;
    // Copied while the program runs, as the test compares these values after run() has returned.
    at(800, [&] {
        cell_width = state().text_cell_width;
        cell_height = state().text_cell_height;
    });
    run();
    // Removed before the checks, so that the file does not stay in the temporary folder when one
    // fails.
    std::filesystem::remove(file);
    EXPECT_EQ(cell_width, 4);
    EXPECT_EQ(cell_height, 6);
}
