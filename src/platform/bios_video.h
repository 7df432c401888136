#pragma once
// The BIOS video service, INT 10h.

#include <cstdint>

#include "platform/pc.h"

namespace platform::bios_video {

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

}  // namespace platform::bios_video
