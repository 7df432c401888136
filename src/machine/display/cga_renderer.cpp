#include "machine/display/cga_renderer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>

#include "machine/cga_font.h"

namespace machine {

namespace {

constexpr Rgb rgb(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

void render_text(const Memory& memory, const Cga& cga, BlinkPhase phase, Frame& frame);
void render_four_colours(const Memory& memory, const Cga& cga, Frame& frame);
void render_two_colours(const Memory& memory, const Cga& cga, Frame& frame);

}  // namespace

const std::array<Rgb, 16> CGA_COLOURS = {
    rgb(0x000000), rgb(0x0000AA), rgb(0x00AA00), rgb(0x00AAAA), rgb(0xAA0000), rgb(0xAA00AA), rgb(0xAA5500), rgb(0xAAAAAA),
    rgb(0x555555), rgb(0x5555FF), rgb(0x55FF55), rgb(0x55FFFF), rgb(0xFF5555), rgb(0xFF55FF), rgb(0xFFFF55), rgb(0xFFFFFF),
};

// The adapter scans about 60 frames a second; its counters divide that by 16
// for the cursor and by 32 for blinking characters, each on for half the period.
BlinkPhase blink_phase_at(std::int64_t microseconds) {
    std::int64_t frame = std::max<std::int64_t>(0, microseconds) * 60 / 1'000'000;
    return {.characters_visible = frame % 32 < 16, .cursor_visible = frame % 16 < 8};
}

Frame render_frame(const Memory& memory, const Cga& cga, BlinkPhase phase) {
    Frame frame;
    render_frame(memory, cga, phase, frame);
    return frame;
}

// Each mode's renderer writes every pixel of the frame.
void render_frame(const Memory& memory, const Cga& cga, BlinkPhase phase, Frame& frame) {
    std::uint8_t mode = cga.mode();
    if (!(mode & cga_mode::VIDEO_ON))
        std::fill(frame.pixels.begin(), frame.pixels.end(), Rgb{});
    else if (!(mode & cga_mode::GRAPHICS))
        render_text(memory, cga, phase, frame);
    else if (mode & cga_mode::GRAPHICS_640)
        render_two_colours(memory, cga, frame);
    else
        render_four_colours(memory, cga, frame);
}

namespace {

constexpr int ROWS = 25;
constexpr int GLYPH_LINES = 8;
constexpr int BYTES_PER_SCAN_LINE = 80;
constexpr std::uint16_t ADDRESS_MASK = 0x3FFF;  // the 6845 counts 14 address bits

namespace colour_select {  // bits of the colour select register, port 0x3D9
constexpr std::uint8_t COLOUR = 0x0F;
constexpr std::uint8_t INTENSE = 0x10;
constexpr std::uint8_t PALETTE_1 = 0x20;
}  // namespace colour_select

namespace attribute {  // bits of a text cell's attribute byte
constexpr std::uint8_t FOREGROUND = 0x0F;
constexpr std::uint8_t BACKGROUND = 0x70;
constexpr std::uint8_t BLINK = 0x80;
}  // namespace attribute

static_assert(sizeof(Rgb) == 3, "a frame's pixels are three bytes each, back to back");

// The frame buffer once a render: the memory's view of it checks its bounds,
// which is not a price to pay for every byte.
using FrameBuffer = std::span<const std::uint8_t>;

std::uint8_t frame_byte(FrameBuffer buffer, std::uint32_t offset) { return buffer[offset & (FRAME_BUFFER_BYTES - 1)]; }
std::uint8_t frame_byte(const Memory& memory, std::uint32_t offset) { return frame_byte(memory.frame_buffer(), offset); }

Rgb* pixel_at(Frame& frame, int x, int y) { return &frame.pixels[static_cast<std::size_t>(y) * Frame::WIDTH + x]; }

// --- text ---

struct CursorShape {
    bool shown = false;
    int start = 0, end = 0;

