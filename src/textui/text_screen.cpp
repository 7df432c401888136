/*
 * Prints on the text page through the BIOS and keeps its own count of the position, wrapping and
 * clipping included. List items and settings end in print_at, which cuts the text at its '$' and
 * leaves the cells to print_characters. Two operations go straight to the frame buffer instead:
 * blanking the prompt area and changing the blink bit of a cell. Wherever the cursor is finally
 * left through set_text_cursor, the hardware cursor is hidden again.
 */
#include "textui/text_screen.h"

#include <optional>

#include "platform/bios_data.h"
#include "platform/bios_video.h"
#include "platform/cga.h"
#include "platform/memory.h"

namespace chroma {

namespace {

constexpr std::uint8_t HIDDEN_CURSOR_LOCATION = 0xFF;
constexpr std::uint8_t HIDDEN_CURSOR_LINE = 0xFF;
constexpr std::uint8_t BLANK = 0x20;

constexpr std::uint8_t PROMPT_FIRST_ROW = 18;
constexpr std::uint8_t PROMPT_ROW_COUNT = 3;

// A setting's place, look and texts. The setting's value is the index into `values`, and
// `cells_cleared` has to cover the longest of them, such as the 8 cells of " Medium ".
struct SettingField {
    TextPos at;
    std::uint8_t cells_cleared;
    std::uint8_t attribute;
    ScreenTextList values;
};

constexpr SettingField FILL_FIELD{{9, 53}, 7, 0x4F, " Off $ Up $ Down $ Right $ Left $$"};
constexpr SettingField WIDTH_FIELD{{10, 53}, 8, 0x4F, " Small $ Medium $ Large $$"};
constexpr SettingField SPEED_FIELD{{14, 59}, 3, 0x1F, " 1 $ 2 $ 3 $ 4 $ 5 $ 6 $ 7 $ 8 $ 9 $$"};

TextPos next_cell(TextPos at);
bool on_page(TextPos at);
platform::FarPtr text_page_address(std::uint16_t offset);
void change_attribute_bits(Context& ctx, TextPos at, std::uint8_t keep_mask, std::uint8_t set_bits);
TextPos show_setting(Context& ctx, const SettingField& field, std::uint8_t value);

}  // namespace

std::string_view as_screen_text(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void set_text_cursor(Context& ctx, TextPos at) {
    platform::bios_video::set_cursor(ctx.pc, {at.row, at.column});
    // Has to come second: the BIOS call loads the cursor location registers itself and would bring
    // the cursor back.
    hide_hardware_cursor(ctx);
}

// The cursor location register points past the 2,000 cells of the page, so the
// 6845 draws the cursor nowhere.
void hide_hardware_cursor(Context& ctx) {
    platform::cga::write_crtc(ctx.pc, platform::bios_data::crtc_port(ctx.pc), platform::cga::CRTC_CURSOR_LOCATION_HIGH,
                              HIDDEN_CURSOR_LOCATION);
}

void hide_cursor_shape(Context& ctx) {
    platform::bios_video::set_cursor_shape(ctx.pc, HIDDEN_CURSOR_LINE, HIDDEN_CURSOR_LINE);
}

// The BIOS writes a repeated character along the page without moving the cursor.
void clear_field(Context& ctx, TextPos at, std::uint16_t count) {
    set_text_cursor(ctx, at);
    platform::bios_video::write_character(ctx.pc, BLANK, PLAIN_ATTRIBUTE, count);
}

// The cursor is placed again before every character: the menu clock's tick
// may print elsewhere between two of them.
TextPos print_at(Context& ctx, TextPos at, std::uint8_t attribute, ScreenText text) {
    return print_characters(ctx, at, attribute, shown_part(text));
}

TextPos print_characters(Context& ctx, TextPos at, std::uint8_t attribute, std::string_view characters) {
    TextPos position = at;
    for (char character : characters) {
        // Characters beyond the page are skipped but still counted, so the returned position
        // covers the whole text. A text that fills the last cell returns row 25, column 0.
        if (on_page(position)) {
            platform::bios_video::set_cursor(ctx.pc, {position.row, position.column});
            platform::bios_video::write_character(ctx.pc, static_cast<std::uint8_t>(character), attribute, 1);
        }
        position = next_cell(position);
    }
    set_text_cursor(ctx, position);
    return position;
}

// Each item runs to its '$'; the empty item, or the end of the view, ends the list.
std::optional<ScreenText> list_item(ScreenTextList list, std::uint8_t index) {
    // With " Off $ Up $$" and index 1, the first pass finds the '$' at 5 and drops 6 characters,
    // and the second returns " Up ". With index 2 the third pass finds a '$' at 0, the end of the
    // list.
    for (unsigned number = 0;; ++number) {
        std::size_t end = list.find(TEXT_END);
        if (end == 0 || list.empty()) return std::nullopt;
        // Tested before the missing '$' below, so a last item without one is still found.
        if (number == index) return list.substr(0, end);
        if (end == std::string_view::npos) return std::nullopt;
        list.remove_prefix(end + 1);
    }
}

TextPos print_list_item(Context& ctx, TextPos at, std::uint8_t attribute, ScreenTextList list,
                        std::uint8_t index) {
    std::optional<ScreenText> item = list_item(list, index);
    if (!item) return at;
    return print_at(ctx, at, attribute, *item);
}

TextPos clear_prompt_area(Context& ctx) {
    // Row 18 begins at byte 18 * 160 = 2880; the three rows are 240 cells, or 480 bytes, character
    // and attribute in turn.
    const std::uint16_t first = text_cell_offset({PROMPT_FIRST_ROW, 0});
    const std::uint16_t cells = PROMPT_ROW_COUNT * TEXT_COLUMNS;
    auto page = platform::memory::bytes(ctx.pc, text_page_address(first), cells * 2u);
    for (std::size_t cell = 0; cell < cells; ++cell) {
        page[cell * 2] = BLANK;
        page[cell * 2 + 1] = PLAIN_ATTRIBUTE;
    }
    set_text_cursor(ctx, PROMPT_POSITION);
    return PROMPT_POSITION;
}

void highlight_cell(Context& ctx, TextPos at) { change_attribute_bits(ctx, at, 0xFF, BLINK_BIT); }

// Undoes highlight_cell, 0x9F going back to 0x1F, but a cell whose bit 7 was set before the
// highlight loses it too.
void unhighlight_cell(Context& ctx, TextPos at) {
    change_attribute_bits(ctx, at, static_cast<std::uint8_t>(~BLINK_BIT), 0x00);
}

TextPos show_fill_setting(Context& ctx) { return show_setting(ctx, FILL_FIELD, ctx.state.fill_direction); }
TextPos show_width_setting(Context& ctx) { return show_setting(ctx, WIDTH_FIELD, ctx.state.width); }
TextPos show_speed_setting(Context& ctx) { return show_setting(ctx, SPEED_FIELD, ctx.state.speed); }

namespace {

TextPos next_cell(TextPos at) {
    unsigned row = at.row;
    unsigned column = at.column + 1u;
    // A loop rather than a single step, since a caller's column may lie more than one row beyond
    // the edge.
    while (column >= TEXT_COLUMNS) {
        column -= TEXT_COLUMNS;
        ++row;
    }
    return {static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column)};
}

// Past the last cell nothing is shown: the page ends at row 24, column 79.
bool on_page(TextPos at) { return at.row < TEXT_ROWS && at.column < TEXT_COLUMNS; }


platform::FarPtr text_page_address(std::uint16_t offset) {
    return {platform::cga::FRAME_BUFFER_SEGMENT, offset};
}

void change_attribute_bits(Context& ctx, TextPos at, std::uint8_t keep_mask, std::uint8_t set_bits) {
    // The attribute is the odd byte of the cell, one after its character.
    const platform::FarPtr attribute = text_page_address(static_cast<std::uint16_t>(text_cell_offset(at) + 1));
    const std::uint8_t old_value = platform::memory::read8(ctx.pc, attribute);
    platform::memory::write8(ctx.pc, attribute, static_cast<std::uint8_t>((old_value & keep_mask) | set_bits));
}

TextPos show_setting(Context& ctx, const SettingField& field, std::uint8_t value) {
    // Without this " Up " printed over " Right " would leave the end of the longer word. A value
    // outside the list leaves the field blank.
    clear_field(ctx, field.at, field.cells_cleared);
    return print_list_item(ctx, field.at, field.attribute, field.values, value);
}

}  // namespace

}  // namespace chroma
