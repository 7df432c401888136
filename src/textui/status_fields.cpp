/*
 * Draws the mode field, the colour bar and the arrow from the record, which it only reads. The
 * pieces of a row are chained: each print returns the position after its text, and the next piece
 * starts there. The column sums and the widths of the texts therefore depend on each other, and a
 * label of another length would shift what follows it.
 */
#include "textui/status_fields.h"

#include "state/edit_modes.h"

namespace chroma {

namespace {

constexpr ScreenTextList MODE_NAMES =
    " Dot $ Line $ Box $ Circle $ Text $ Paint $ Repaint $ Copy $ Xfer $ Upend $ Mirror $ Swap $ Erase $ Form $ Zoom $$";
// Room for the longest combination: " BLK" (4), " Mirror " (8) and " (RPT) " (7) make 19.
constexpr std::uint8_t MODE_FIELD_CELLS = 19;
constexpr std::uint8_t PLAIN_MODE_ATTRIBUTE = 0x1F;
constexpr std::uint8_t BLOCK_MODE_ATTRIBUTE = 0x4F;
constexpr ScreenText BLOCK_MARK = " BLK$";
constexpr ScreenText REPEAT_MARK = " (RPT) $";

constexpr std::uint8_t ARROW_CELLS = 79;
constexpr std::uint8_t ARROW_ATTRIBUTE = 0x4F;
constexpr ScreenText ARROW = " \x19 $";

constexpr ScreenText BAR_LABELS = "F1        F2        F3        F4        F7        F8        F9        F10$";
constexpr std::uint8_t BAR_LABEL_COLUMN = 3;
constexpr std::uint8_t PATTERN_ATTRIBUTE = 0x70;
constexpr ScreenText EMPTY_BOX = "[   ]$";
constexpr ScreenText COLOUR_BOX = "\xDB\xDB\xDB\xDB\xDB$";
constexpr ScreenText PATTERN_BLOCKS = "\xDB\xDB\xDB\xDB$";
constexpr std::array<ScreenText, FILL_PATTERN_COUNT> PATTERN_LABELS{" #1# $", " #2# $", " #3# $", " #4# $"};

// Colour 1 starts at column 12, its five cells end at 16, and its mark falls on 17, where
// precedence_mark_column puts it.
constexpr std::uint8_t box_column(std::uint8_t colour) { return static_cast<std::uint8_t>(10 * colour + 2); }

// The bar's first row-24 cell, the colour-0 box: the background itself, or an
// empty box where it would not show (black, or the two-colour mode).
TextPos draw_background_box(Context& ctx) {
    const EditorState& s = ctx.state;
    const TextPos at{COLOUR_BAR_ROW, box_column(0)};
    // Both boxes are five cells wide, so the mark after them lands in the same column either way.
    if (s.palette == PALETTE_TWO_COLOUR || s.background == 0) return print_at(ctx, at, PLAIN_ATTRIBUTE, EMPTY_BOX);
    return print_at(ctx, at, s.background, COLOUR_BOX);
}

TextPos draw_mark(Context& ctx, TextPos at, std::uint8_t colour) {
    // The mask keeps the index within the four marks; a larger one would print nothing and leave
    // the old mark standing.
    return print_list_item(ctx, at, PLAIN_ATTRIBUTE, PRECEDENCE_MARKS, ctx.state.precedence[colour] & 3);
}

}  // namespace

TextPos show_mode_field(Context& ctx) {
    const EditorState& s = ctx.state;
    // The names differ in length, so without this the tail of a longer one would stay behind a
    // shorter one.
    clear_field(ctx, MODE_FIELD_POSITION, MODE_FIELD_CELLS);
    TextPos at = MODE_FIELD_POSITION;
    const bool block_mode = s.current_mode >= MODE_COPY;
    const std::uint8_t attribute = block_mode ? BLOCK_MODE_ATTRIBUTE : PLAIN_MODE_ATTRIBUTE;
    if (block_mode) at = print_at(ctx, at, attribute, BLOCK_MARK);
    at = print_list_item(ctx, at, attribute, MODE_NAMES, s.current_mode);
    // Repeat counts as on while bit 7 is clear.
    if ((s.repeat_flag & 0x80) == 0) at = print_at(ctx, at, attribute, REPEAT_MARK);
    return at;
}

// Every cell the bar writes has the same width whatever the values, so it is
// drawn over the old bar without clearing it.
void draw_colour_bar(Context& ctx) {
    const EditorState& s = ctx.state;
    print_at(ctx, {COLOUR_BAR_LABEL_ROW, BAR_LABEL_COLUMN}, PLAIN_ATTRIBUTE, BAR_LABELS);
    TextPos at = draw_mark(ctx, draw_background_box(ctx), 0);
    for (std::uint8_t colour = 1; colour < 4; ++colour) {
        // The remainder keeps a palette number beyond the table from reading outside it.
        at = print_at(ctx, {COLOUR_BAR_ROW, box_column(colour)}, PALETTE_ATTRIBUTES[s.palette % PALETTE_COUNT][colour],
                      COLOUR_BOX);
        at = draw_mark(ctx, at, colour);
    }
    for (std::uint8_t pattern = 0; pattern < FILL_PATTERN_COUNT; ++pattern) {
        // From the second pattern on, four blocks, a five-cell label and the mark add up to ten
        // cells, which keeps the marks on the ten-column step.
        if (pattern != 0) at = print_at(ctx, at, PATTERN_ATTRIBUTE, PATTERN_BLOCKS);
        else at = {COLOUR_BAR_ROW, box_column(FIRST_PATTERN_COLOUR)};
        at = print_at(ctx, at, PATTERN_ATTRIBUTE, PATTERN_LABELS[pattern]);
        at = draw_mark(ctx, at, static_cast<std::uint8_t>(FIRST_PATTERN_COLOUR + pattern));
    }
}

void show_colour_arrow(Context& ctx) {
    clear_field(ctx, {COLOUR_ARROW_ROW, 0}, ARROW_CELLS);
    // For colour 2 the text starts at column 23, so the arrow itself stands at 24, the middle of
    // the box in columns 22 to 26.
    print_at(ctx, {COLOUR_ARROW_ROW, static_cast<std::uint8_t>(10 * ctx.state.current_colour + 3)}, ARROW_ATTRIBUTE,
             ARROW);
}

void show_precedence_mark(Context& ctx, std::uint8_t colour) {
    const TextPos at{COLOUR_BAR_ROW, precedence_mark_column(colour)};
    clear_field(ctx, at, 1);
    draw_mark(ctx, at, colour);
}

}  // namespace chroma
