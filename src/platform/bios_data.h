#pragma once
// The BIOS data area at segment 0x40: the equipment word, the keyboard flags
// and the CRT controller's port.

#include <cstdint>

#include "platform/pc.h"

namespace platform::bios_data {

inline constexpr std::uint16_t SEGMENT = 0x0040;
inline constexpr FarPtr EQUIPMENT_WORD{SEGMENT, 0x10};
inline constexpr FarPtr KEYBOARD_FLAGS{SEGMENT, 0x17};
inline constexpr FarPtr CRTC_PORT{SEGMENT, 0x63};

inline constexpr std::uint8_t KEYBOARD_FLAG_CTRL = 0x04;
inline constexpr std::uint8_t KEYBOARD_FLAG_ALT = 0x08;

std::uint16_t equipment_word(Pc& pc);
void set_equipment_word(Pc& pc, std::uint16_t value);
std::uint8_t keyboard_flags(Pc& pc);
std::uint16_t crtc_port(Pc& pc);

}  // namespace platform::bios_data
