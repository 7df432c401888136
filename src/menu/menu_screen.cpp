/*
 * Paints the menu's text page from constant tables of positions, attributes and texts, so a change
 * of layout is mostly a change of table. The three functions here don't call one another: clearing
 * wipes the whole page and so has to come before the drawing, while the menu body and the help
 * lines can each be drawn again alone. Drawing touches just the cells its texts cover, and
 * whatever stood in the gaps between them stays.
 */
#include "menu/menu_screen.h"

#include <array>
#include <span>

#include "platform/cga.h"
#include "platform/memory.h"
#include "textui/status_fields.h"
#include "textui/text_screen.h"

namespace chroma {

namespace {

// At two bytes a cell this is 4096 bytes; an 80 x 25 screen shows 2000 cells, so clearing also
// covers the 48 beyond them.
constexpr std::uint16_t TEXT_PAGE_CELLS = 2048;

struct ScreenPiece {
    // Row first, then column. The closing $ of a text takes no cell: " Use $" at {18, 10} fills
    // columns 10 to 14, and the next piece starts at 15. A text that changes length needs its
    // right-hand neighbours moved.
    TextPos at;
    std::uint8_t attribute;
    ScreenText text;
};

// An option: its key box in the column's attribute, its label in bright white right after.
struct MenuOption {
    // The box's first cell, a space. The dialogs blink the letter through cell constants of their
    // own, one column further right (" L " at {3, 40} has its letter at {3, 41}), so moving such
    // an option means changing both.
    TextPos at;
    std::uint8_t key_attribute;
    ScreenText key_box;
    ScreenText label;
};

constexpr std::uint8_t LABEL_ATTRIBUTE = 0x0F;
// The high digit is the background and the low digit the bright white letter. Bit 7 would make the
// box blink, so these values stay below 0x80.
constexpr std::uint8_t DRAWING_KEYS = 0x1F;
constexpr std::uint8_t BLOCK_KEYS = 0x4F;
constexpr std::uint8_t IO_KEYS = 0x5F;
constexpr std::uint8_t SETTING_KEYS = 0x3F;
constexpr std::uint8_t OTHER_KEYS = 0x6F;
constexpr std::uint8_t PLUS_SIGN_ATTRIBUTE = 0x0D;

// A hex escape swallows every hex digit that follows it, so a digit or a letter A to F can't stand
// directly after \xDB in the same literal.
constexpr auto SCREEN_PIECES = std::to_array<ScreenPiece>({
    {{0, 0}, 0x1F, "                            The Chromatoscribe (tm)                             $"},
    {{2, 0}, 0x09, "Drawing Options$"},
    {{2, 20}, 0x0C, "Block Options$"},
    // The plus sign of full blocks, and what its key does.
    {{12, 3}, PLUS_SIGN_ATTRIBUTE, "\xDB$"},
    {{13, 2}, PLUS_SIGN_ATTRIBUTE, "\xDB\xDB\xDB$"},
    {{14, 2}, PLUS_SIGN_ATTRIBUTE, "\xDB+\xDB$"},
    {{15, 2}, PLUS_SIGN_ATTRIBUTE, "\xDB\xDB\xDB$"},
    {{16, 3}, PLUS_SIGN_ATTRIBUTE, "\xDB$"},
    {{13, 7}, PLAIN_ATTRIBUTE, "To Edit and$"},
    {{14, 7}, PLAIN_ATTRIBUTE, "Return from$"},
    {{15, 9}, PLAIN_ATTRIBUTE, "Picture!$"},
    {{15, 43}, PLAIN_ATTRIBUTE, "Current Mode is $"},
});

// The keys at columns 40, 63 and 67 are those of the I/O Options dialog and its
// Patterns and Blocks branches, which " I " opens.
constexpr auto MENU_OPTIONS = std::to_array<MenuOption>({
    {{2, 49}, IO_KEYS, " I $", " I/O Options$"},
    {{3, 3}, DRAWING_KEYS, " D $", " Dot (Draw)$"},
    {{4, 3}, DRAWING_KEYS, " L $", " Line$"},
    {{5, 3}, DRAWING_KEYS, " B $", " Box$"},
    {{6, 3}, DRAWING_KEYS, " C $", " Circle$"},
    {{7, 3}, DRAWING_KEYS, " T $", " Text$"},
    {{8, 3}, DRAWING_KEYS, " P $", " Paint$"},
    {{9, 3}, DRAWING_KEYS, " R $", " Repaint$"},
    {{3, 23}, BLOCK_KEYS, " Y $", " CopY$"},
    {{4, 23}, BLOCK_KEYS, " X $", " Xfer$"},
    {{5, 23}, BLOCK_KEYS, " U $", " Upend$"},
    {{6, 23}, BLOCK_KEYS, " M $", " Mirror$"},
    {{7, 23}, BLOCK_KEYS, " S $", " Swap Color$"},
    {{8, 23}, BLOCK_KEYS, " E $", " Erase$"},
    {{9, 23}, BLOCK_KEYS, " / $", " Form Xfer$"},
    {{10, 23}, BLOCK_KEYS, " Z $", " Zoom$"},
    {{3, 40}, IO_KEYS, " L $", " Load Picture$"},
    {{4, 40}, IO_KEYS, " S $", " Save Picture$"},
    {{5, 40}, IO_KEYS, " / $", " Form Load$"},
    {{6, 40}, IO_KEYS, " F $", " Font Load$"},
    {{9, 40}, SETTING_KEYS, " F $", " Fill is  $"},
    {{10, 40}, SETTING_KEYS, " W $", " Width is $"},
    {{3, 63}, IO_KEYS, " P $", " Patterns$"},
    {{4, 67}, IO_KEYS, " L $", " Load$"},
    {{5, 67}, IO_KEYS, " E $", " Edit$"},
    {{6, 67}, IO_KEYS, " S $", " Save$"},
    {{7, 63}, IO_KEYS, " B $", " Blocks$"},
    {{8, 67}, IO_KEYS, " L $", " Load$"},
    {{9, 67}, IO_KEYS, " S $", " Save$"},
    {{13, 23}, OTHER_KEYS, " N $", " New Picture$"},
    {{14, 23}, OTHER_KEYS, " ? $", " Print PIC$"},
    {{14, 43}, DRAWING_KEYS, " 1..9 $", " Speed is $"},
    {{15, 22}, OTHER_KEYS, " <-- $", " Undo Last Op.$"},
    {{16, 22}, OTHER_KEYS, " ESC $", " Exit KRO$"},
});

// The second row's "COLORS " rises through six attributes, one a letter.
constexpr auto HELP_PIECES = std::to_array<ScreenPiece>({
    {{18, 10}, LABEL_ATTRIBUTE, " Use $"},
    {{18, 15}, BLOCK_KEYS, " SHIFT $"},
    {{18, 22}, LABEL_ATTRIBUTE, " with Option Letter for Repeat Feature.$"},
    {{19, 0}, 0x09, "C$"},
    {{19, 1}, 0x0A, "O$"},
    {{19, 2}, 0x0B, "L$"},
    {{19, 3}, 0x0C, "O$"},
    {{19, 4}, 0x0D, "R$"},
    {{19, 5}, 0x0E, "S $"},
    {{19, 7}, LABEL_ATTRIBUTE, ": Arrow points at Current Color. Change with $"},
    {{19, 52}, BLOCK_KEYS, " SPACE $"},
    {{19, 59}, LABEL_ATTRIBUTE, " or Function Keys.$"},
    {{20, 4}, DRAWING_KEYS, " ! $"},
    {{20, 7}, LABEL_ATTRIBUTE, " Color Precedence,  $"},
    {{20, 27}, 0x2F, " - $"},
    {{20, 30}, LABEL_ATTRIBUTE, " Palette Change,    $"},
    {{20, 50}, SETTING_KEYS, " # $"},
    {{20, 53}, LABEL_ATTRIBUTE, " BG Color Change$"},
});

void print_pieces(Context& ctx, std::span<const ScreenPiece> pieces) {
    for (const ScreenPiece& piece : pieces) print_at(ctx, piece.at, piece.attribute, piece.text);
}

}  // namespace

void clear_text_page(Context& ctx) {
    // The attribute goes in the high byte and the character in the low one: attribute 0x07 with a
    // space gives 0x0720.
    constexpr std::uint16_t blank_cell = PLAIN_ATTRIBUTE << 8 | ' ';
    for (std::uint16_t cell = 0; cell < TEXT_PAGE_CELLS; ++cell)
        platform::memory::write16(
            ctx.pc, {platform::cga::FRAME_BUFFER_SEGMENT, static_cast<std::uint16_t>(2 * cell)}, blank_cell);
}

void draw_menu_screen(Context& ctx) {
    print_pieces(ctx, SCREEN_PIECES);
    for (const MenuOption& option : MENU_OPTIONS) {
        // The label has no position of its own; it starts where the box ended, so boxes of
        // different widths such as " 1..9 " need no extra column in the table.
        const TextPos after_key = print_at(ctx, option.at, option.key_attribute, option.key_box);
        print_at(ctx, after_key, LABEL_ATTRIBUTE, option.label);
    }
    // The labels for fill, width, speed and mode stop short of their values, which come from the
    // current state through these calls.
    show_fill_setting(ctx);
    show_width_setting(ctx);
    show_speed_setting(ctx);
    show_mode_field(ctx);
    draw_colour_bar(ctx);
}

// Text left by a dialog would show through at the row starts, such as columns 0 to 9 of row 18,
// unless the prompt area is cleared first.
void draw_help_lines(Context& ctx) { print_pieces(ctx, HELP_PIECES); }

}  // namespace chroma
