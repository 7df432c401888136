/*
 * Makes the BIOS's screen calls by loading registers and raising INT 10h. The wrappers hand a
 * lambda that loads their arguments to one shared helper, and those with a result read it from the
 * registers afterwards. The character set alone needs no interrupt: it is a view of the machine's
 * font table.
 */
#include "platform/bios_video.h"

#include <tuple>
#include <type_traits>

#include "machine/cga_font.h"
#include "machine/machine.h"

namespace platform::bios_video {

namespace {

// The lambda runs after AH is set, so it must leave AH alone. The reference returned is to the
// live registers: a result must be taken from it before the next call changes them.
Registers& call_video(Pc& pc, std::uint8_t function, auto&& load) {
    Registers& r = pc.machine().cpu();
    r.set_ah(function);
    load(r);
    pc.machine().interrupt(0x10);
    return r;
}

}  // namespace

void set_mode(Pc& pc, std::uint8_t mode) {
    call_video(pc, 0x00, [&](Registers& r) { r.set_al(mode); });
}

void set_cursor_shape(Pc& pc, std::uint8_t start_line, std::uint8_t end_line) {
    call_video(pc, 0x01, [&](Registers& r) {
        r.set_ch(start_line);
        r.set_cl(end_line);
    });
}

void set_cursor(Pc& pc, CursorPosition at) {
    call_video(pc, 0x02, [&](Registers& r) {
        r.set_bh(0);
        r.set_dh(at.row);
        r.set_dl(at.column);
    });
}

CursorPosition read_cursor(Pc& pc) {
    Registers& r = call_video(pc, 0x03, [](Registers& load) { load.set_bh(0); });
    return {r.dh(), r.dl()};
}

void write_character(Pc& pc, std::uint8_t character, std::uint8_t attribute, std::uint16_t count) {
    call_video(pc, 0x09, [&](Registers& r) {
        r.set_al(character);
        r.set_bh(0);
        r.set_bl(attribute);
        r.cx = count;
    });
}

void set_background(Pc& pc, std::uint8_t colour) {
    call_video(pc, 0x0B, [&](Registers& r) {
        r.set_bh(0);
        r.set_bl(colour);
    });
}

void set_palette(Pc& pc, std::uint8_t palette) {
    call_video(pc, 0x0B, [&](Registers& r) {
        // BH tells this call from the background's, which has the same function number.
        r.set_bh(1);
        r.set_bl(palette);
    });
}

void teletype(Pc& pc, std::uint8_t character) {
    call_video(pc, 0x0E, [&](Registers& r) {
        r.set_al(character);
        r.set_bh(0);
    });
}

std::uint8_t read_mode(Pc& pc) {
    return call_video(pc, 0x0F, [](Registers&) {}).al();
}

std::span<const std::uint8_t, GRAPHICS_CHARACTER_COUNT * GRAPHICS_GLYPH_BYTES> graphics_character_set() {
    // 128 characters of 8 bytes take 1,024 bytes; a shorter table stops the build instead of
    // giving a view past its end.
    static_assert(std::tuple_size_v<std::remove_const_t<decltype(machine::CGA_FONT)>> >= GRAPHICS_CHARACTER_COUNT * GRAPHICS_GLYPH_BYTES);
    return std::span<const std::uint8_t, GRAPHICS_CHARACTER_COUNT * GRAPHICS_GLYPH_BYTES>(
        machine::CGA_FONT.data(), GRAPHICS_CHARACTER_COUNT * GRAPHICS_GLYPH_BYTES);
}

}  // namespace platform::bios_video
