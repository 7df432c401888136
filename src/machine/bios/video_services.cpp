#include "machine/bios/video_services.h"

#include <algorithm>
#include <array>

#include "machine/bios/bios_data.h"
#include "machine/cga_font.h"

namespace machine {

namespace {

constexpr int ROWS = 25;
constexpr int GLYPH_LINES = 8;
constexpr int BYTES_PER_SCAN_LINE = 80;
constexpr std::uint32_t ODD_SCAN_LINES = 0x2000;  // the second bank of the graphics frame buffer
constexpr std::uint16_t BLANK_CELL = 0x0720;      // a space in light grey on black
constexpr std::uint16_t DEFAULT_CURSOR_SHAPE = 0x0607;
constexpr std::uint8_t XOR_COLOUR = 0x80;         // bit 7 of a colour in the graphics modes

void set_mode_registers(Machine& m, std::uint8_t mode, bool clear);
void set_cursor_shape(Machine& m);
void set_cursor_position(Machine& m);
void read_cursor_position(Machine& m);
void select_page(Machine& m);
void scroll(Machine& m, bool up);
void read_character(Machine& m);
void write_character(Machine& m, bool with_attribute);
void select_colour(Machine& m);
void write_pixel(Machine& m);
void read_pixel(Machine& m);
void teletype(Machine& m);
void report_mode(Machine& m);

}  // namespace

void BiosVideo::install() {
    machine_.routines().add(bios_rom::VIDEO_SERVICE, "BIOS: video service", [this](Machine&) { on_video_service(); });
    machine_.set_vector(0x10, bios_rom::VIDEO_SERVICE);
}

void BiosVideo::set_mode(std::uint8_t mode) {
    set_mode_registers(machine_, static_cast<std::uint8_t>(mode & 0x7F), (mode & 0x80) == 0);
}

void BiosVideo::on_video_service() {
    Registers& cpu = machine_.cpu();
    switch (cpu.ah()) {
    case 0x00: set_mode(cpu.al()); break;
    case 0x01: set_cursor_shape(machine_); break;
    case 0x02: set_cursor_position(machine_); break;
    case 0x03: read_cursor_position(machine_); break;
    case 0x05: select_page(machine_); break;
    case 0x06: scroll(machine_, true); break;
    case 0x07: scroll(machine_, false); break;
    case 0x08: read_character(machine_); break;
    case 0x09: write_character(machine_, true); break;
    case 0x0A: write_character(machine_, false); break;
    case 0x0B: select_colour(machine_); break;
    case 0x0C: write_pixel(machine_); break;
    case 0x0D: read_pixel(machine_); break;
    case 0x0E: teletype(machine_); break;
    case 0x0F: report_mode(machine_); break;
    default: break;  // functions of later adapters: nothing happens, as on the colour adapter's BIOS
    }
}

namespace {

// --- the modes ---

// The 6845's sixteen registers for each screen format: horizontal total,
// displayed, sync position, sync width, vertical total, adjust, displayed, sync
// position, interlace, maximum scan line, cursor start and end, start address
// and cursor location.
using CrtcTable = std::array<std::uint8_t, 16>;
constexpr CrtcTable CRTC_40_COLUMNS = {0x38, 0x28, 0x2D, 0x0A, 0x1F, 0x06, 0x19, 0x1C,
                                       0x02, 0x07, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00};
constexpr CrtcTable CRTC_80_COLUMNS = {0x71, 0x50, 0x5A, 0x0A, 0x1F, 0x06, 0x19, 0x1C,
                                       0x02, 0x07, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00};
constexpr CrtcTable CRTC_GRAPHICS = {0x38, 0x28, 0x2D, 0x0A, 0x7F, 0x06, 0x64, 0x70,
                                     0x02, 0x01, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00};

struct ModeSetup {
    const CrtcTable* crtc;
    std::uint8_t mode_control;
    std::uint8_t colour_select;
    std::uint8_t columns;
    std::uint16_t page_size;
};

constexpr std::array<ModeSetup, 7> MODE_SETUPS = {{
    {&CRTC_40_COLUMNS, 0x2C, 0x30, 40, 0x0800},  // 0: 40 x 25 text, black and white
    {&CRTC_40_COLUMNS, 0x28, 0x30, 40, 0x0800},  // 1: 40 x 25 text
    {&CRTC_80_COLUMNS, 0x2D, 0x30, 80, 0x1000},  // 2: 80 x 25 text, black and white
    {&CRTC_80_COLUMNS, 0x29, 0x30, 80, 0x1000},  // 3: 80 x 25 text
    {&CRTC_GRAPHICS, 0x2A, 0x30, 40, 0x4000},    // 4: 320 x 200, four colours
    {&CRTC_GRAPHICS, 0x2E, 0x30, 40, 0x4000},    // 5: 320 x 200, black and white
    {&CRTC_GRAPHICS, 0x1E, 0x3F, 80, 0x4000},    // 6: 640 x 200, two colours
}};

// --- the data area ---

std::uint8_t data8(const Memory& mem, std::uint16_t offset) { return mem.read8(bios_data::linear(offset)); }
std::uint16_t data16(const Memory& mem, std::uint16_t offset) { return mem.read16(bios_data::linear(offset)); }
void set_data8(Memory& mem, std::uint16_t offset, std::uint8_t v) { mem.write8(bios_data::linear(offset), v); }
void set_data16(Memory& mem, std::uint16_t offset, std::uint16_t v) { mem.write16(bios_data::linear(offset), v); }

struct CursorPosition {
    int row = 0;
    int column = 0;
};

CursorPosition cursor_of(const Memory& mem, std::uint8_t page) {
    std::uint16_t word = data16(mem, static_cast<std::uint16_t>(bios_data::CURSOR_POSITIONS + (page & 7) * 2));
    return {word >> 8, word & 0xFF};
}

void store_cursor(Memory& mem, std::uint8_t page, CursorPosition at) {
    set_data16(mem, static_cast<std::uint16_t>(bios_data::CURSOR_POSITIONS + (page & 7) * 2),
               static_cast<std::uint16_t>((at.row << 8) | at.column));
}

// The screen as the data area describes it.
struct Screen {
    std::uint8_t mode = 3;
    int columns = 80;
    std::uint16_t page_size = 0x1000;
    std::uint16_t page_start = 0;
    std::uint8_t active_page = 0;