    bool covers(int line) const {
        if (!shown) return false;
        // A start below the end wraps round the cell: a cursor in two parts.
        return start <= end ? (line >= start && line <= end) : (line >= start || line <= end);
    }
};

CursorShape cursor_shape(const Cga& cga, BlinkPhase phase) {
    std::uint8_t start = cga.crtc(crtc::CURSOR_START);
    // Bit 5 of the start register (or anything above it) switches the cursor off.
    if (!phase.cursor_visible || start >= 0x20) return {};
    return {true, start & 0x1F, cga.crtc(crtc::CURSOR_END) & 0x1F};
}

struct CellColours {
    int foreground, background;  // numbers of the adapter's colours
    bool glyph_shown = true;
};

// With blinking on, bit 7 blinks the character; with it off, bit 7 is the
// intensity of the background.
CellColours cell_colours(std::uint8_t attr, bool blink_enabled, BlinkPhase phase) {
    int background = (attr & attribute::BACKGROUND) >> 4;
    bool blinking = blink_enabled && (attr & attribute::BLINK);
    if (!blink_enabled && (attr & attribute::BLINK)) background += 8;
    return {attr & attribute::FOREGROUND, background, !blinking || phase.characters_visible};
}

int text_columns(const Cga& cga) { return (cga.mode() & cga_mode::TEXT_80_COLUMNS) ? 80 : 40; }

// Sixteen bytes worked as one, in a vector register where the processor has them.
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));

// A glyph row as the frame holds it: eight points of POINT_WIDTH device pixels,
// three bytes a pixel (24 or 48 bytes), kept in 16-byte vectors and, for the
// last 8 bytes of a 24-byte row, a word, so a row is worked a few pieces at a
// time.
template <int POINT_WIDTH>
struct GlyphRow {
    static constexpr std::size_t BYTES = 8 * POINT_WIDTH * sizeof(Rgb);
    std::array<Bytes16, BYTES / sizeof(Bytes16)> wide;
    std::array<std::uint64_t, BYTES % sizeof(Bytes16) / sizeof(std::uint64_t)> narrow;
};

template <int POINT_WIDTH>
GlyphRow<POINT_WIDTH> glyph_row_of(const std::array<std::uint8_t, GlyphRow<POINT_WIDTH>::BYTES>& bytes) {
    GlyphRow<POINT_WIDTH> row;
    std::memcpy(row.wide.data(), bytes.data(), sizeof(row.wide));
    for (std::size_t i = 0; i < row.narrow.size(); ++i)
        std::memcpy(&row.narrow[i], bytes.data() + sizeof(row.wide) + i * sizeof(std::uint64_t), sizeof(std::uint64_t));
    return row;
}

template <int POINT_WIDTH>
GlyphRow<POINT_WIDTH> exclusive_or(const GlyphRow<POINT_WIDTH>& a, const GlyphRow<POINT_WIDTH>& b) {
    GlyphRow<POINT_WIDTH> row;
    for (std::size_t i = 0; i < row.wide.size(); ++i) row.wide[i] = a.wide[i] ^ b.wide[i];
    for (std::size_t i = 0; i < row.narrow.size(); ++i) row.narrow[i] = a.narrow[i] ^ b.narrow[i];
    return row;
}

// Stores background ^ (difference & mask): the background where the mask is
// clear, the foreground where it is set. (Rgb is trivially copyable, so the
// frame's pixels may be written as bytes.)
template <int POINT_WIDTH>
void store_masked(unsigned char* out, const GlyphRow<POINT_WIDTH>& background, const GlyphRow<POINT_WIDTH>& difference,
                  const GlyphRow<POINT_WIDTH>& mask) {
    for (std::size_t i = 0; i < background.wide.size(); ++i, out += sizeof(Bytes16)) {
        Bytes16 piece = background.wide[i] ^ (difference.wide[i] & mask.wide[i]);
        std::memcpy(out, &piece, sizeof(piece));
    }
    for (std::size_t i = 0; i < background.narrow.size(); ++i, out += sizeof(std::uint64_t)) {
        std::uint64_t word = background.narrow[i] ^ (difference.narrow[i] & mask.narrow[i]);
        std::memcpy(out, &word, sizeof(word));
    }
}

// For every glyph row byte, 0xFF in each byte of a lit pixel and 0 in the
// others. Built once, it lets a row take its pixels from the cell's two colours
// by masking the whole row at once instead of testing a bit a pixel.
template <int POINT_WIDTH>
const std::array<GlyphRow<POINT_WIDTH>, 256>& lit_masks() {
    static const auto masks = [] {
        std::array<GlyphRow<POINT_WIDTH>, 256> table{};
        for (int bits = 0; bits < 256; ++bits) {
            std::array<std::uint8_t, GlyphRow<POINT_WIDTH>::BYTES> bytes{};
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                int point = static_cast<int>(i / sizeof(Rgb)) / POINT_WIDTH;
                bytes[i] = ((bits >> (7 - point)) & 1) ? 0xFF : 0x00;
            }
            table[bits] = glyph_row_of<POINT_WIDTH>(bytes);
        }
        return table;
    }();
    return masks;
}

