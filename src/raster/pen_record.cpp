/*
 * Moves pens over the CGA picture and reads, writes or inverts the single point under one. A pen's
 * coordinates, byte offset, pixel index and mask describe the same point and must change together:
 * placement computes them from x and y, while the steps adjust them in place. Both then refresh
 * the colour fields, which are read through the new address, so the refresh has to come last.
 * Point operations use the stored address as it stands, so a pen whose x or y was set directly
 * must be located before it is used.
 */
#include "raster/pen_record.h"

#include "platform/memory.h"
#include "state/direction_code.h"
#include "state/shared_types.h"

namespace chroma {

namespace {
std::uint8_t picture_byte(Context& ctx, const PenRecord& p);
void set_picture_byte(Context& ctx, const PenRecord& p, std::uint8_t value);
int right_limit(const EditorState& s, const PenRecord& p);
int bottom_limit(const EditorState& s, const PenRecord& p);
void toggle_bank(PenRecord& p);
bool in_odd_bank(const PenRecord& p);
}  // namespace

std::uint8_t drawing_code(const EditorState& state, std::uint16_t x, std::uint16_t y) {
    if (!is_pattern_colour(state.current_colour)) return state.current_colour;
    const FillPattern& pattern = state.fill_patterns.at(pattern_number(state.current_colour));
    return pattern_entry(pattern, x, y) & COLOUR_CODE_MASK;
}

PenRecord& pen_at(Context& ctx, PenSlot pen) { return ctx.state.pens.at(pen); }

void locate_pen(Context& ctx, PenSlot pen) {
    PenRecord& p = pen_at(ctx, pen);
    p.byte_offset = picture_byte_offset(p.x, p.y);
    p.pixel_index = pixel_index_of(p.x);
    p.pixel_mask = pixel_mask_of(p.pixel_index);
    refresh_pen_colours(ctx, pen);
}

void place_pen(Context& ctx, PenSlot pen, std::uint16_t x, std::uint8_t y) {
    PenRecord& p = pen_at(ctx, pen);
    p.x = x;
    p.y = y;
    locate_pen(ctx, pen);
}

// Needs the offset, index and mask to be up to date. The fields are a snapshot: a later write to
// the picture or change of colour does not show in them until the next refresh.
void refresh_pen_colours(Context& ctx, PenSlot pen) {
    const EditorState& s = ctx.state;
    PenRecord& p = pen_at(ctx, pen);
    const std::uint8_t shift = pixel_shift(p.pixel_index);
    p.write_bits = static_cast<std::uint8_t>(drawing_code(s, p.x, p.y) << shift);
    p.draw_precedence = s.precedence.at(s.current_colour);
    p.under_colour = static_cast<std::uint8_t>((picture_byte(ctx, p) & p.pixel_mask) >> shift);
    // The masked and shifted value is a two-bit code, 0 to 3, so it is used as an index without a
    // range check.
    p.under_precedence = s.precedence[p.under_colour];
}

// The row above lies in the other bank; going from the even bank up into the
// odd one also means going back one row of that bank.
void step_up(Context& ctx, PenSlot pen) {
    PenRecord& p = pen_at(ctx, pen);
    if (p.y <= ctx.state.y_min) return;
    --p.y;
    toggle_bank(p);
    // From row 2 at offset 80, the toggle gives 0x2050, which is row 3; taking off 80 gives
    // 0x2000, the start of row 1.
    if (in_odd_bank(p)) p.byte_offset -= ROW_BYTES;
    refresh_pen_colours(ctx, pen);
}

void step_down(Context& ctx, PenSlot pen) {
    PenRecord& p = pen_at(ctx, pen);
    if (p.y >= bottom_limit(ctx.state, p)) return;
    ++p.y;
    toggle_bank(p);
    // From row 1 at 0x2000 the toggle gives 0, which is row 0; adding 80 reaches row 2.
    if (!in_odd_bank(p)) p.byte_offset += ROW_BYTES;
    refresh_pen_colours(ctx, pen);
}

void step_left(Context& ctx, PenSlot pen) {
    PenRecord& p = pen_at(ctx, pen);
    // Stopping at x_min also keeps the unsigned x from wrapping below 0.
    if (p.x <= ctx.state.x_min) return;
    --p.x;
    if (p.pixel_index == 0) {
        p.pixel_index = LAST_PIXEL_INDEX;
        p.pixel_mask = RIGHTMOST_PIXEL_MASK;
        --p.byte_offset;
    } else {
        --p.pixel_index;
        p.pixel_mask = static_cast<std::uint8_t>(p.pixel_mask << 2);
    }
    refresh_pen_colours(ctx, pen);
}

void step_right(Context& ctx, PenSlot pen) {
    PenRecord& p = pen_at(ctx, pen);
    if (p.x >= right_limit(ctx.state, p)) return;
    ++p.x;
    if (p.pixel_index == LAST_PIXEL_INDEX) {
        p.pixel_index = 0;
        p.pixel_mask = LEFTMOST_PIXEL_MASK;
        ++p.byte_offset;
    } else {
        ++p.pixel_index;
        // The leftmost point has the highest two bits of the byte, so a step right shifts the mask
        // down: 0xC0, 0x30, 0x0C, 0x03.
        p.pixel_mask = static_cast<std::uint8_t>(p.pixel_mask >> 2);
    }
    refresh_pen_colours(ctx, pen);
}

void step_direction(Context& ctx, PenSlot pen, std::uint8_t code) {
    if (!is_direction_code(code)) return;
    // The two parts are independent, so a diagonal move against a side bound still slides up or
    // down along it.
    switch (horizontal_part(code)) {
        case HORIZONTAL_LEFT: step_left(ctx, pen); break;
        case HORIZONTAL_RIGHT: step_right(ctx, pen); break;
        default: break;
    }
    switch (vertical_part(code)) {
        case VERTICAL_UP: step_up(ctx, pen); break;
        case VERTICAL_DOWN: step_down(ctx, pen); break;
        default: break;
    }
}

void start_next_block_row(Context& ctx, PenSlot pen) {
    PenRecord& p = pen_at(ctx, pen);
    // span_x is a distance, not a count: with span_x 7 a row has 8 points, and the pen goes back
    // from x 17 to x 10. The bounds are not consulted here.
    p.x = static_cast<std::uint16_t>(p.x - ctx.state.span_x);
    p.y = static_cast<std::uint8_t>(p.y + 1);
    locate_pen(ctx, pen);
}

// The whole record is copied, marker and colour fields included.
void copy_pen(Context& ctx, PenSlot to, PenSlot from) { pen_at(ctx, to) = pen_at(ctx, from); }

// In this order, so that the old newest point is not lost.
void push_point_history(Context& ctx) {
    copy_pen(ctx, PEN_PREVIOUS, PEN_NEWEST);
    copy_pen(ctx, PEN_NEWEST, PEN_LIVE);
}

// There is one scratch slot, so a second save replaces the first and pairs cannot be nested.
void save_scratch_pen(Context& ctx, PenSlot pen) { copy_pen(ctx, PEN_SCRATCH, pen); }
void restore_scratch_pen(Context& ctx, PenSlot pen) { copy_pen(ctx, pen, PEN_SCRATCH); }

std::uint8_t read_pen_point(Context& ctx, PenSlot pen) {
    const PenRecord& p = pen_at(ctx, pen);
    // Read from the picture rather than from under_colour, so it includes writes made since the
    // last refresh.
    return static_cast<std::uint8_t>((picture_byte(ctx, p) & p.pixel_mask) >> pixel_shift(p.pixel_index));
}

void write_pen_point(Context& ctx, PenSlot pen) {
    const PenRecord& p = pen_at(ctx, pen);
    const auto kept = static_cast<std::uint8_t>(picture_byte(ctx, p) & ~p.pixel_mask);
    set_picture_byte(ctx, p, static_cast<std::uint8_t>(kept | (p.write_bits & p.pixel_mask)));
}

void invert_pen_point(Context& ctx, PenSlot pen) {
    const PenRecord& p = pen_at(ctx, pen);
    // Flipping both bits of the point makes the operation its own inverse.
    set_picture_byte(ctx, p, static_cast<std::uint8_t>(picture_byte(ctx, p) ^ p.pixel_mask));
}

namespace {

std::uint8_t picture_byte(Context& ctx, const PenRecord& p) {
    return platform::memory::read8(ctx.pc, picture_address(p.byte_offset));
}

void set_picture_byte(Context& ctx, const PenRecord& p, std::uint8_t value) {
    platform::memory::write8(ctx.pc, picture_address(p.byte_offset), value);
}

// A pen standing for a block's top-left corner keeps the whole block inside the bounds.
int right_limit(const EditorState& s, const PenRecord& p) {
    // Computed as int, so a span larger than x_max gives a negative limit that refuses the step
    // instead of a huge unsigned one.
    return int{s.x_max} - (p.marker == MARKER_BLOCK ? int{s.span_x} : 0);
}

int bottom_limit(const EditorState& s, const PenRecord& p) {
    return int{s.y_max} - (p.marker == MARKER_BLOCK ? int{s.span_y} : 0);
}

// The offsets within a bank stay below 0x2000, so this one bit selects the bank and can be flipped
// without disturbing the rest.
void toggle_bank(PenRecord& p) { p.byte_offset ^= ODD_BANK_OFFSET; }
bool in_odd_bank(const PenRecord& p) { return (p.byte_offset & ODD_BANK_OFFSET) != 0; }

}  // namespace

}  // namespace chroma
