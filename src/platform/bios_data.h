#pragma once
// The BIOS data area at segment 0x40: the equipment word, the keyboard flags,
// the CRT controller's port and the timer's count.

#include <cstdint>

#include "platform/pc.h"

namespace platform::bios_data {

inline constexpr std::uint16_t SEGMENT = 0x0040;
inline constexpr FarPtr EQUIPMENT_WORD{SEGMENT, 0x10};
inline constexpr FarPtr KEYBOARD_FLAGS{SEGMENT, 0x17};
inline constexpr FarPtr CRTC_PORT{SEGMENT, 0x63};
inline constexpr FarPtr TIMER_COUNT{SEGMENT, 0x6C};

inline constexpr std::uint8_t KEYBOARD_FLAG_CTRL = 0x04;
inline constexpr std::uint8_t KEYBOARD_FLAG_ALT = 0x08;

std::uint16_t equipment_word(Pc& pc);
void set_equipment_word(Pc& pc, std::uint16_t value);
std::uint8_t keyboard_flags(Pc& pc);
std::uint16_t crtc_port(Pc& pc);
// The timer ticks since midnight, 18.2 a second, that the BIOS counts on every INT 8.
std::uint32_t timer_count(Pc& pc);

}  // namespace platform::bios_data
