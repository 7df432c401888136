#pragma once
// A font: the size of its character cells and the glyph bitmaps of the
// characters from "!" on, the same 5,763 bytes as a font file holds. Each
// glyph is cell_height rows; a row is cell_width bits, the most significant
// bit of its first byte the leftmost point, running on into as many bytes as
// the width needs. A set bit is a point of the glyph.

#include <array>
#include <cstddef>
#include <cstdint>

namespace chroma {

inline constexpr std::uint8_t FONT_FIRST_CHARACTER = 0x21;
inline constexpr std::size_t FONT_GLYPH_BYTES = 5760;
inline constexpr std::size_t FONT_BYTES = 3 + FONT_GLYPH_BYTES;

struct Font {
    std::uint8_t cell_width = 0;   // points across a glyph
    std::uint8_t cell_height = 0;  // rows of a glyph
    std::uint8_t spare = 0;        // carried with the font, never drawn with
    std::array<std::uint8_t, FONT_GLYPH_BYTES> glyphs{};
};
static_assert(sizeof(Font) == FONT_BYTES, "a font in memory is the font file's bytes");

// The font the program starts with: 8 x 8 cells, glyphs for 0x21..0x7F.
inline constexpr std::uint8_t BUILT_IN_CELL_SIDE = 8;
inline constexpr std::uint8_t BUILT_IN_FONT_SPARE = 0x28;
inline constexpr std::uint8_t BUILT_IN_LAST_CHARACTER = 0x7F;

// Bytes of one glyph row (none for a font of no width).
constexpr std::uint32_t glyph_row_bytes(const Font& font) {
    return font.cell_width == 0 ? 0 : (font.cell_width - 1u) / 8u + 1u;
}

// Whether point `column` of row `row` of the glyph of `character` is set. A
// glyph that starts or runs beyond the glyph data is empty there, so a font
// of large cells cannot reach past its own bytes; characters below "!" have
// no glyph.
constexpr bool glyph_point(const Font& font, std::uint8_t character, std::uint32_t row, std::uint32_t column) {
    if (character < FONT_FIRST_CHARACTER) return false;
    const std::uint32_t row_bytes = glyph_row_bytes(font);
    const std::uint32_t start = (character - FONT_FIRST_CHARACTER) * row_bytes * font.cell_height;
    const std::uint32_t at = start + row * row_bytes + column / 8;
    if (at >= FONT_GLYPH_BYTES) return false;
    return (font.glyphs[at] & (0x80u >> (column % 8))) != 0;
}

}  // namespace chroma
