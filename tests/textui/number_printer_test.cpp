// The decimal printer: what lands on the text page at the cursor, where the
// cursor is left, and the hardware cursor hidden afterwards.

#include "textui/number_printer.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/cga.h"
#include "support/text_mode_fixture.h"
#include "textui/text_screen.h"

namespace {

using chroma::TextPos;
using namespace testing_support;

constexpr TextPos START{5, 10};
constexpr std::uint8_t BACKGROUND = '.';
constexpr std::uint8_t CELL_ATTRIBUTE = 0x4E;

class NumberPrinterTest : public TextModeTest {
protected:
    // A page of dots, the cursor at START and the hardware cursor on the page.
    void prepare_page() {
        fill_page(BACKGROUND, CELL_ATTRIBUTE);
        chroma::set_text_cursor(ctx(), START);
        machine().cga().set_crtc(machine::crtc::CURSOR_HIGH, 0x00);
    }
};

struct Case {
    std::int16_t value;
    std::uint8_t width;
    const char* printed;
};

TEST_F(NumberPrinterTest, PrintsTheFieldAtTheCursorKeepingTheCellsAttributes) {
    const Case cases[] = {
        {5, 2, "05"},         {12, 2, "12"},        {-5, 2, "-5"},         {-5, 3, "-05"},
        {-12, 2, "-12"},      {1984, 0, "1984"},    {0, 0, "0"},           {0, 2, "00"},
        {-1, 0, "-1"},        {123, 2, "123"},      {7, 6, "000007"},      {-7, 6, "-00007"},
        {32767, 0, "32767"},  {-32768, 0, "-32768"}, {-32768, 6, "-32768"}, {59, 1, "59"},
        {9, 9, "000009"},  // wider than the buffer's six places: six wide
    };
    for (const Case& c : cases) {
        prepare_page();
        const std::string expected = c.printed;
        const auto end = TextPos{START.row, static_cast<std::uint8_t>(START.column + expected.size())};

        chroma::print_number(ctx(), c.value, c.width);

        const std::string label = std::to_string(c.value) + " in width " + std::to_string(c.width);
        EXPECT_EQ(text_at(START, expected.size() + 1), expected + static_cast<char>(BACKGROUND)) << label;
        for (std::uint8_t column = START.column; column <= end.column; ++column)
            EXPECT_EQ(attribute_at({START.row, column}), CELL_ATTRIBUTE) << label << ", column " << int(column);
        EXPECT_EQ(bios_cursor(), end) << label;
        EXPECT_EQ(machine().cga().crtc(machine::crtc::CURSOR_HIGH), 0xFF) << label;
    }
}

}  // namespace