// A whole glyph row in each of the 16 colours. Built once: a row assembled
// byte by byte for every cell would be read back as words before its bytes
// were stored, and wait for them.
template <int POINT_WIDTH>
const std::array<GlyphRow<POINT_WIDTH>, 16>& rows_of_one_colour() {
    static const auto rows = [] {
        std::array<GlyphRow<POINT_WIDTH>, 16> table{};
        for (std::size_t colour = 0; colour < table.size(); ++colour) {
            std::array<std::uint8_t, GlyphRow<POINT_WIDTH>::BYTES> bytes;
            for (std::size_t i = 0; i < bytes.size(); i += sizeof(Rgb)) std::memcpy(&bytes[i], &CGA_COLOURS[colour], sizeof(Rgb));
            table[colour] = glyph_row_of<POINT_WIDTH>(bytes);
        }
        return table;
    }();
    return rows;
}

// A cell's eight glyph rows as one word, row n in byte n.
using GlyphLines = std::uint64_t;

GlyphLines glyph_lines(std::uint8_t character) {
    auto rows = glyph(character);
    GlyphLines lines = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&lines, rows.data(), sizeof(lines));  // one load: row 0 lands in byte 0
    } else {
        for (int line = 0; line < GLYPH_LINES; ++line) lines |= GlyphLines{rows[line]} << (8 * line);
    }
    return lines;
}

// The glyph rows the cursor covers in its cell, lit across the whole row:
// worked out once a render from the two shape registers.
GlyphLines cursor_lines(const CursorShape& shape) {
    GlyphLines lines = 0;
    for (int line = 0; line < GLYPH_LINES; ++line)
        if (shape.covers(line)) lines |= GlyphLines{0xFF} << (8 * line);
    return lines;
}

// What an attribute byte shows, worked out once a render for all 256 of them
// (they depend on the blink bit of the mode and the blink phase): the
// background and where the foreground differs from it, as whole rows, and the
// glyph rows that survive the blink.
template <int POINT_WIDTH>
struct AttributeLook {
    GlyphRow<POINT_WIDTH> background;
    GlyphRow<POINT_WIDTH> difference;  // foreground ^ background: where a lit pixel's bytes differ
    GlyphLines shown;  // all ones, or none while the character blinks off
};

template <int POINT_WIDTH>
using AttributeLooks = std::array<AttributeLook<POINT_WIDTH>, 256>;

