#include "machine/display/cga_renderer.h"

#include <algorithm>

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
    std::uint8_t mode = cga.mode();
    if (!(mode & cga_mode::VIDEO_ON)) return frame;
    if (!(mode & cga_mode::GRAPHICS))
        render_text(memory, cga, phase, frame);
    else if (mode & cga_mode::GRAPHICS_640)
        render_two_colours(memory, cga, frame);
    else
        render_four_colours(memory, cga, frame);
    return frame;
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

void put(Frame& frame, int x, int y, Rgb colour) { frame.pixels[static_cast<std::size_t>(y) * Frame::WIDTH + x] = colour; }

std::uint8_t frame_byte(const Memory& memory, std::uint32_t offset) { return memory.frame_buffer()[offset & (FRAME_BUFFER_BYTES - 1)]; }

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
    Rgb foreground, background;
    bool glyph_shown = true;
};

// With blinking on, bit 7 blinks the character; with it off, bit 7 is the
// intensity of the background.
CellColours cell_colours(std::uint8_t attr, bool blink_enabled, BlinkPhase phase) {
    int background = (attr & attribute::BACKGROUND) >> 4;
    bool blinking = blink_enabled && (attr & attribute::BLINK);
    if (!blink_enabled && (attr & attribute::BLINK)) background += 8;
    return {CGA_COLOURS[attr & attribute::FOREGROUND], CGA_COLOURS[background], !blinking || phase.characters_visible};
}

int text_columns(const Cga& cga) { return (cga.mode() & cga_mode::TEXT_80_COLUMNS) ? 80 : 40; }

void render_text(const Memory& memory, const Cga& cga, BlinkPhase phase, Frame& frame) {
    std::uint8_t mode = cga.mode();
    int columns = text_columns(cga);
    int cell_width = Frame::WIDTH / columns;
    int point_width = cell_width / 8;
    std::uint16_t start = cga.start_address() & ADDRESS_MASK;
    // The cursor shows only where the 6845's address counter meets it on the page.
    int cursor_cell = ((cga.cursor_location() - start) & ADDRESS_MASK);
    CursorShape shape = cursor_shape(cga, phase);

    for (int cell = 0; cell < ROWS * columns; ++cell) {
        std::uint32_t offset = ((start + cell) & ADDRESS_MASK) * 2u;
        std::uint8_t character = frame_byte(memory, offset);
        CellColours colours = cell_colours(frame_byte(memory, offset + 1), mode & cga_mode::BLINK, phase);
        auto lines = glyph(character);
        int left = (cell % columns) * cell_width;
        int top = (cell / columns) * GLYPH_LINES;
        for (int line = 0; line < GLYPH_LINES; ++line) {
            std::uint8_t bits = colours.glyph_shown ? lines[line] : 0;
            if (cell == cursor_cell && shape.covers(line)) bits = 0xFF;
            for (int x = 0; x < cell_width; ++x) {
                bool lit = (bits >> (7 - x / point_width)) & 1;
                put(frame, left + x, top + line, lit ? colours.foreground : colours.background);
            }
        }
    }
}

// --- graphics ---

// Even scan lines come from the first 8 KB, odd ones from the second; the start
// address counts words.
std::uint32_t scan_line_offset(const Cga& cga, int y) {
    std::uint32_t start = (cga.start_address() * 2u) & 0x1FFF;
    return ((start + static_cast<std::uint32_t>(y >> 1) * BYTES_PER_SCAN_LINE) & 0x1FFF) | (static_cast<std::uint32_t>(y & 1) << 13);
}

void render_four_colours(const Memory& memory, const Cga& cga, Frame& frame) {
    std::array<Rgb, 4> palette = graphics_colours(cga.mode(), cga.colour());
    for (int y = 0; y < Frame::HEIGHT; ++y) {
        std::uint32_t line = scan_line_offset(cga, y);
        for (int byte = 0; byte < BYTES_PER_SCAN_LINE; ++byte) {
            std::uint8_t points = frame_byte(memory, line + byte);
            for (int point = 0; point < 4; ++point) {
                Rgb colour = palette[(points >> (6 - point * 2)) & 3];
                int x = (byte * 4 + point) * 2;
                put(frame, x, y, colour);
                put(frame, x + 1, y, colour);
            }
        }
    }
}

void render_two_colours(const Memory& memory, const Cga& cga, Frame& frame) {
    std::array<Rgb, 4> colours = graphics_colours(cga.mode(), cga.colour());
    Rgb dark = colours[0], lit = colours[1];
    for (int y = 0; y < Frame::HEIGHT; ++y) {
        std::uint32_t line = scan_line_offset(cga, y);
        for (int byte = 0; byte < BYTES_PER_SCAN_LINE; ++byte) {
            std::uint8_t points = frame_byte(memory, line + byte);
            for (int point = 0; point < 8; ++point) put(frame, byte * 8 + point, y, ((points >> (7 - point)) & 1) ? lit : dark);
        }
    }
}

}  // namespace

bool blinking_shows(const Memory& memory, const Cga& cga) {
    const std::uint8_t mode = cga.mode();
    if (!(mode & cga_mode::VIDEO_ON) || (mode & cga_mode::GRAPHICS)) return false;
    const std::uint16_t start = cga.start_address() & ADDRESS_MASK;
    const int cells = ROWS * text_columns(cga);
    const int cursor_cell = (cga.cursor_location() - start) & ADDRESS_MASK;
    if (cursor_cell < cells && cga.crtc(crtc::CURSOR_START) < 0x20) return true;
    if (!(mode & cga_mode::BLINK)) return false;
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
