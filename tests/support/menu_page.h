/*
 * Builds an expected 80 by 25 text page in memory and lists where a real one differs. The
 * constructor paints the whole waiting menu through one writer of text and attributes. A test may
 * then repaint parts of it, such as the prompt area, the arrow, the colour bar or the clock, to
 * follow what the program has done. Later writes replace earlier ones cell by cell, so the order
 * of calls matters wherever they overlap. The comparison at the end takes the finished page and
 * raw adapter bytes.
 */
#pragma once
// The main menu's text page as it should look, built cell by cell from its
// layout, to compare with the text page the program draws (character and
// attribute bytes, row by row, as the adapter keeps them).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace testing_support {

struct Cell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = 0x07;
    bool operator==(const Cell&) const = default;
};

class MenuPage {
public:
    static constexpr int ROWS = 25, COLUMNS = 80;

    // The menu as it waits for a key with the given settings, and no clock drawn yet.
    MenuPage(int palette = 0, int background = 0, int current_colour = 1) {
        // The title fills its row exactly: 28 blanks, 23 characters and 29 blanks make 80, so the
        // whole bar has the attribute 0x1F.
        put(0, 0, 0x1F, std::string(28, ' ') + "The Chromatoscribe (tm)" + std::string(29, ' '));
        put(2, 0, 0x09, "Drawing Options");
        put(2, 20, 0x0C, "Block Options");
        option(2, 49, 0x5F, " I ", " I/O Options");
        const char* drawing[] = {" Dot (Draw)", " Line", " Box", " Circle", " Text", " Paint", " Repaint"};
        // Each letter belongs to the label at the same index, so the two lists must keep the same
        // order and length; the loop bound is that length.
        const char drawing_keys[] = "DLBCTPR";
        for (int i = 0; i < 7; ++i) option(3 + i, 3, 0x1F, std::string(" ") + drawing_keys[i] + " ", drawing[i]);
        const char* blocks[] = {" CopY", " Xfer", " Upend", " Mirror", " Swap Color", " Erase", " Form Xfer", " Zoom"};
        const char block_keys[] = "YXUMSE/Z";
        for (int i = 0; i < 8; ++i) option(3 + i, 23, 0x4F, std::string(" ") + block_keys[i] + " ", blocks[i]);
        option(3, 40, 0x5F, " L ", " Load Picture");
        option(4, 40, 0x5F, " S ", " Save Picture");
        option(5, 40, 0x5F, " / ", " Form Load");
        option(6, 40, 0x5F, " F ", " Font Load");
        // The label's trailing blanks carry it up to the value: the key takes columns 40 to 42,
        // the ten-character label 43 to 52, and the value starts at 53.
        option(9, 40, 0x3F, " F ", " Fill is  ");
        put(9, 53, 0x4F, " Off ");
        option(10, 40, 0x3F, " W ", " Width is ");
        put(10, 53, 0x4F, " Small ");
        option(3, 63, 0x5F, " P ", " Patterns");
        option(4, 67, 0x5F, " L ", " Load");
        option(5, 67, 0x5F, " E ", " Edit");
        option(6, 67, 0x5F, " S ", " Save");
        option(7, 63, 0x5F, " B ", " Blocks");
        option(8, 67, 0x5F, " L ", " Load");
        option(9, 67, 0x5F, " S ", " Save");
        put(12, 3, 0x0D, "\xDB");
        put(13, 2, 0x0D, "\xDB\xDB\xDB");
        put(14, 2, 0x0D, "\xDB+\xDB");
        put(15, 2, 0x0D, "\xDB\xDB\xDB");
        put(16, 3, 0x0D, "\xDB");
        put(13, 7, 0x07, "To Edit and");
        put(14, 7, 0x07, "Return from");
        put(15, 9, 0x07, "Picture!");
        option(13, 23, 0x6F, " N ", " New Picture");
        option(14, 23, 0x6F, " ? ", " Print PIC");
        option(14, 43, 0x1F, " 1..9 ", " Speed is ");
        put(14, 59, 0x1F, " 5 ");
        option(15, 22, 0x6F, " <-- ", " Undo Last Op.");
        put(15, 43, 0x07, "Current Mode is ");
        put(15, 59, 0x1F, " Dot ");
        option(16, 22, 0x6F, " ESC ", " Exit KRO");
        help_lines();
        arrow(current_colour);
        colour_bar(palette, background);
    }