template <int POINT_WIDTH>
void look_up_attributes(bool blink_enabled, BlinkPhase phase, AttributeLooks<POINT_WIDTH>& looks) {
    const auto& rows = rows_of_one_colour<POINT_WIDTH>();
    for (int attr = 0; attr < 256; ++attr) {
        CellColours colours = cell_colours(static_cast<std::uint8_t>(attr), blink_enabled, phase);
        AttributeLook<POINT_WIDTH>& look = looks[attr];
        look.background = rows[colours.background];
        look.difference = exclusive_or(rows[colours.foreground], rows[colours.background]);
        look.shown = colours.glyph_shown ? ~GlyphLines{0} : 0;
    }
}

// A cell is drawn glyph row by glyph row straight into the frame: each row
// byte picks, through its mask, between the foreground and the background for
// all the row's pixels together.
template <int POINT_WIDTH>
void draw_cell(unsigned char* out, const std::array<GlyphRow<POINT_WIDTH>, 256>& masks, const AttributeLook<POINT_WIDTH>& look,
               GlyphLines lines) {
#pragma GCC unroll 8
    for (int line = 0; line < GLYPH_LINES; ++line, out += Frame::WIDTH * sizeof(Rgb))
        store_masked(out, look.background, look.difference, masks[(lines >> (8 * line)) & 0xFF]);
}

template <int POINT_WIDTH>
void render_text_cells(const Memory& memory, const Cga& cga, BlinkPhase phase, Frame& frame) {
    constexpr int columns = Frame::WIDTH / (8 * POINT_WIDTH);
    FrameBuffer buffer = memory.frame_buffer();
    std::uint16_t start = cga.start_address() & ADDRESS_MASK;
    // The cursor shows only where the 6845's address counter meets it on the page.
    int cursor_cell = ((cga.cursor_location() - start) & ADDRESS_MASK);
    GlyphLines cursor = cursor_lines(cursor_shape(cga, phase));

    const auto& masks = lit_masks<POINT_WIDTH>();
    AttributeLooks<POINT_WIDTH> looks;
    look_up_attributes<POINT_WIDTH>(cga.mode() & cga_mode::BLINK, phase, looks);
    for (int row = 0; row < ROWS; ++row) {
        auto* out = reinterpret_cast<unsigned char*>(pixel_at(frame, 0, row * GLYPH_LINES));
        for (int column = 0; column < columns; ++column, out += GlyphRow<POINT_WIDTH>::BYTES) {
            int cell = row * columns + column;
            std::uint32_t offset = ((start + cell) & ADDRESS_MASK) * 2u;
            const AttributeLook<POINT_WIDTH>& look = looks[frame_byte(buffer, offset + 1)];
            GlyphLines lines = glyph_lines(frame_byte(buffer, offset)) & look.shown;
            if (cell == cursor_cell) lines |= cursor;
            draw_cell<POINT_WIDTH>(out, masks, look, lines);
        }
    }
}

// 40 columns show each point of a glyph as two device pixels.
void render_text(const Memory& memory, const Cga& cga, BlinkPhase phase, Frame& frame) {
    if (text_columns(cga) == 80)
        render_text_cells<1>(memory, cga, phase, frame);
    else
        render_text_cells<2>(memory, cga, phase, frame);
}

// --- graphics ---

// Even scan lines come from the first 8 KB, odd ones from the second; the start
// address counts words.
std::uint32_t scan_line_offset(const Cga& cga, int y) {
    std::uint32_t start = (cga.start_address() * 2u) & 0x1FFF;
    return ((start + static_cast<std::uint32_t>(y >> 1) * BYTES_PER_SCAN_LINE) & 0x1FFF) | (static_cast<std::uint32_t>(y & 1) << 13);
}

// Both graphics modes make eight device pixels of each frame-buffer byte: four
// points of two pixels, or eight of one.
using EightPixels = std::array<Rgb, 8>;
using BytePixels = std::array<EightPixels, 256>;

// Built once a render from the palette, so a scan line is one copy a byte.
BytePixels four_colour_pixels(const std::array<Rgb, 4>& palette) {
    BytePixels table;
    for (int byte = 0; byte < 256; ++byte)
        for (int point = 0; point < 4; ++point)
            table[byte][point * 2] = table[byte][point * 2 + 1] = palette[(byte >> (6 - point * 2)) & 3];
    return table;
}

