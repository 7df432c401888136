#pragma once
// The BIOS video service, INT 10h.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/pc.h"

namespace platform::bios_video {

inline constexpr std::uint8_t MODE_TEXT_80X25_BLACK_AND_WHITE = 2;
inline constexpr std::uint8_t MODE_TEXT_80X25 = 3;
inline constexpr std::uint8_t MODE_320X200_FOUR_COLOURS = 4;
inline constexpr std::uint8_t MODE_640X200_TWO_COLOURS = 6;

struct CursorPosition {
    std::uint8_t row = 0;
    std::uint8_t column = 0;
};

void set_mode(Pc& pc, std::uint8_t mode);                                        // AH=00
void set_cursor_shape(Pc& pc, std::uint8_t start_line, std::uint8_t end_line);   // AH=01
void set_cursor(Pc& pc, CursorPosition at);                                      // AH=02, page 0
CursorPosition read_cursor(Pc& pc);                                              // AH=03, page 0
void write_character(Pc& pc, std::uint8_t character, std::uint8_t attribute, std::uint16_t count);  // AH=09, page 0
void set_background(Pc& pc, std::uint8_t colour);                                // AH=0B, BH=0
void set_palette(Pc& pc, std::uint8_t palette);                                  // AH=0B, BH=1
void teletype(Pc& pc, std::uint8_t character);                                   // AH=0E, page 0
std::uint8_t read_mode(Pc& pc);                                                  // AH=0F: AL the mode
// The bell: the teletype output of BEL, which sounds the speaker and moves nothing.
inline constexpr std::uint8_t BELL = 0x07;
inline void ring_bell(Pc& pc) { teletype(pc, BELL); }

// The character set the BIOS draws the graphics modes' characters with, as its
// ROM holds it at F000:FA6E: characters 0x00..0x7F, 8 bytes each, the top row
// first, the most significant bit the leftmost point. It is the same set as
// the text screen's for those codes.
inline constexpr std::size_t GRAPHICS_CHARACTER_COUNT = 128;
inline constexpr std::size_t GRAPHICS_GLYPH_BYTES = 8;
std::span<const std::uint8_t, GRAPHICS_CHARACTER_COUNT * GRAPHICS_GLYPH_BYTES> graphics_character_set();

}  // namespace platform::bios_video
