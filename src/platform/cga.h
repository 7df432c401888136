#pragma once
// The colour adapter's registers and frame buffer.

#include <cstdint>

#include "platform/pc.h"

namespace platform::cga {

inline constexpr std::uint16_t FRAME_BUFFER_SEGMENT = 0xB800;
inline constexpr std::uint16_t FRAME_BUFFER_BYTES = 0x4000;
inline constexpr std::uint8_t CRTC_CURSOR_LOCATION_HIGH = 0x0E;

// Writes a CRT controller register through the index port and the one after it.
void write_crtc(Pc& pc, std::uint16_t index_port, std::uint8_t reg, std::uint8_t value);

}  // namespace platform::cga
