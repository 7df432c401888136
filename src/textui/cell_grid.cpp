#include "textui/cell_grid.h"

#include <algorithm>
#include <chrono>
#include <span>

#include "input/device_config.h"
#include "input/input_poll.h"
#include "input/key_input.h"
#include "platform/bios_video.h"
#include "platform/cga.h"
#include "platform/cpu.h"
#include "platform/memory.h"
#include "state/edit_modes.h"
#include "state/editor_state.h"
#include "textui/dos_text.h"
#include "textui/status_fields.h"

namespace chroma {

namespace {

// About ten passes a second: a held direction moves the cursor about ten cells a second.
constexpr auto GRID_PASS_PAUSE = std::chrono::milliseconds(100);

constexpr ScreenText CELL_BLANKS = "   $";
// Three light shades: the cursor's cell, its colours kept.
constexpr ScreenText CURSOR_MARK = "\xB0\xB0\xB0$";
constexpr std::string_view CURSOR_MARK_SHOWN = "\xB0\xB0\xB0";
constexpr std::string_view CURSOR_MARK_REMOVED = "   ";

constexpr std::uint8_t KEY_TO_MENU = '+';

// The pad's 320 x 200 points are spread over 26 columns and 20 rows, the
// largest grid, so that one pad cell is 12 x 10 points.
constexpr std::uint16_t PAD_POINTS_PER_COLUMN = 12;
constexpr std::uint16_t PAD_POINTS_PER_ROW = 10;
constexpr std::uint16_t PAD_COLUMNS = 26;
constexpr std::uint16_t PAD_ROWS = 20;

// The grid's keys only need the poll's own readings; it runs no commands.
void no_command(Context&, KeyChoice) {}
void no_typing(Context&) {}

std::uint8_t columns_of(const EditorState& s) { return static_cast<std::uint8_t>(s.grid_last_col - s.grid_first_col + 1); }
std::uint8_t rows_of(const EditorState& s) { return static_cast<std::uint8_t>(s.grid_last_row - s.grid_first_row + 1); }

std::span<std::uint8_t> grid_cells(Context& ctx) {
    const EditorState& s = ctx.state;
    return platform::memory::bytes(ctx.pc, {ctx.state_address.segment, s.grid_cells},
                                   std::size_t{columns_of(s)} * rows_of(s));
}

std::uint8_t& cell_at(Context& ctx, std::uint8_t column, std::uint8_t row) {
    const EditorState& s = ctx.state;
    const std::size_t index = static_cast<std::size_t>(row - s.grid_first_row) * columns_of(s) + (column - s.grid_first_col);
    return grid_cells(ctx)[index];
}

TextPos screen_position(std::uint8_t column, std::uint8_t row) { return {row, grid_screen_column(column)}; }

std::uint8_t attribute_of_cell(Context& ctx, std::uint8_t column, std::uint8_t row) {
    return cell_attribute(ctx.state.palette, ctx.state.background, cell_at(ctx, column, row));
}

// The mark goes through DOS's string output at the text cursor: characters
// only, so the cell keeps its colours.
void print_mark(Context& ctx, std::string_view mark) {
    const EditorState& s = ctx.state;
    set_text_cursor(ctx, screen_position(s.grid_cursor_col, s.grid_cursor_row));
    print_through_dos(ctx, mark);
}
void show_mark(Context& ctx) { print_mark(ctx, CURSOR_MARK_SHOWN); }
void remove_mark(Context& ctx) { print_mark(ctx, CURSOR_MARK_REMOVED); }

void draw_grid(Context& ctx) {
    const EditorState& s = ctx.state;
    for (std::uint8_t row = s.grid_first_row; row <= s.grid_last_row; ++row)
        for (std::uint8_t column = s.grid_first_col; column <= s.grid_last_col; ++column)
            print_at(ctx, screen_position(column, row), attribute_of_cell(ctx, column, row), CELL_BLANKS);
}

// A diagonal at an edge keeps its other half.
void move_by_direction(Context& ctx, std::uint8_t direction) {
    EditorState& s = ctx.state;
    remove_mark(ctx);
    const bool left = direction >= 1 && direction <= 3;
    const bool right = direction >= 7 && direction <= 9;
    const bool up = direction == 1 || direction == 4 || direction == 7;
    const bool down = direction == 3 || direction == 6 || direction == 9;
    if (left && s.grid_cursor_col > s.grid_first_col) --s.grid_cursor_col;
    if (right && s.grid_cursor_col < s.grid_last_col) ++s.grid_cursor_col;
    if (up && s.grid_cursor_row > s.grid_first_row) --s.grid_cursor_row;
    if (down && s.grid_cursor_row < s.grid_last_row) ++s.grid_cursor_row;
    show_mark(ctx);
}

// The first column and row of a grid as large as the largest need the keys or
// the joystick: the pad's scale starts one cell in.
void move_to_pad(Context& ctx) {
    EditorState& s = ctx.state;
    if (s.pad_x == NONE_WORD) return;
    remove_mark(ctx);
    const unsigned column = s.grid_first_col + (s.pad_x / PAD_POINTS_PER_COLUMN + 1u) * columns_of(s) / PAD_COLUMNS;
    const unsigned row = s.grid_first_row + (s.pad_y / PAD_POINTS_PER_ROW + 1u) * rows_of(s) / PAD_ROWS;
    s.grid_cursor_col = static_cast<std::uint8_t>(std::min<unsigned>(column, s.grid_last_col));
    s.grid_cursor_row = static_cast<std::uint8_t>(std::min<unsigned>(row, s.grid_last_row));
    show_mark(ctx);
}

// A device that is active this pass has the say over the keyboard's direction.
void move_cursor(Context& ctx) {
    EditorState& s = ctx.state;
    if (s.device_active == FLAG_OFF) {
        if (s.key_direction != DIRECTION_NONE) move_by_direction(ctx, s.key_direction);
        return;
    }
    if (device_config_of(ctx).device_type == DEVICE_JOYSTICK) {
        if (s.joystick_direction != DIRECTION_NONE) move_by_direction(ctx, s.joystick_direction);
        return;
    }
    move_to_pad(ctx);
}

// A cell that already holds the colour is left as it is on the screen too.
void paint_cursor_cell(Context& ctx) {
    EditorState& s = ctx.state;
    if (s.point_confirmed == FLAG_OFF) return;
    std::uint8_t& cell = cell_at(ctx, s.grid_cursor_col, s.grid_cursor_row);
    if (cell == s.current_colour) return;
    cell = s.current_colour;
    print_at(ctx, screen_position(s.grid_cursor_col, s.grid_cursor_row),
             attribute_of_cell(ctx, s.grid_cursor_col, s.grid_cursor_row), CURSOR_MARK);
}

enum class KeyOutcome { next_pass, finished };

// The other function keys are simply not the grid's: they pass without a beep.
KeyOutcome take_key(Context& ctx) {
    EditorState& s = ctx.state;
    const std::uint8_t key = s.typed_char;
    if (key == 0) return KeyOutcome::next_pass;
    if (key >= KEY_F1 && key <= KEY_F4) {
        s.current_colour = static_cast<std::uint8_t>(key - KEY_F1);
        show_colour_arrow(ctx);
        return KeyOutcome::next_pass;
    }
    if (key >= KEY_F5) return KeyOutcome::next_pass;
    if (key == KEY_TO_MENU || key == KEY_ESC) return KeyOutcome::finished;
    beep(ctx);
    return KeyOutcome::next_pass;
}

}  // namespace

std::uint8_t cell_attribute(std::uint8_t palette, std::uint8_t background, std::uint8_t code) {
    const std::uint8_t solid = code & COLOUR_CODE_MASK;
    const std::uint8_t colour =
        solid == 0 ? background : PALETTE_ATTRIBUTES[std::min<std::size_t>(palette, PALETTE_COUNT - 1)][solid];
    const std::uint8_t shown = colour & 0x0F;
    return static_cast<std::uint8_t>(shown << 4 | (shown ^ 0x0F));
}

void show_grid_screen(Context& ctx, ScreenText title) {
    platform::bios_video::set_mode(ctx.pc, platform::bios_video::MODE_TEXT_80X25);
    platform::cga::write_mode_control(ctx.pc, platform::cga::MODE_TEXT_80_NO_BLINK);
    print_at(ctx, {0, 0}, 0x1F, title);
    draw_colour_bar(ctx);
    if (is_pattern_colour(ctx.state.current_colour)) ctx.state.current_colour = 1;
    show_colour_arrow(ctx);
}

// The editor runs as Dot, so that the poll reports the Space bar and the
// button as held for as long as they are down: holding one paints every cell
// the cursor stops on.
std::uint8_t edit_cell_grid(Context& ctx) {
    EditorState& s = ctx.state;
    const std::uint8_t mode = s.current_mode;
    s.current_mode = MODE_DOT;
    s.held_key_index = NONE_WORD;
    draw_grid(ctx);
    show_mark(ctx);
    s.grid_edit_active = FLAG_ON;
    const PollKeys keys{{}, no_command, no_typing};
    for (;;) {
        set_text_cursor(ctx, screen_position(s.grid_cursor_col, s.grid_cursor_row));
        poll_input(ctx, keys);
        move_cursor(ctx);
        paint_cursor_cell(ctx);
        platform::cpu::pause(ctx.pc, GRID_PASS_PAUSE);
        if (take_key(ctx) == KeyOutcome::finished) break;
    }
    const std::uint8_t key = s.typed_char;
    s.grid_edit_active = FLAG_OFF;
    s.current_mode = mode;
    return key;
}

}  // namespace chroma