    bool graphics() const { return mode >= 4 && mode <= 6; }
    bool four_colours() const { return mode == 4 || mode == 5; }
    // A character cell is 8 points wide: one byte at 1 bit a point, two at 2 bits.
    int bytes_per_character() const { return four_colours() ? 2 : 1; }
    std::uint32_t page_offset(std::uint8_t page) const { return std::uint32_t{page} * page_size; }
};

Screen screen_of(const Memory& mem) {
    Screen s;
    s.mode = data8(mem, bios_data::VIDEO_MODE);
    s.columns = std::max<int>(1, data16(mem, bios_data::VIDEO_COLUMNS));
    s.page_size = data16(mem, bios_data::VIDEO_PAGE_SIZE);
    s.page_start = data16(mem, bios_data::VIDEO_PAGE_START);
    s.active_page = data8(mem, bios_data::ACTIVE_PAGE);
    return s;
}

// --- the adapter ---

void write_crtc(Machine& m, std::uint8_t reg, std::uint8_t value) {
    m.out(port::CRTC_INDEX, reg);
    m.out(port::CRTC_DATA, value);
}

void write_crtc_word(Machine& m, std::uint8_t high_reg, std::uint16_t value) {
    write_crtc(m, high_reg, static_cast<std::uint8_t>(value >> 8));
    write_crtc(m, static_cast<std::uint8_t>(high_reg + 1), static_cast<std::uint8_t>(value));
}

// The 6845 counts characters, two bytes each in text.
void show_hardware_cursor_at(Machine& m, const Screen& s, CursorPosition at) {
    write_crtc_word(m, crtc::CURSOR_HIGH,
                    static_cast<std::uint16_t>(s.page_start / 2 + at.row * s.columns + at.column));
}

// The 16 KB are decoded in full by the adapter, so every address wraps inside them.
std::uint8_t& frame_byte(Memory& mem, std::uint32_t offset) { return mem.frame_buffer()[offset & (FRAME_BUFFER_BYTES - 1)]; }

// In the graphics modes even scan lines fill the first 8 KB, odd ones the second.
std::uint32_t scan_line_offset(int y) {
    return (y & 1) * ODD_SCAN_LINES + static_cast<std::uint32_t>(y >> 1) * BYTES_PER_SCAN_LINE;
}

std::uint32_t cell_offset(const Screen& s, std::uint8_t page, CursorPosition at) {
    return s.page_offset(page) + static_cast<std::uint32_t>(at.row * s.columns + at.column) * 2;
}

std::uint32_t glyph_line_offset(const Screen& s, CursorPosition at, int line) {
    return scan_line_offset(at.row * GLYPH_LINES + line) + static_cast<std::uint32_t>(at.column * s.bytes_per_character());
}

// --- function 0: set mode ---

void set_mode_registers(Machine& m, std::uint8_t mode, bool clear) {
    if (mode >= MODE_SETUPS.size()) return;
    const ModeSetup& setup = MODE_SETUPS[mode];
    Memory& mem = m.memory();

    // The picture is blanked while the timing changes, as the BIOS does.
    m.out(port::CGA_MODE, static_cast<std::uint8_t>(setup.mode_control & ~cga_mode::VIDEO_ON));
    for (std::uint8_t reg = 0; reg < setup.crtc->size(); ++reg) write_crtc(m, reg, (*setup.crtc)[reg]);

    if (clear) {
        bool text = setup.page_size < FRAME_BUFFER_BYTES;
        for (std::uint32_t offset = 0; offset < FRAME_BUFFER_BYTES; offset += 2) {
            std::uint16_t fill = text ? BLANK_CELL : 0;
            frame_byte(mem, offset) = static_cast<std::uint8_t>(fill);
            frame_byte(mem, offset + 1) = static_cast<std::uint8_t>(fill >> 8);
        }
    }

    m.out(port::CGA_MODE, setup.mode_control);
    m.out(port::CGA_COLOUR, setup.colour_select);

    set_data8(mem, bios_data::VIDEO_MODE, mode);
    set_data16(mem, bios_data::VIDEO_COLUMNS, setup.columns);
    set_data16(mem, bios_data::VIDEO_PAGE_SIZE, setup.page_size);
    set_data16(mem, bios_data::VIDEO_PAGE_START, 0);
    for (std::uint8_t page = 0; page < 8; ++page) store_cursor(mem, page, {});
    set_data16(mem, bios_data::CURSOR_SHAPE, DEFAULT_CURSOR_SHAPE);
    set_data8(mem, bios_data::ACTIVE_PAGE, 0);
    set_data16(mem, bios_data::CRTC_PORT, port::CRTC_INDEX);
    set_data8(mem, bios_data::MODE_CONTROL, setup.mode_control);
    set_data8(mem, bios_data::COLOUR_SELECT, setup.colour_select);
}

// --- functions 1 to 5: the cursor and the page ---

// CH start line, CL end line.
void set_cursor_shape(Machine& m) {
    Registers& cpu = m.cpu();
    set_data16(m.memory(), bios_data::CURSOR_SHAPE, cpu.cx);
    write_crtc(m, crtc::CURSOR_START, cpu.ch());
    write_crtc(m, crtc::CURSOR_END, cpu.cl());
}

// BH page, DH row, DL column.
void set_cursor_position(Machine& m) {
    Registers& cpu = m.cpu();
    CursorPosition at{cpu.dh(), cpu.dl()};
    store_cursor(m.memory(), cpu.bh(), at);
    Screen s = screen_of(m.memory());
    if (!s.graphics() && cpu.bh() == s.active_page) show_hardware_cursor_at(m, s, at);
}

// BH page; returns DH row, DL column and CX the cursor shape.
void read_cursor_position(Machine& m) {
    Registers& cpu = m.cpu();
    CursorPosition at = cursor_of(m.memory(), cpu.bh());
    cpu.set_dh(static_cast<std::uint8_t>(at.row));
    cpu.set_dl(static_cast<std::uint8_t>(at.column));
    cpu.cx = data16(m.memory(), bios_data::CURSOR_SHAPE);
}

// AL page: the text modes have 4 (80 columns) or 8 (40 columns) pages of their 16 KB.
void select_page(Machine& m) {
    Memory& mem = m.memory();
    Screen s = screen_of(mem);
    std::uint8_t page = m.cpu().al();
    if (s.graphics() || s.page_size == 0 || s.page_offset(page) >= FRAME_BUFFER_BYTES) return;
    s.active_page = page;
    s.page_start = static_cast<std::uint16_t>(s.page_offset(page));
    set_data8(mem, bios_data::ACTIVE_PAGE, page);
    set_data16(mem, bios_data::VIDEO_PAGE_START, s.page_start);
    write_crtc_word(m, crtc::START_ADDRESS_HIGH, static_cast<std::uint16_t>(s.page_start / 2));
    show_hardware_cursor_at(m, s, cursor_of(mem, page));
}

// --- functions 6 and 7: scrolling ---

struct Window {
    int top = 0, left = 0, bottom = ROWS - 1, right = 79;
};

// Copies one character row of the window onto another (text cells or 8 scan lines).
void copy_window_row(Memory& mem, const Screen& s, const Window& w, int from, int to) {
    if (s.graphics()) {
        int width = (w.right - w.left + 1) * s.bytes_per_character();
        for (int line = 0; line < GLYPH_LINES; ++line) {
            std::uint32_t src = glyph_line_offset(s, {from, w.left}, line);
            std::uint32_t dst = glyph_line_offset(s, {to, w.left}, line);
            for (int i = 0; i < width; ++i) frame_byte(mem, dst + i) = frame_byte(mem, src + i);
        }
        return;
    }
    std::uint32_t src = cell_offset(s, s.active_page, {from, w.left});
    std::uint32_t dst = cell_offset(s, s.active_page, {to, w.left});
    for (int i = 0; i < (w.right - w.left + 1) * 2; ++i) frame_byte(mem, dst + i) = frame_byte(mem, src + i);
}

// Text: spaces in attribute `fill`; graphics: every byte `fill`.
void blank_window_row(Memory& mem, const Screen& s, const Window& w, int row, std::uint8_t fill) {
    if (s.graphics()) {
        int width = (w.right - w.left + 1) * s.bytes_per_character();
        for (int line = 0; line < GLYPH_LINES; ++line) {
            std::uint32_t dst = glyph_line_offset(s, {row, w.left}, line);
            for (int i = 0; i < width; ++i) frame_byte(mem, dst + i) = fill;
        }
        return;
    }
    std::uint32_t dst = cell_offset(s, s.active_page, {row, w.left});
    for (int column = 0; column <= w.right - w.left; ++column) {
        frame_byte(mem, dst + column * 2) = ' ';
        frame_byte(mem, dst + column * 2 + 1) = fill;
    }
}

// Moves the window's contents `lines` rows up (or down); 0, or more than the
// window holds, blanks it all.
void scroll_window(Memory& mem, const Screen& s, Window w, int lines, bool up, std::uint8_t fill) {
    w.bottom = std::min(w.bottom, ROWS - 1);
    w.right = std::min(w.right, s.columns - 1);
    if (w.top > w.bottom || w.left > w.right) return;
    int height = w.bottom - w.top + 1;
    if (lines == 0 || lines > height) lines = height;
    for (int i = 0; i < height - lines; ++i) {
        int to = up ? w.top + i : w.bottom - i;
        copy_window_row(mem, s, w, up ? to + lines : to - lines, to);
    }
    for (int i = 0; i < lines; ++i) blank_window_row(mem, s, w, up ? w.bottom - i : w.top + i, fill);
}

// AL lines, BH the attribute (text) or byte (graphics) of the new rows, CH/CL the
// upper left corner, DH/DL the lower right one.
void scroll(Machine& m, bool up) {
    const Registers& cpu = m.cpu();
    Window w{cpu.ch(), cpu.cl(), cpu.dh(), cpu.dl()};
    scroll_window(m.memory(), screen_of(m.memory()), w, cpu.al(), up, cpu.bh());
}

// --- functions 8 to 0x0A: characters ---

// Points of a glyph line at 2 bits each in `colour`, leftmost in the top bits.
std::uint16_t spread_to_four_colours(std::uint8_t line, std::uint8_t colour) {
    std::uint16_t points = 0;
    for (int bit = 7; bit >= 0; --bit) points = static_cast<std::uint16_t>((points << 2) | (((line >> bit) & 1) ? colour : 0));
    return points;
}

// The glyph's 1 bits in the colour's low bits, its 0 bits colour 0; with bit 7
// of the colour the glyph is XORed onto what is there.
void draw_glyph(Memory& mem, const Screen& s, CursorPosition at, std::uint8_t character, std::uint8_t colour) {
    bool exclusive_or = (colour & XOR_COLOUR) != 0;
    auto put = [&](std::uint32_t offset, std::uint8_t value) {
        std::uint8_t& b = frame_byte(mem, offset);
        b = exclusive_or ? static_cast<std::uint8_t>(b ^ value) : value;
    };
    auto lines = glyph(character);
    for (int line = 0; line < GLYPH_LINES; ++line) {
        std::uint32_t offset = glyph_line_offset(s, at, line);
        if (s.four_colours()) {
            std::uint16_t points = spread_to_four_colours(lines[line], colour & 3);
            put(offset, static_cast<std::uint8_t>(points >> 8));
            put(offset + 1, static_cast<std::uint8_t>(points));
        } else {
            put(offset, (colour & 1) ? lines[line] : 0);
        }
    }
}

// The glyph's shape in a graphics cell: a point is set where its colour is not 0.
std::array<std::uint8_t, GLYPH_LINES> shape_at(Memory& mem, const Screen& s, CursorPosition at) {
    std::array<std::uint8_t, GLYPH_LINES> shape{};
    for (int line = 0; line < GLYPH_LINES; ++line) {
        std::uint32_t offset = glyph_line_offset(s, at, line);
        if (!s.four_colours()) {
            shape[line] = frame_byte(mem, offset);
            continue;
        }
        std::uint16_t points = static_cast<std::uint16_t>((frame_byte(mem, offset) << 8) | frame_byte(mem, offset + 1));
        for (int point = 0; point < 8; ++point)
            if ((points >> (14 - point * 2)) & 3) shape[line] |= static_cast<std::uint8_t>(0x80 >> point);
    }
    return shape;
}

// BH page; returns AL the character and AH its attribute. In the graphics modes
// the character is found by comparing the cell's points with the glyphs (0 when
// none matches, AH 0).
void read_character(Machine& m) {
    Registers& cpu = m.cpu();
    Memory& mem = m.memory();
    Screen s = screen_of(mem);
    CursorPosition at = cursor_of(mem, s.graphics() ? s.active_page : cpu.bh());
    if (!s.graphics()) {
        std::uint32_t offset = cell_offset(s, cpu.bh(), at);
        cpu.set_al(frame_byte(mem, offset));
        cpu.set_ah(frame_byte(mem, offset + 1));
        return;
    }
    auto shape = shape_at(mem, s, at);
    cpu.ax = 0;
    for (int c = 0; c < 256; ++c) {
        auto lines = glyph(static_cast<std::uint8_t>(c));
        if (std::equal(shape.begin(), shape.end(), lines.begin())) {
            cpu.set_al(static_cast<std::uint8_t>(c));
            return;
        }
    }
}

// Writes `count` characters from the cursor on, the cursor unmoved. Text: cell
// after cell through the page; graphics: cell after cell along the row and on
// into the next, up to the end of the screen.
void put_characters(Memory& mem, const Screen& s, std::uint8_t page, std::uint8_t character, std::uint8_t attribute,
                    bool with_attribute, int count) {
    CursorPosition at = cursor_of(mem, s.graphics() ? s.active_page : page);
    if (!s.graphics()) {
        std::uint32_t offset = cell_offset(s, page, at);
        for (int i = 0; i < count; ++i, offset += 2) {
            frame_byte(mem, offset) = character;
            if (with_attribute) frame_byte(mem, offset + 1) = attribute;
        }
        return;
    }
    for (int i = 0; i < count && at.row < ROWS; ++i) {
        draw_glyph(mem, s, at, character, attribute);
        if (++at.column >= s.columns) at = {at.row + 1, 0};
    }
}

// AL character, BH page, BL attribute (graphics: colour, bit 7 XOR), CX count.
void write_character(Machine& m, bool with_attribute) {
    const Registers& cpu = m.cpu();
    Memory& mem = m.memory();
    put_characters(mem, screen_of(mem), cpu.bh(), cpu.al(), cpu.bl(), with_attribute, cpu.cx);
}

// --- function 0x0B: colour select ---

// BH 0: BL bits 0-3 the background (border in text, the lit points in 640 x 200),
// bit 4 the intense palette. BH 1: BL bit 0 chooses palette 0 or 1.
void select_colour(Machine& m) {
    const Registers& cpu = m.cpu();
    Memory& mem = m.memory();
    std::uint8_t colour = data8(mem, bios_data::COLOUR_SELECT);
    if (cpu.bh() == 0) {
        colour = static_cast<std::uint8_t>((colour & 0xE0) | (cpu.bl() & 0x1F));
    } else if (cpu.bh() == 1) {
        colour = static_cast<std::uint8_t>((colour & ~0x20) | ((cpu.bl() & 1) ? 0x20 : 0));
    } else {
        return;
    }
    set_data8(mem, bios_data::COLOUR_SELECT, colour);
    m.out(port::CGA_COLOUR, colour);
}

// --- functions 0x0C and 0x0D: points ---

struct PointPlace {
    std::uint32_t offset;
    int shift;
    std::uint8_t mask;
};

// CX column, DX row; none outside the screen or in text.
bool locate_point(const Screen& s, int x, int y, PointPlace& place) {
    int width = s.four_colours() ? 320 : 640;
    if (!s.graphics() || x < 0 || x >= width || y < 0 || y >= ROWS * GLYPH_LINES) return false;
    int points_per_byte = s.four_colours() ? 4 : 8;
    int bits = 8 / points_per_byte;
    place.offset = scan_line_offset(y) + static_cast<std::uint32_t>(x / points_per_byte);
    place.shift = (points_per_byte - 1 - x % points_per_byte) * bits;
    place.mask = static_cast<std::uint8_t>(((1 << bits) - 1) << place.shift);
    return true;
}

// AL colour (bit 7: XOR), CX column, DX row.
void write_pixel(Machine& m) {
    const Registers& cpu = m.cpu();
    Memory& mem = m.memory();
    PointPlace place{};
    if (!locate_point(screen_of(mem), cpu.cx, cpu.dx, place)) return;
    std::uint8_t value = static_cast<std::uint8_t>((cpu.al() << place.shift) & place.mask);
    std::uint8_t& b = frame_byte(mem, place.offset);
    b = (cpu.al() & XOR_COLOUR) ? static_cast<std::uint8_t>(b ^ value) : static_cast<std::uint8_t>((b & ~place.mask) | value);
}

// CX column, DX row; returns AL the colour.
void read_pixel(Machine& m) {
    Registers& cpu = m.cpu();
    Memory& mem = m.memory();
    PointPlace place{};
    if (!locate_point(screen_of(mem), cpu.cx, cpu.dx, place)) return;
    cpu.set_al(static_cast<std::uint8_t>((frame_byte(mem, place.offset) & place.mask) >> place.shift));
}

// --- function 0x0E: teletype ---

// AL character, BL its colour in the graphics modes, on the active page. Bell,
// backspace, carriage return and line feed act; other characters are written and
// the cursor moves on, at the bottom the whole screen moves up a line.
void teletype(Machine& m) {
    const Registers& cpu = m.cpu();
    Memory& mem = m.memory();
    Screen s = screen_of(mem);
    CursorPosition at = cursor_of(mem, s.active_page);
    switch (cpu.al()) {
    case 0x07: m.ring_bell(BellSource::teletype); return;
    case 0x08: at.column = std::max(0, at.column - 1); break;
    case 0x0D: at.column = 0; break;
    case 0x0A: ++at.row; break;
    default:
        put_characters(mem, s, s.active_page, cpu.al(), cpu.bl(), false, 1);
        if (++at.column >= s.columns) at = {at.row + 1, 0};
        break;
    }
    if (at.row >= ROWS) {
        at.row = ROWS - 1;
        // New text lines take the colours of the cell the cursor lands on.
        std::uint8_t fill = s.graphics() ? 0 : frame_byte(mem, cell_offset(s, s.active_page, at) + 1);
        scroll_window(mem, s, Window{0, 0, ROWS - 1, s.columns - 1}, 1, true, fill);
    }
    store_cursor(mem, s.active_page, at);
    if (!s.graphics()) show_hardware_cursor_at(m, s, at);
}

// --- function 0x0F ---

// Returns AL the mode, AH the columns, BH the active page.
void report_mode(Machine& m) {
    Registers& cpu = m.cpu();
    const Memory& mem = m.memory();
    cpu.set_al(data8(mem, bios_data::VIDEO_MODE));
    cpu.set_ah(data8(mem, bios_data::VIDEO_COLUMNS));
    cpu.set_bh(data8(mem, bios_data::ACTIVE_PAGE));
}

}  // namespace

}  // namespace machine
