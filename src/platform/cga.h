#pragma once
// The colour adapter's registers and frame buffer.

#include <cstdint>

#include "platform/pc.h"

namespace platform::cga {

inline constexpr std::uint16_t FRAME_BUFFER_SEGMENT = 0xB800;
inline constexpr std::uint16_t FRAME_BUFFER_BYTES = 0x4000;
// The graphics modes' rows: the even ones from the frame buffer's start, the
// odd ones in the bank at ODD_ROWS_BANK, ROW_BYTES a row.
inline constexpr std::uint16_t ODD_ROWS_BANK = 0x2000;
inline constexpr std::uint16_t ROW_BYTES = 80;
inline constexpr std::uint8_t CRTC_CURSOR_LOCATION_HIGH = 0x0E;

// The colour select register, port 0x3D9: bits 0-3 a colour (the background
// in 320 x 200, the lit pixels in 640 x 200), bit 4 the intense colours of the
// four-colour palette, bit 5 palette 1 instead of palette 0.
inline constexpr std::uint8_t COLOUR_SELECT_COLOUR = 0x0F;
inline constexpr std::uint8_t COLOUR_SELECT_INTENSE = 0x10;
inline constexpr std::uint8_t COLOUR_SELECT_PALETTE_1 = 0x20;

// The mode control register, port 0x3D8. 80-column text with the video on and
// blinking off: attribute bit 7 then chooses the eight bright backgrounds.
inline constexpr std::uint16_t MODE_CONTROL_PORT = 0x3D8;
inline constexpr std::uint8_t MODE_TEXT_80_NO_BLINK = 0x09;

// Writes the mode control register; the BIOS's copy of it in its data area stays.
void write_mode_control(Pc& pc, std::uint8_t value);

// Writes a CRT controller register through the index port and the one after it.
void write_crtc(Pc& pc, std::uint16_t index_port, std::uint8_t reg, std::uint8_t value);

}  // namespace platform::cga
