// The text page toolkit as the screens use it: what lands in the cells of the
// page at segment 0xB800, where the BIOS cursor stands, and the CRT
// controller's cursor register.

#include "textui/text_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/cga.h"
#include "support/text_mode_fixture.h"

namespace {

using chroma::TextPos;
using namespace testing_support;

// The high byte of the cursor's cell address. The page's last cell is 24 * 80 + 79 = 1999, or
// 0x7CF, so a cursor on the page has at most 7 here.
constexpr std::uint8_t HIDDEN = 0xFF;
// The linear address of 0040:0060 in the BIOS data area, a word with the cursor's end line in the
// low byte and its start line in the high byte.
constexpr std::uint32_t BIOS_CURSOR_SHAPE = 0x460;

class TextScreenTest : public TextModeTest {
protected:
    std::uint8_t cursor_location_high() { return machine().cga().crtc(machine::crtc::CURSOR_HIGH); }
    // Zero puts the cursor's address within the page, so a HIDDEN read later must come from the
    // call under test.
    void show_cursor_register() { machine().cga().set_crtc(machine::crtc::CURSOR_HIGH, 0x00); }
};

// --- the cursor ---

TEST_F(TextScreenTest, SetTextCursorMovesTheBiosCursorAndHidesTheHardwareOne) {
    show_cursor_register();

    chroma::set_text_cursor(ctx(), {7, 12});

    EXPECT_EQ(bios_cursor(), (TextPos{7, 12}));
    EXPECT_EQ(cursor_location_high(), HIDDEN) << "past the page, so the adapter draws no cursor";
}

TEST_F(TextScreenTest, TeletypeOutputLandsWhereTheHiddenCursorWasSet) {
    chroma::set_text_cursor(ctx(), {5, 40});

    // Teletype output is given no position: it goes to the BIOS cursor, which has to be right even
    // while the hardware cursor is off the page.
    platform::bios_video::teletype(pc(), 'Z');

    EXPECT_EQ(character_at({5, 40}), 'Z');
}

TEST_F(TextScreenTest, HideHardwareCursorWritesOnlyTheCursorRegister) {
    chroma::set_text_cursor(ctx(), {3, 4});
    show_cursor_register();
    // Compared with its own earlier value, since the call may write only the high half of the
    // address pair.
    const std::uint8_t cursor_low = machine().cga().crtc(machine::crtc::CURSOR_LOW);

    chroma::hide_hardware_cursor(ctx());

    EXPECT_EQ(cursor_location_high(), HIDDEN);
    EXPECT_EQ(machine().cga().crtc(machine::crtc::CURSOR_LOW), cursor_low);
    EXPECT_EQ(bios_cursor(), (TextPos{3, 4}));
}

TEST_F(TextScreenTest, HideCursorShapeSetsStartAndEndLinesToFF) {
    chroma::hide_cursor_shape(ctx());

    // One 16-bit read covers both the start and the end line in the BIOS's copy; the adapter's two
    // registers are checked after it.
    EXPECT_EQ(machine().memory().read16(BIOS_CURSOR_SHAPE), 0xFFFF);
    EXPECT_EQ(machine().cga().crtc(machine::crtc::CURSOR_START), 0xFF);
    EXPECT_EQ(machine().cga().crtc(machine::crtc::CURSOR_END), 0xFF);
}

// --- print_at ---

TEST_F(TextScreenTest, PrintAtWritesEachCharacterInTheAttributeAndReturnsThePositionAfterIt) {
    show_cursor_register();

    // The '$' ends the text and takes no cell, so five characters from column 10 leave the
    // position at column 15.
    const TextPos after = chroma::print_at(ctx(), {4, 10}, 0x1E, "Line $");

    EXPECT_EQ(after, (TextPos{4, 15}));
    EXPECT_EQ(text_at({4, 10}, 5), "Line ");
    for (std::uint8_t column = 10; column < 15; ++column) EXPECT_EQ(attribute_at({4, column}), 0x1E);
    EXPECT_EQ(character_at({4, 15}), ' ') << "the '$' is never shown";
    EXPECT_EQ(attribute_at({4, 15}), 0x07);
    EXPECT_EQ(bios_cursor(), after);
    EXPECT_EQ(cursor_location_high(), HIDDEN);
}

TEST_F(TextScreenTest, EightyCharactersFromTheCornerFillRowZeroAndReturnRowOne) {
    const std::string line(80, '=');

    // The last character lands in column 79, and the position returned has already wrapped to a
    // cell that nothing has been written to.
    const TextPos after = chroma::print_at(ctx(), {0, 0}, 0x70, line + "$");

    EXPECT_EQ(after, (TextPos{1, 0}));
    EXPECT_EQ(text_at({0, 0}, 80), line);
    EXPECT_EQ(attribute_at({0, 79}), 0x70);
    EXPECT_EQ(character_at({1, 0}), ' ');
    EXPECT_EQ(attribute_at({1, 0}), 0x07);
    EXPECT_EQ(bios_cursor(), (TextPos{1, 0}));
}

TEST_F(TextScreenTest, TextPastColumn79ContinuesAtColumnZeroOfTheNextRow) {
    // Columns 75 to 79 take five of the eight characters; the other three go to columns 0 to 2 of
    // row 4.
    const TextPos after = chroma::print_at(ctx(), {3, 75}, 0x4F, "ABCDEFGH$");

    EXPECT_EQ(text_at({3, 75}, 5), "ABCDE");
    EXPECT_EQ(text_at({4, 0}, 3), "FGH");
    EXPECT_EQ(attribute_at({4, 2}), 0x4F);
    EXPECT_EQ(after, (TextPos{4, 3}));
}

TEST_F(TextScreenTest, ChainedPrintsContinueWhereTheLastOneEnded) {
    TextPos at = chroma::print_at(ctx(), {2, 49}, 0x70, " I $");
    // Starts at the returned position, column 49 + 3 = 52, and its 12 characters end at column 64.
    at = chroma::print_at(ctx(), at, 0x07, " I/O Options$");

    EXPECT_EQ(text_at({2, 49}, 15), " I  I/O Options");
    EXPECT_EQ(attribute_at({2, 50}), 0x70);
    EXPECT_EQ(attribute_at({2, 52}), 0x07);
    EXPECT_EQ(at, (TextPos{2, 64}));
}

TEST_F(TextScreenTest, PrintAtShowsNothingPastTheLastCellOfThePage) {
    const auto before = frame_buffer();

    // Only two of the four characters fit, but the position counts all four: 24 * 80 + 78 + 4 =
    // 2002, which is row 25, column 2, already off the page.
    const TextPos after = chroma::print_at(ctx(), {24, 78}, 0x1F, "WXYZ$");

    EXPECT_EQ(text_at({24, 78}, 2), "WX");
    EXPECT_EQ(after, (TextPos{25, 2}));
    // The frame buffer is longer than the page's 4000 bytes, so a write past the last cell would
    // show in the rest of it.
    const auto now = frame_buffer();
    EXPECT_TRUE(std::equal(now.begin() + PAGE_BYTES, now.end(), before.begin() + PAGE_BYTES))
        << "nothing beyond row 24, column 79 changes";
}

TEST_F(TextScreenTest, PrintAtShowsCodePage437BytesAsTheyAre) {
    // These bytes are above 0x7F, where a char may be negative, and must still reach the cells
    // unchanged.
    chroma::print_at(ctx(), {6, 0}, 0x07, "\xC9\xCD\xBB$");

    EXPECT_EQ(text_at({6, 0}, 3), "\xC9\xCD\xBB");
}

TEST_F(TextScreenTest, PrintAtTakesATextHeldAsBytes) {
    // There is no closing zero: the '$' alone ends the text, and the bytes after it must stay off
    // the page.
    const std::uint8_t name[] = {'P', 'I', 'C', '1', '$', 'x', 'x'};

    const TextPos after = chroma::print_at(ctx(), {19, 28}, 0x0E, chroma::as_screen_text(name));

    EXPECT_EQ(text_at({19, 28}, 5), "PIC1 ");
    EXPECT_EQ(after, (TextPos{19, 32}));
}

// --- print_list_item ---

constexpr chroma::ScreenTextList DIRECTIONS = " Off $ Up $ Down $$";

// Each item ends with '$' and an empty item ends the list, so DIRECTIONS has the indexes 0 to 2.
TEST_F(TextScreenTest, PrintListItemPrintsTheItemOfThatIndex) {
    struct Case {
        std::uint8_t index;
        std::string shown;
    };
    for (const Case& c : {Case{0, " Off "}, Case{1, " Up "}, Case{2, " Down "}}) {
        SCOPED_TRACE(c.shown);
        fill_page(' ', 0x07);

        const TextPos after = chroma::print_list_item(ctx(), {9, 53}, 0x4F, DIRECTIONS, c.index);

        EXPECT_EQ(text_at({9, 53}, c.shown.size() + 1), c.shown + " ");
        EXPECT_EQ(attribute_at({9, 53}), 0x4F);
        EXPECT_EQ(after, (TextPos{9, static_cast<std::uint8_t>(53 + c.shown.size())}));
        EXPECT_EQ(bios_cursor(), after);
    }
}

TEST_F(TextScreenTest, PrintListItemPastTheEndPrintsNothingAndLeavesTheCursor) {
    // 3 is the first index past the items and 255 the largest a byte holds; the search must stop
    // at the list's end for both.
    for (std::uint8_t index : {3, 4, 19, 255}) {
        SCOPED_TRACE(int{index});
        // The cursor starts away from the print position, so a call that moved it there without
        // printing would be noticed.
        chroma::set_text_cursor(ctx(), {1, 1});
        const auto before = frame_buffer();

        const TextPos after = chroma::print_list_item(ctx(), {15, 59}, 0x4F, DIRECTIONS, index);

        EXPECT_EQ(after, (TextPos{15, 59}));
        EXPECT_EQ(frame_buffer(), before);
        EXPECT_EQ(bios_cursor(), (TextPos{1, 1}));
    }
}

TEST_F(TextScreenTest, AnEmptyListHasNoItems) {
    const auto before = frame_buffer();

    // A lone '$' is an empty first item, so the list's end is met at index 0 already.
    EXPECT_EQ(chroma::print_list_item(ctx(), {5, 5}, 0x07, "$", 0), (TextPos{5, 5}));
    EXPECT_EQ(frame_buffer(), before);
}

// --- clear_field, clear_prompt_area ---

TEST_F(TextScreenTest, ClearFieldBlanksCountCellsIntoTheNextRowAndLeavesTheCursorAtTheStart) {
    fill_page('X', 0x1F);

    // Five cells from column 78 are two in row 2 and three in row 3. The seven read below take in
    // one X on either side, to show that neither edge is overrun.
    chroma::clear_field(ctx(), {2, 78}, 5);

    EXPECT_EQ(text_at({2, 77}, 7), "X     X");
    for (TextPos cleared : {TextPos{2, 78}, TextPos{2, 79}, TextPos{3, 0}, TextPos{3, 2}})
        EXPECT_EQ(attribute_at(cleared), 0x07);
    EXPECT_EQ(attribute_at({2, 77}), 0x1F);
    EXPECT_EQ(attribute_at({3, 3}), 0x1F);
    EXPECT_EQ(bios_cursor(), (TextPos{2, 78}));
}

TEST_F(TextScreenTest, ClearPromptAreaBlanksRows18To20Only) {
    fill_page('X', 0x4E);
    show_cursor_register();

    // Blanking starts at column 0 but the prompt position is column 5; the 240 cells read below
    // are the three full rows.
    const TextPos prompt = chroma::clear_prompt_area(ctx());

    EXPECT_EQ(prompt, (TextPos{18, 5}));
    EXPECT_EQ(bios_cursor(), (TextPos{18, 5}));
    EXPECT_EQ(cursor_location_high(), HIDDEN);
    EXPECT_EQ(text_at({18, 0}, 240), std::string(240, ' '));
    for (std::uint8_t row = 18; row <= 20; ++row)
        for (std::uint8_t column = 0; column < 80; ++column) ASSERT_EQ(attribute_at({row, column}), 0x07);
    for (std::uint8_t row : {17, 21}) {
        EXPECT_EQ(text_at({row, 0}, 80), std::string(80, 'X'));
        EXPECT_EQ(attribute_at({row, 0}), 0x4E);
        EXPECT_EQ(attribute_at({row, 79}), 0x4E);
    }
}

// --- highlight_cell, unhighlight_cell ---

TEST_F(TextScreenTest, HighlightSetsTheBlinkBitAndKeepsTheRest) {
    chroma::print_at(ctx(), {2, 50}, 0x70, "I$");

    // Blinking is bit 7 of the attribute: 0x70 with 0x80 set gives 0xF0.
    chroma::highlight_cell(ctx(), {2, 50});
    EXPECT_EQ(attribute_at({2, 50}), 0xF0);
    // The bit must be set and not flipped, as flipping would bring back 0x70 here.
    chroma::highlight_cell(ctx(), {2, 50});
    EXPECT_EQ(attribute_at({2, 50}), 0xF0) << "twice still blinks";
    EXPECT_EQ(character_at({2, 50}), 'I');
    EXPECT_EQ(attribute_at({2, 51}), 0x07);

    chroma::unhighlight_cell(ctx(), {2, 50});
    EXPECT_EQ(attribute_at({2, 50}), 0x70);
    EXPECT_EQ(character_at({2, 50}), 'I');
}

TEST_F(TextScreenTest, UnhighlightOnACellThatDoesNotBlinkChangesNothing) {
    // Bit 7 of 0x1E is clear; flipping it instead of clearing it would give 0x9E.
    chroma::print_at(ctx(), {24, 79}, 0x1E, "Q$");
    const auto before = frame_buffer();

    chroma::unhighlight_cell(ctx(), {24, 79});

    EXPECT_EQ(frame_buffer(), before);
}

// --- the setting fields ---

struct SettingCase {
    const char* name;
    // A pointer to the member lets one loop store a value in whichever setting the case is about.
    std::uint8_t chroma::EditorState::*field;
    chroma::TextPos (*show)(chroma::Context&);
    TextPos at;
    // The cells cleared before printing, as many as the longest value needs: " Right " fills all 7
    // of the fill field.
    std::uint8_t cells;
    std::uint8_t attribute;
    // The text's index is the value stored in the record, so a speed of 0 shows as " 1 ".
    std::vector<std::string> values;
};

const SettingCase SETTINGS[] = {
    {"fill", &chroma::EditorState::fill_direction, chroma::show_fill_setting, {9, 53}, 7, 0x4F,
     {" Off ", " Up ", " Down ", " Right ", " Left "}},
    {"width", &chroma::EditorState::width, chroma::show_width_setting, {10, 53}, 8, 0x4F,
     {" Small ", " Medium ", " Large "}},
    {"speed", &chroma::EditorState::speed, chroma::show_speed_setting, {14, 59}, 3, 0x1F,
     {" 1 ", " 2 ", " 3 ", " 4 ", " 5 ", " 6 ", " 7 ", " 8 ", " 9 "}},
};

TEST_F(TextScreenTest, SettingFieldsShowTheValueOverClearedCells) {
    for (const SettingCase& setting : SETTINGS) {
        for (std::size_t value = 0; value < setting.values.size(); ++value) {
            const std::string& shown = setting.values[value];
            SCOPED_TRACE(std::string(setting.name) + ":" + shown);
            // This character and attribute differ from a cleared cell's and a printed one's, so
            // each cell tells whether it was printed, cleared or left alone.
            fill_page('X', 0x2A);
            state().*setting.field = static_cast<std::uint8_t>(value);

            const TextPos after = setting.show(ctx());

            const auto column = [&](std::size_t i) {
                return TextPos{setting.at.row, static_cast<std::uint8_t>(setting.at.column + i)};
            };
            EXPECT_EQ(after, column(shown.size()));
            // What a shorter value leaves of the field: " Up " takes 4 of 7 cells, so 3 blanks
            // follow, in attribute 0x07 and not in the setting's own.
            const std::string blanks(setting.cells - shown.size(), ' ');
            EXPECT_EQ(text_at(column(0), setting.cells + 1u), shown + blanks + "X");
            for (std::size_t i = 0; i < setting.cells; ++i)
                EXPECT_EQ(attribute_at(column(i)), i < shown.size() ? setting.attribute : 0x07) << i;
            EXPECT_EQ(attribute_at(column(setting.cells)), 0x2A) << "the cell after the field";
            EXPECT_EQ(character_at({setting.at.row, static_cast<std::uint8_t>(setting.at.column - 1)}), 'X');
        }
    }
}

TEST_F(TextScreenTest, ASettingOutsideItsListLeavesTheFieldBlank) {
    for (const SettingCase& setting : SETTINGS) {
        SCOPED_TRACE(setting.name);
        fill_page('X', 0x2A);
        // The first value without a text: 5 for fill, 3 for width, 9 for speed.
        state().*setting.field = static_cast<std::uint8_t>(setting.values.size());

        // With no item to print, the position stays at the field's start, though the field has
        // been cleared.
        EXPECT_EQ(setting.show(ctx()), setting.at);
        EXPECT_EQ(text_at(setting.at, setting.cells), std::string(setting.cells, ' '));
    }
}

}  // namespace
