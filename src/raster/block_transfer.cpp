#include "raster/block_transfer.h"

#include "raster/brush.h"
#include "raster/pen_record.h"
#include "state/editor_state.h"

namespace chroma {

namespace {

// The settings a block operation overrides, and puts back when it is done.
class SettingsKept {
public:
    explicit SettingsKept(EditorState& s)
        : state_(s), colour_(s.current_colour), fill_(s.fill_direction), width_(s.width) {
        s.fill_direction = FILL_OFF;
        s.width = WIDTH_SMALL;
    }
    ~SettingsKept() {
        state_.width = width_;
        state_.fill_direction = fill_;
        state_.current_colour = colour_;
    }
    SettingsKept(const SettingsKept&) = delete;
    SettingsKept& operator=(const SettingsKept&) = delete;

private:
    EditorState& state_;
    std::uint8_t colour_, fill_, width_;
};

// The destination's colour fields follow the colour of the source point it
// stands for: the colour becomes the source's before the destination moves.
void take_source_colour(Context& ctx, PenSlot source) { ctx.state.current_colour = pen_at(ctx, source).under_colour; }

void write_by_precedence(Context& ctx, PenSlot destination) {
    const PenRecord& d = pen_at(ctx, destination);
    if (ctx.state.precedence_off == FLAG_OFF && d.draw_precedence < d.under_precedence) return;
    plot_point(ctx, destination);
}

}  // namespace

void transfer_block(Context& ctx, PenSlot source, PenSlot destination, BlockOrientation orientation) {
    EditorState& s = ctx.state;
    SettingsKept kept(s);
    PenRecord& from = pen_at(ctx, source);
    PenRecord& to = pen_at(ctx, destination);
    int across = +1;
    int down = +1;
    if (orientation == BlockOrientation::upended) {
        down = -1;
        from.y = static_cast<std::uint8_t>(from.y + s.span_y);
    } else if (orientation == BlockOrientation::mirrored) {
        across = -1;
        from.x = static_cast<std::uint16_t>(from.x + s.span_x);
    }
    locate_pen(ctx, source);
    take_source_colour(ctx, source);
    locate_pen(ctx, destination);
    for (unsigned rows = s.span_y + 1u;;) {
        for (unsigned columns = s.span_x + 1u;;) {
            write_by_precedence(ctx, destination);
            if (--columns == 0) break;
            if (across > 0) step_right(ctx, source);
            else step_left(ctx, source);
            take_source_colour(ctx, source);
            step_right(ctx, destination);
        }
        if (--rows == 0) break;
        to.x = static_cast<std::uint16_t>(to.x - s.span_x);
        to.y = static_cast<std::uint8_t>(to.y + 1);
        from.x = static_cast<std::uint16_t>(from.x - across * s.span_x);
        from.y = static_cast<std::uint8_t>(from.y + down);
        locate_pen(ctx, source);
        take_source_colour(ctx, source);
        locate_pen(ctx, destination);
    }
}

void clear_block(Context& ctx, PenSlot pen) {
    EditorState& s = ctx.state;
    SettingsKept kept(s);
    s.current_colour = 0;
    s.precedence_off = FLAG_ON;
    PenRecord& p = pen_at(ctx, pen);
    locate_pen(ctx, pen);
    for (unsigned rows = s.span_y + 1u;;) {
        for (unsigned columns = s.span_x + 1u;;) {
            plot_point(ctx, pen);
            if (--columns == 0) break;
            step_right(ctx, pen);
        }
        if (--rows == 0) break;
        p.x = static_cast<std::uint16_t>(p.x - s.span_x);
        p.y = static_cast<std::uint8_t>(p.y + 1);
        locate_pen(ctx, pen);
    }
    s.precedence_off = FLAG_OFF;
}

}  // namespace chroma