    // Text that reaches column 80 goes on at column 0 of the next row. Nothing checks the row, so
    // the start must lie on the page and the text must end by the last cell of row 24.
    void put(int row, int column, std::uint8_t attribute, std::string_view text) {
        for (char c : text) {
            // The cast keeps codes such as 0xDB right where char is signed.
            cells_[row][column] = {static_cast<std::uint8_t>(c), attribute};
            if (++column == COLUMNS) column = 0, ++row;
        }
    }
    // The prompt area's three rows cleared, as a dialog begins.
    void clear_prompt_area() {
        for (int row = 18; row <= 20; ++row) put(row, 0, 0x07, std::string(COLUMNS, ' '));
    }
    void help_lines() {
        clear_prompt_area();
        put(18, 10, 0x0F, " Use ");
        put(18, 15, 0x4F, " SHIFT ");
        put(18, 22, 0x0F, " with Option Letter for Repeat Feature.");
        // One attribute a letter, from 0x09 for C to 0x0D for R; the S that follows continues the
        // run with 0x0E.
        for (int i = 0; i < 5; ++i) put(19, i, static_cast<std::uint8_t>(0x09 + i), std::string(1, "COLOR"[i]));
        put(19, 5, 0x0E, "S ");
        put(19, 7, 0x0F, ": Arrow points at Current Color. Change with ");
        put(19, 52, 0x4F, " SPACE ");
        put(19, 59, 0x0F, " or Function Keys.");
        put(19, 76, 0x07, " ");  // the key wait's space over the final "."
        put(20, 4, 0x1F, " ! ");
        put(20, 7, 0x0F, " Color Precedence,  ");
        put(20, 27, 0x2F, " - ");
        put(20, 30, 0x0F, " Palette Change,    ");
        put(20, 50, 0x3F, " # ");
        put(20, 53, 0x0F, " BG Color Change");
    }
    void arrow(int colour) {
        // Clearing the row first removes an arrow drawn for another colour. For colour 1 the new
        // one takes columns 13 to 15, centred over the bar at 12 to 16.
        put(22, 0, 0x07, std::string(79, ' '));
        put(22, 10 * colour + 3, 0x4F, " \x19 ");
    }
    // `palette` must be 0 to 2 and each precedence 0 to 3, since they index the tables below
    // unchecked.
    void colour_bar(int palette, int background, std::array<int, 8> precedence = {0, 1, 1, 1, 1, 1, 1, 1}) {
        static constexpr std::uint8_t attributes[3][4] = {{0, 0x0A, 0x0C, 0x0E}, {0, 0x0B, 0x0D, 0x0F}, {0, 0x07, 0x07, 0x0F}};
        static constexpr const char* marks[4] = {" ", "-", "=", "\xF0"};
        put(23, 3, 0x07, "F1        F2        F3        F4        F7        F8        F9        F10");
        // Colour 0 has a solid bar only when the background is not 0 and the palette is not 2; the
        // background number then serves as the bar's foreground attribute.
        if (palette == 2 || background == 0) put(24, 2, 0x07, "[   ]");
        else put(24, 2, static_cast<std::uint8_t>(background), "\xDB\xDB\xDB\xDB\xDB");
        for (int c = 1; c < 4; ++c) put(24, 10 * c + 2, attributes[palette][c], "\xDB\xDB\xDB\xDB\xDB");
        // The block left of a label fills the gap after the previous mark: for p = 1 it covers
        // columns 48 to 51, between the mark at 47 and the label at 52. The first label has none.
        for (int p = 0; p < 4; ++p) {
            put(24, 10 * (4 + p) + 2, 0x70, " #" + std::to_string(p + 1) + "# ");
            if (p != 0) put(24, 10 * (4 + p) - 2, 0x70, "\xDB\xDB\xDB\xDB");
        }
        // The mark sits directly after its colour's bar: colour 1 has its bar at 12 to 16 and its
        // mark at 17.
        for (int c = 0; c < 8; ++c) put(24, 10 * c + 7, 0x07, marks[precedence[c]]);
    }

    // The clock's date from column 0 and its time from column 69, in the title bar.
    void clock(std::string_view date, std::string_view time) {
        // A date longer than 24 characters would run into cells that the comparison does not treat
        // as clock.
        put(0, 0, 0x1F, date);
        put(0, 69, 0x1F, time);
    }

    Cell at(int row, int column) const { return cells_[row][column]; }

private:
    // The label starts where the key ends, so a wider key such as " 1..9 " pushes it right.
    void option(int row, int column, std::uint8_t key_attribute, const std::string& key, const std::string& label) {
        put(row, column, key_attribute, key);
        put(row, column + static_cast<int>(key.size()), 0x0F, label);
    }

    // Cells that nothing writes keep Cell's defaults, a blank in 0x07, and are compared like the
    // rest.
    std::array<std::array<Cell, COLUMNS>, ROWS> cells_{};
};

// Where the clock writes on the title bar: the date from column 0 (at most
// 24 cells), the time from column 69.
inline bool clock_cell(int row, int column) { return row == 0 && (column < 24 || column >= 69); }

enum class Clock { compared, ignored };

// The cells of a text page (character, attribute, character, ...) that differ
// from the expected page, one line each, for a readable failure.
inline std::string page_differences(const MenuPage& expected, const std::uint8_t* page, Clock clock = Clock::ignored) {
    // Stays empty when the pages agree, so a test can expect an empty string.
    std::string out;
    for (int row = 0; row < MenuPage::ROWS; ++row)
        for (int column = 0; column < MenuPage::COLUMNS; ++column) {
            // Only the clock's own cells are passed over; the title between them, at columns 28 to
            // 50, is still compared.
            if (clock == Clock::ignored && clock_cell(row, column)) continue;
            const Cell want = expected.at(row, column);
            // A row is 80 cells of two bytes: row 14, column 59 has its character at 14 * 160 +
            // 118 = 2358 and its attribute at 2359.
            const Cell got{page[row * 160 + column * 2], page[row * 160 + column * 2 + 1]};
            if (want != got)
                out += "(" + std::to_string(row) + ", " + std::to_string(column) + "): want '" +
                       std::string(1, static_cast<char>(want.character)) + "'/" + std::to_string(want.attribute) +
                       " got '" + std::string(1, static_cast<char>(got.character)) + "'/" +
                       std::to_string(got.attribute) + "\n";
        }
    return out;
}

}  // namespace testing_support
