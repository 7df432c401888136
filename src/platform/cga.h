#pragma once
// The colour adapter's registers and frame buffer.

#include <cstdint>

#include "platform/pc.h"

namespace platform::cga {

inline constexpr std::uint16_t FRAME_BUFFER_SEGMENT = 0xB800;
inline constexpr std::uint16_t FRAME_BUFFER_BYTES = 0x4000;
inline constexpr std::uint8_t CRTC_CURSOR_LOCATION_HIGH = 0x0E;

// The colour select register, port 0x3D9: bits 0-3 a colour (the background
// in 320 x 200, the lit pixels in 640 x 200), bit 4 the intense colours of the
// four-colour palette, bit 5 palette 1 instead of palette 0.
inline constexpr std::uint8_t COLOUR_SELECT_COLOUR = 0x0F;
inline constexpr std::uint8_t COLOUR_SELECT_INTENSE = 0x10;
inline constexpr std::uint8_t COLOUR_SELECT_PALETTE_1 = 0x20;

// Writes a CRT controller register through the index port and the one after it.
void write_crtc(Pc& pc, std::uint16_t index_port, std::uint8_t reg, std::uint8_t value);

}  // namespace platform::cga
