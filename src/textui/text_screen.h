#pragma once
// The 80 x 25 colour text page and its small set of drawing operations: the
// text cursor, texts and text lists printed in an attribute, cleared fields,
// the prompt area, blinking cells and the menu's three setting fields.
//
// Texts are kept as the screens store them: code page 437 bytes ended by a '$'
// that is never shown. A text list is such texts one after another, ended by
// an empty text, so it ends in "$$"; its items are numbered from 0.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "control/context.h"
#include "state/shared_types.h"

namespace chroma {

// A '$'-terminated text, e.g. " Off $". The end of the view also ends it.
using ScreenText = std::string_view;
// '$'-terminated texts ended by an empty one, e.g. " Off $ Up $$".
using ScreenTextList = std::string_view;

inline constexpr char TEXT_END = '$';

inline constexpr std::uint8_t TEXT_COLUMNS = 80;
inline constexpr std::uint8_t TEXT_ROWS = 25;
// Light grey on black: what cleared cells hold.
inline constexpr std::uint8_t PLAIN_ATTRIBUTE = 0x07;
// Bit 7 of an attribute: the cell blinks (or, with blinking off, has a bright background).
inline constexpr std::uint8_t BLINK_BIT = 0x80;
// Where the dialogs print their prompts, once the prompt area is cleared.
inline constexpr TextPos PROMPT_POSITION{18, 5};

// Byte offset of a cell's character in the text page; its attribute is the next byte.
constexpr std::uint16_t text_cell_offset(TextPos at) {
    return static_cast<std::uint16_t>(at.row * TEXT_COLUMNS * 2 + at.column * 2);
}

// The bytes of a text before its '$' (all of them when it has none).
constexpr std::string_view shown_part(ScreenText text) { return text.substr(0, text.find(TEXT_END)); }
// A text held in memory as bytes, e.g. a file name in the editor's record.
std::string_view as_screen_text(std::span<const std::uint8_t> bytes);

// Moves the BIOS cursor of page 0 there, then takes the hardware cursor off the page.
void set_text_cursor(Context& ctx, TextPos at);
// Writes 0xFF into the CRT controller's cursor location high register.
void hide_hardware_cursor(Context& ctx);
// Cursor shape lines 0xFF..0xFF: no cursor shows, even where teletype output moves it.
void hide_cursor_shape(Context& ctx);

// `count` blanks in PLAIN_ATTRIBUTE from `at` on, running on into the next
// rows; the text cursor stays at `at`.
void clear_field(Context& ctx, TextPos at, std::uint16_t count);
// Prints the text cell by cell, wrapping from column 79 to column 0 of the next
// row, and leaves the text cursor after it. Returns the position after the text.
TextPos print_at(Context& ctx, TextPos at, std::uint8_t attribute, ScreenText text);
// Prints every character of `characters` as print_at does, a '$' among them
// too: for a field such as a file name, whose characters are the user's.
TextPos print_characters(Context& ctx, TextPos at, std::uint8_t attribute, std::string_view characters);
// Item `index` of the list; nothing at or past its end.
std::optional<ScreenText> list_item(ScreenTextList list, std::uint8_t index);
// Prints item `index` of the list as print_at does. An index at or past the end
// of the list prints nothing, leaves the cursor alone and returns `at`.
TextPos print_list_item(Context& ctx, TextPos at, std::uint8_t attribute, ScreenTextList list,
                        std::uint8_t index);

// Blanks rows 18 to 20 and places the text cursor at PROMPT_POSITION, which it returns.
TextPos clear_prompt_area(Context& ctx);

// Sets or clears the blink bit of one cell; the character and its other attribute bits stay.
void highlight_cell(Context& ctx, TextPos at);
void unhighlight_cell(Context& ctx, TextPos at);

// The menu screen's setting fields, redrawn from the record: fill direction
// at (9, 53), width at (10, 53), speed at (14, 59). Each returns the position
// after the value.
TextPos show_fill_setting(Context& ctx);
TextPos show_width_setting(Context& ctx);
TextPos show_speed_setting(Context& ctx);

}  // namespace chroma