BytePixels two_colour_pixels(Rgb dark, Rgb lit) {
    BytePixels table;
    for (int byte = 0; byte < 256; ++byte)
        for (int point = 0; point < 8; ++point) table[byte][point] = ((byte >> (7 - point)) & 1) ? lit : dark;
    return table;
}

void render_graphics(const Memory& memory, const Cga& cga, const BytePixels& pixels, Frame& frame) {
    FrameBuffer buffer = memory.frame_buffer();
    for (int y = 0; y < Frame::HEIGHT; ++y) {
        std::uint32_t line = scan_line_offset(cga, y);
        Rgb* out = pixel_at(frame, 0, y);
        for (int byte = 0; byte < BYTES_PER_SCAN_LINE; ++byte, out += 8)
            std::memcpy(out, pixels[frame_byte(buffer, line + byte)].data(), sizeof(EightPixels));
    }
}

void render_four_colours(const Memory& memory, const Cga& cga, Frame& frame) {
    render_graphics(memory, cga, four_colour_pixels(graphics_colours(cga.mode(), cga.colour())), frame);
}

void render_two_colours(const Memory& memory, const Cga& cga, Frame& frame) {
    std::array<Rgb, 4> colours = graphics_colours(cga.mode(), cga.colour());
    render_graphics(memory, cga, two_colour_pixels(colours[0], colours[1]), frame);
}

}  // namespace

bool blinking_shows(const Memory& memory, const Cga& cga) {
    const std::uint8_t mode = cga.mode();
    if (!(mode & cga_mode::VIDEO_ON) || (mode & cga_mode::GRAPHICS)) return false;
    const std::uint16_t start = cga.start_address() & ADDRESS_MASK;
    const int cells = ROWS * text_columns(cga);
    const int cursor_cell = (cga.cursor_location() - start) & ADDRESS_MASK;
    if (cursor_cell < cells && cga.crtc(crtc::CURSOR_START) < 0x20) return true;
    return characters_blink(memory, cga);
}

bool characters_blink(const Memory& memory, const Cga& cga) {
    const std::uint8_t mode = cga.mode();
    if (!(mode & cga_mode::VIDEO_ON) || (mode & cga_mode::GRAPHICS) || !(mode & cga_mode::BLINK)) return false;
    const std::uint16_t start = cga.start_address() & ADDRESS_MASK;
    const int cells = ROWS * text_columns(cga);
    for (int cell = 0; cell < cells; ++cell)
        if (frame_byte(memory, ((start + cell) & ADDRESS_MASK) * 2u + 1) & attribute::BLINK) return true;
    return false;
}

// In 640 x 200 the colour select's low four bits colour the lit pixels and the
// dark ones are black; in 320 x 200 they are code 0's colour, and bits 4 and 5
// (or the black-and-white bit of the mode) choose codes 1 to 3.
std::array<Rgb, 4> graphics_colours(std::uint8_t mode_control, std::uint8_t select) {
    Rgb chosen = CGA_COLOURS[select & colour_select::COLOUR];
    if (mode_control & cga_mode::GRAPHICS_640) return {CGA_COLOURS[0], chosen, chosen, chosen};
    int intense = (select & colour_select::INTENSE) ? 8 : 0;
    std::array<int, 3> codes = {2, 4, 6};                                 // green, red, brown
    if (mode_control & cga_mode::BLACK_AND_WHITE) codes = {3, 4, 7};      // cyan, red, white
    else if (select & colour_select::PALETTE_1) codes = {3, 5, 7};        // cyan, magenta, white
    return {chosen, CGA_COLOURS[codes[0] + intense], CGA_COLOURS[codes[1] + intense], CGA_COLOURS[codes[2] + intense]};
}

}  // namespace machine
