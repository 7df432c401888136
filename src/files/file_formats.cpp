/*
 * Moves pictures, forms, fonts, fill patterns and blocks between DOS files and the program's
 * memory. A load sets the extension, opens the record file, asks for the bytes it needs and only
 * then reads them straight to where they are used; a save creates the file, writes it and closes
 * it. Pictures, forms, fonts and patterns take one call each, while a block is spread over
 * several: open, header, lead-in and colours to load, create, header, colours and close to save.
 * Those calls share the one open file and the two span words in the state, so they must come in
 * that order.
 */
#include "files/file_formats.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <stdexcept>

#include "control/continuation.h"
#include "control/memory_layout.h"
#include "control/program_memory.h"
#include "platform/memory.h"
#include "raster/picture_layout.h"
#include "raster/video_mode.h"
#include "textui/status_fields.h"
#include "state/edit_modes.h"
#include "state/editor_state.h"
#include "state/fill_pattern.h"
#include "state/font.h"

namespace chroma {

namespace {

// The block header is read into, and written from, the two span words as the
// record holds them: one after the other, low byte first as DOS's files have it.
static_assert(offsetof(EditorState, span_y) == offsetof(EditorState, span_x) + 2 &&
                  block_file::SPAN_Y_AT == block_file::SPAN_X_AT + 2,
              "the spans are the block header's two words, in its order");
static_assert(std::endian::native == std::endian::little, "the record's words are the file's little-endian words");

template <class F>
platform::FarPtr field_address(Context& ctx, const F& field) {
    return platform::memory::address_of_field(ctx.state_address, ctx.state, field);
}

// Segment 0 means that no undo copy exists, and saving from it would write low memory out as a
// picture, so it throws.
platform::FarPtr undo_copy(const EditorState& s) {
    if (s.undo_copy_segment == 0) throw std::logic_error("the undo copy has not been placed in memory");
    return {s.undo_copy_segment, 0};
}

// Both pattern operations call this before they touch the file, so a slot of 4 or more throws with
// no file opened or created.
FillPattern& pattern_slot(EditorState& s, std::uint8_t slot) {
    if (slot >= FILL_PATTERN_COUNT) throw std::logic_error("there are four fill patterns");
    return s.fill_patterns[slot];
}

platform::FarPtr at_offset(platform::FarPtr base, std::uint16_t offset) {
    return {base.segment, static_cast<std::uint16_t>(base.offset + offset)};
}

// The header goes to the file from the program's work buffer, as every
// record's bytes come from somewhere in memory.
void write_bsave_header(Context& ctx) {
    const platform::FarPtr buffer = work_buffer_address(ctx);
    for (std::uint16_t i = 0; i < bsave::HEADER_BYTES; ++i)
        platform::memory::write8(ctx.pc, at_offset(buffer, i), bsave::HEADER[i]);
    write_bytes(ctx, buffer, bsave::HEADER_BYTES);
}

}  // namespace

void load_picture_file(Context& ctx) {
    EditorState& s = ctx.state;
    set_file_extension(ctx, PICTURE_EXTENSION);
    open_record_file(ctx);
    // Asked before the mode is set, while the screen still shows what it did.
    require_file_bytes(ctx, bsave::FILE_BYTES_READ);
    set_video_mode(ctx);
    s.edit_screen_active = FLAG_ON;
    skip_bytes(ctx, bsave::HEADER_BYTES);
    read_bytes(ctx, picture_address(0), bsave::LENGTH);
    // The colour bytes lie in the image's gap, so they are read back from screen memory and exist
    // there only after the read above.
    s.background = background_from_file(platform::memory::read8(ctx.pc, picture_address(bsave::BACKGROUND_IN_IMAGE)));
    s.palette = palette_from_file(platform::memory::read8(ctx.pc, picture_address(bsave::PALETTE_IN_IMAGE)));
    enter_menu(ctx);
}

void save_picture_file(Context& ctx) {
    const EditorState& s = ctx.state;
    set_file_extension(ctx, PICTURE_EXTENSION);
    create_record_file(ctx);
    const platform::FarPtr picture = undo_copy(s);
    // The two bytes are put into the undo copy itself, so that the image goes out in one piece
    // with them in place.
    platform::memory::write8(ctx.pc, at_offset(picture, bsave::BACKGROUND_IN_IMAGE), s.background);
    platform::memory::write8(ctx.pc, at_offset(picture, bsave::PALETTE_IN_IMAGE), s.palette);
    write_bsave_header(ctx);
    write_bytes(ctx, picture, bsave::LENGTH);
    close_written_file(ctx);
}

void load_form_file(Context& ctx) {
    const EditorState& s = ctx.state;
    // Tested first, so that the control block's extension stays as it was when there is nowhere to
    // read to.
    if (s.form_buffer_segment == 0) return;
    set_file_extension(ctx, PICTURE_EXTENSION);
    open_record_file(ctx);
    require_file_bytes(ctx, bsave::FILE_BYTES_READ);
    skip_bytes(ctx, bsave::HEADER_BYTES);
    read_bytes(ctx, {s.form_buffer_segment, 0}, bsave::LENGTH);
}

void load_font_file(Context& ctx) {
    set_file_extension(ctx, FONT_EXTENSION);
    open_record_file(ctx);
    require_file_bytes(ctx, FONT_BYTES);
    read_bytes(ctx, code_area_address(ctx, layout::FONT_OFFSET), FONT_BYTES);
    Font& font = font_of(ctx);
    // The read has already replaced the cell sizes with the file's, so each is brought into range
    // in place before text is drawn with it.
    font.cell_width = cell_from_file(font.cell_width, FONT_CELL_WIDTH_MAXIMUM);
    font.cell_height = cell_from_file(font.cell_height, FONT_CELL_HEIGHT_MAXIMUM);
}

void load_pattern_file(Context& ctx, std::uint8_t slot) {
    FillPattern& pattern = pattern_slot(ctx.state, slot);
    set_file_extension(ctx, PATTERN_EXTENSION);
    open_record_file(ctx);
    require_file_bytes(ctx, PATTERN_FILE_BYTES);
    read_bytes(ctx, field_address(ctx, pattern), PATTERN_FILE_BYTES);
    for (auto& row : pattern)
        for (std::uint8_t& cell : row) cell = colour_from_file(cell);
}

void save_pattern_file(Context& ctx, std::uint8_t slot) {
    const FillPattern& pattern = pattern_slot(ctx.state, slot);
    set_file_extension(ctx, PATTERN_EXTENSION);
    create_record_file(ctx);
    write_bytes(ctx, field_address(ctx, pattern), PATTERN_FILE_BYTES);
    close_written_file(ctx);
}

// The header is looked at where the open has put it, at the start of the
// first record, and left there for read_block_header.
void open_block_file(Context& ctx) {
    const EditorState& s = ctx.state;
    set_file_extension(ctx, BLOCK_EXTENSION);
    open_record_file(ctx);
    require_file_bytes(ctx, block_file::HEADER_BYTES);
    // Low byte first: the bytes 40h and 01h give 0140h, a span word of 320.
    auto word_at = [&](std::uint16_t at) {
        return static_cast<std::uint16_t>(s.record_buffer[at] | (s.record_buffer[at + 1] << 8));
    };
    // The points' size depends on the spans, hence this second check. They pass through the same
    // limits as in read_block_header, so the size asked for fits the spans the load will use.
    require_file_bytes(ctx, block_file::bytes_for(span_from_file(word_at(block_file::SPAN_X_AT), block_file::SPAN_X_MAXIMUM),
                                             span_from_file(word_at(block_file::SPAN_Y_AT), block_file::SPAN_Y_MAXIMUM)));
}

void read_block_header(Context& ctx) {
    EditorState& s = ctx.state;
    // Starts at span_x but runs on into span_y, which the assertion at the top keeps right behind
    // it.
    read_bytes(ctx, field_address(ctx, s.span_x), block_file::HEADER_BYTES);
    s.span_x = span_from_file(s.span_x, block_file::SPAN_X_MAXIMUM);
    s.span_y = span_from_file(s.span_y, block_file::SPAN_Y_MAXIMUM);
}

// The values are dropped, but reading them moves the stream on; without this call, between the
// header and the first colour, each point would take a value from two places earlier.
void skip_block_lead_in(Context& ctx) {
    read_nibble(ctx);
    read_nibble(ctx);
}

std::uint8_t read_block_colour(Context& ctx) { return colour_from_file(read_nibble(ctx)); }

void create_block_file(Context& ctx) {
    set_file_extension(ctx, BLOCK_EXTENSION);
    create_record_file(ctx);
}

void write_block_header(Context& ctx) {
    write_bytes(ctx, field_address(ctx, ctx.state.span_x), block_file::HEADER_BYTES);
}

void write_block_colour(Context& ctx, std::uint8_t colour_code) {
    write_nibble(ctx, static_cast<std::uint8_t>(colour_code & COLOUR_CODE_MASK));
}

void close_block_file(Context& ctx) { close_written_file(ctx); }

void give_up_block_save(Context& ctx) {
    EditorState& s = ctx.state;
    // In any other mode nothing happens, so enter_file_name can call this every time.
    if (s.selected_mode != MODE_BLOCK_SAVE) return;
    discard_written_file(ctx);
    // Leaving Block Save here also makes a second call harmless, as the test above then returns
    // before discarding anything.
    s.current_mode = s.selected_mode = MODE_DOT;
    // The mode field belongs to the menu, so it is not drawn while the edit screen is up.
    if (s.edit_screen_active == FLAG_OFF) show_mode_field(ctx);
}

}  // namespace chroma
