#include "modes/text_mode.h"

#include <algorithm>

#include "control/program_memory.h"
#include "raster/brush.h"
#include "raster/cursor_drawing.h"
#include "raster/pen_record.h"
#include "raster/settings_override.h"
#include "state/direction_code.h"
#include "state/editor_state.h"
#include "state/font.h"

namespace chroma {

namespace {

// The right neighbour of the glyph's current point, written first if the
// glyph has a point there. The steps are clamped at the drawing bounds, so a
// cell cut by the edge is squeezed against it.
void glyph_point_then_right(Context& ctx, bool set) {
    if (set) brush_plot(ctx, PEN_LIVE);
    step_right(ctx, PEN_LIVE);
}

// Pen 2 keeps the cell's top-left corner and pen 1 the start of the row of
// points being drawn. With width Medium each glyph point is two points wide;
// with Large each glyph row is drawn twice as well. Every glyph point is one
// point with no fill run, whatever the brush.
void draw_glyph(Context& ctx, std::uint8_t character) {
    EditorState& s = ctx.state;
    push_point_history(ctx);
    push_point_history(ctx);
    const SettingsOverride glyph_points(ctx, {.fill_off = true, .single_point = true});
    const Font& font = font_of(ctx);
    const bool wide = s.width != WIDTH_SMALL;
    const int passes = s.width == WIDTH_LARGE ? 2 : 1;
    bool first_row_of_points = true;
    for (std::uint32_t row = 0; row < font.cell_height; ++row) {
        for (int pass = 0; pass < passes; ++pass) {
            if (!first_row_of_points) {
                copy_pen(ctx, PEN_LIVE, PEN_NEWEST);
                step_down(ctx, PEN_LIVE);
                copy_pen(ctx, PEN_NEWEST, PEN_LIVE);
            }
            first_row_of_points = false;
            for (std::uint32_t column = 0; column < font.cell_width; ++column) {
                const bool set = glyph_point(font, character, row, column);
                glyph_point_then_right(ctx, set);
                if (wide) glyph_point_then_right(ctx, set);
            }
        }
    }
    copy_pen(ctx, PEN_LIVE, PEN_PREVIOUS);
}

// One cell to the right, or back to the left edge on the same row of cells.
void advance_cursor(Context& ctx) {
    EditorState& s = ctx.state;
    PenRecord& live = s.pens[PEN_LIVE];
    const unsigned x = live.x + s.text_cell_width;
    live.x = static_cast<std::uint16_t>(x > s.text_x_limit ? 0 : x);
    locate_pen(ctx, PEN_LIVE);
    toggle_marker(ctx, PEN_LIVE);
    live.marker = MARKER_CROSS;
    s.pens[PEN_NEWEST].marker = MARKER_NONE;
    s.pens[PEN_PREVIOUS].marker = MARKER_NONE;
}

}  // namespace

void setup_text_grid(Context& ctx) {
    EditorState& s = ctx.state;
    const Font& font = font_of(ctx);
    const unsigned width = font.cell_width * (s.width != WIDTH_SMALL ? 2u : 1u);
    const unsigned height = font.cell_height * (s.width == WIDTH_LARGE ? 2u : 1u);
    const auto w = static_cast<std::uint16_t>(std::clamp<unsigned>(width, 1, TEXT_CELL_MAX_WIDTH));
    const auto h = static_cast<std::uint8_t>(std::clamp<unsigned>(height, 1, TEXT_CELL_MAX_HEIGHT));
    s.text_cell_width = w;
    s.text_cell_height = h;
    s.text_x_limit = static_cast<std::uint16_t>((PICTURE_WIDTH / w - 1) * w);
    s.text_y_limit = static_cast<std::uint8_t>((PICTURE_HEIGHT / h - 1) * h);
    // A cursor right of the last whole cell stays on the column whose cell
    // the picture's edge cuts.
    PenRecord& live = s.pens[PEN_LIVE];
    live.x = static_cast<std::uint16_t>(live.x / w * w);
    live.y = static_cast<std::uint8_t>(live.y / h * h);
    locate_pen(ctx, PEN_LIVE);
    s.keep_cursor_image = 0;
    toggle_marker(ctx, PEN_LIVE);
    s.points_needed = 1;
}

void step_text_cell(Context& ctx, PenSlot pen, std::uint8_t direction) {
    const EditorState& s = ctx.state;
    PenRecord& p = pen_at(ctx, pen);
    if (is_direction_code(direction)) {
        const int w = s.text_cell_width;
        const int h = s.text_cell_height;
        const std::uint8_t across = horizontal_part(direction);
        const std::uint8_t down = vertical_part(direction);
        if (across == HORIZONTAL_LEFT && p.x - w >= 0) p.x = static_cast<std::uint16_t>(p.x - w);
        if (across == HORIZONTAL_RIGHT && p.x + w <= s.text_x_limit) p.x = static_cast<std::uint16_t>(p.x + w);
        if (down == VERTICAL_DOWN && p.y + h <= s.text_y_limit) p.y = static_cast<std::uint8_t>(p.y + h);
        if (down == VERTICAL_UP && p.y - h >= 0) p.y = static_cast<std::uint8_t>(p.y - h);
    }
    locate_pen(ctx, pen);
}

void draw_character(Context& ctx, std::uint8_t character) {
    erase_all_markers(ctx);
    if (character >= FONT_FIRST_CHARACTER) draw_glyph(ctx, character);
    advance_cursor(ctx);
}

void text_handler(Context& ctx) {
    EditorState& s = ctx.state;
    s.pens[PEN_LIVE].marker = MARKER_CROSS;
    toggle_marker(ctx, PEN_LIVE);
    s.points_needed = 1;
}

}  // namespace chroma
