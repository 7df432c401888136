#include "modes/zoom.h"

#include <algorithm>

#include "control/continuation.h"
#include "input/key_input.h"
#include "platform/memory.h"
#include "raster/brush.h"
#include "raster/cursor_drawing.h"
#include "raster/pen_record.h"
#include "raster/settings_override.h"
#include "raster/video_mode.h"
#include "state/edit_modes.h"
#include "state/editor_state.h"
#include "textui/cell_grid.h"

namespace chroma {

namespace {

// The block covers 26 columns and 20 rows of points.
constexpr std::uint16_t ZOOM_SPAN_X = 25;
constexpr std::uint16_t ZOOM_SPAN_Y = 19;
constexpr std::uint16_t ZOOM_COLUMNS = ZOOM_SPAN_X + 1;
constexpr std::uint16_t ZOOM_ROWS = ZOOM_SPAN_Y + 1;
static_assert(ZOOM_COLUMNS * ZOOM_ROWS == ZOOM_CELL_COUNT);
static_assert(ZOOM_COLUMNS <= GRID_LAST_COLUMN_ON_SCREEN);

// The cursor's point near the block's middle.
constexpr std::uint16_t ZOOM_LEFT_OF_CURSOR = 13;
constexpr std::uint8_t ZOOM_ABOVE_CURSOR = 10;

constexpr ScreenText ZOOM_TITLE = "                               *** Block Zoom ***                               $";

// Where the grid editor shows the block: one cell a point, from row 1 and
// column 1, with the cursor starting in the middle.
constexpr std::uint8_t ZOOM_GRID_FIRST = 1;
constexpr std::uint8_t ZOOM_GRID_START_COLUMN = 13;
constexpr std::uint8_t ZOOM_GRID_START_ROW = 10;

// The block's points, row by row from the top and each row from the left,
// from the live pen on the block's corner.
void read_block(Context& ctx) {
    EditorState& s = ctx.state;
    locate_pen(ctx, PEN_LIVE);
    std::size_t cell = 0;
    for (std::uint16_t row = 0; row < ZOOM_ROWS; ++row)
        for (std::uint16_t column = 0; column < ZOOM_COLUMNS; ++column) {
            s.zoom_cells[cell++] = pen_at(ctx, PEN_LIVE).under_colour & COLOUR_CODE_MASK;
            if (column < ZOOM_SPAN_X) step_right(ctx, PEN_LIVE);
            else if (row < ZOOM_SPAN_Y) start_next_block_row(ctx, PEN_LIVE);
        }
}

// Every point is written, changed or not: the grid showed the points as they
// are, so what it gives back is the piece as the user wants it, whatever the
// precedences say.
void write_block(Context& ctx) {
    EditorState& s = ctx.state;
    const SettingsOverride over_anything(ctx, POINTS_OVER_ANYTHING);
    std::size_t cell = 0;
    s.current_colour = s.zoom_cells[cell] & COLOUR_CODE_MASK;
    locate_pen(ctx, PEN_LIVE);
    for (std::uint16_t row = 0; row < ZOOM_ROWS; ++row)
        for (std::uint16_t column = 0; column < ZOOM_COLUMNS; ++column) {
            plot_point(ctx, PEN_LIVE);
            if (++cell == ZOOM_CELL_COUNT) break;
            // The colour first, so that the move gives the pen the point's colour bits.
            s.current_colour = s.zoom_cells[cell] & COLOUR_CODE_MASK;
            if (column < ZOOM_SPAN_X) step_right(ctx, PEN_LIVE);
            else start_next_block_row(ctx, PEN_LIVE);
        }
}

// The text screen: the picture waits in the undo copy meanwhile.
std::uint8_t edit_zoomed_block(Context& ctx) {
    EditorState& s = ctx.state;
    keep_picture_in_undo_copy(ctx);
    show_grid_screen(ctx, ZOOM_TITLE);
    s.grid_first_col = ZOOM_GRID_FIRST;
    s.grid_last_col = static_cast<std::uint8_t>(ZOOM_GRID_FIRST + ZOOM_COLUMNS - 1);
    s.grid_first_row = ZOOM_GRID_FIRST;
    s.grid_last_row = static_cast<std::uint8_t>(ZOOM_GRID_FIRST + ZOOM_ROWS - 1);
    s.grid_cursor_col = ZOOM_GRID_START_COLUMN;
    s.grid_cursor_row = ZOOM_GRID_START_ROW;
    s.grid_cells = platform::memory::address_of_field(ctx.state_address, s, s.zoom_cells).offset;
    const std::uint8_t key = edit_cell_grid(ctx);
    set_video_mode(ctx);
    put_back_kept_picture(ctx);
    return key;
}

}  // namespace

void zoom_setup(Context& ctx) {
    EditorState& s = ctx.state;
    s.width = WIDTH_SMALL;
    set_drawing_bounds(ctx);
    s.current_mode = MODE_APPLY;
    s.points_needed = 1;
    s.keep_cursor_image = 0;
    s.span_x = ZOOM_SPAN_X;
    s.span_y = ZOOM_SPAN_Y;
    const PenRecord& live = s.pens[PEN_LIVE];
    const auto x = static_cast<std::uint16_t>(live.x > ZOOM_LEFT_OF_CURSOR ? live.x - ZOOM_LEFT_OF_CURSOR : 0);
    const auto y = static_cast<std::uint8_t>(live.y > ZOOM_ABOVE_CURSOR ? live.y - ZOOM_ABOVE_CURSOR : 0);
    place_pen(ctx, PEN_LIVE, std::min<std::uint16_t>(x, PICTURE_WIDTH - 1 - ZOOM_SPAN_X),
              std::min<std::uint8_t>(y, PICTURE_HEIGHT - 1 - ZOOM_SPAN_Y));
    toggle_block_outline(ctx, PEN_LIVE);
}

void zoom_handler(Context& ctx) {
    EditorState& s = ctx.state;
    copy_pen(ctx, PEN_NEWEST, PEN_LIVE);
    pen_at(ctx, PEN_NEWEST).marker = MARKER_NONE;
    read_block(ctx);
    const std::uint8_t key = edit_zoomed_block(ctx);
    copy_pen(ctx, PEN_LIVE, PEN_NEWEST);
    write_block(ctx);
    if (key != KEY_ESC) enter_menu(ctx);
    // The outline back on the piece just edited; the next point zooms where it then stands.
    s.current_mode = MODE_APPLY;
    copy_pen(ctx, PEN_LIVE, PEN_NEWEST);
    toggle_block_outline(ctx, PEN_LIVE);
    s.points_needed = 1;
    s.keep_cursor_image = 0;
}

}  // namespace chroma
