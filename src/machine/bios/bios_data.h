#pragma once
// Offsets of the BIOS data area (segment 0x40) that the BIOS keeps and that
// programs read, and the fixed addresses of the BIOS's own routines.

#include <cstdint>

#include "machine/types.h"

namespace machine::bios_data {

inline constexpr std::uint16_t EQUIPMENT_WORD = 0x10;
inline constexpr std::uint16_t MEMORY_SIZE_KB = 0x13;
inline constexpr std::uint16_t KEYBOARD_FLAGS = 0x17;     // shift states and lock states
inline constexpr std::uint16_t KEYBOARD_FLAGS_2 = 0x18;   // keys of the lock states held down
inline constexpr std::uint16_t ALT_KEYPAD_ENTRY = 0x19;   // the number typed on the keypad with Alt
inline constexpr std::uint16_t KEYBOARD_HEAD = 0x1A;
inline constexpr std::uint16_t KEYBOARD_TAIL = 0x1C;
inline constexpr std::uint16_t KEYBOARD_BUFFER = 0x1E;    // 16 words, up to 0x3E
inline constexpr std::uint16_t KEYBOARD_BUFFER_END = 0x3E;
inline constexpr std::uint16_t VIDEO_MODE = 0x49;
inline constexpr std::uint16_t VIDEO_COLUMNS = 0x4A;
inline constexpr std::uint16_t VIDEO_PAGE_SIZE = 0x4C;
inline constexpr std::uint16_t VIDEO_PAGE_START = 0x4E;
inline constexpr std::uint16_t CURSOR_POSITIONS = 0x50;   // 8 words: column, row of each page
inline constexpr std::uint16_t CURSOR_SHAPE = 0x60;       // end line, start line
inline constexpr std::uint16_t ACTIVE_PAGE = 0x62;
inline constexpr std::uint16_t CRTC_PORT = 0x63;
inline constexpr std::uint16_t MODE_CONTROL = 0x65;
inline constexpr std::uint16_t COLOUR_SELECT = 0x66;
inline constexpr std::uint16_t TIMER_COUNT = 0x6C;        // ticks since midnight (dword)
inline constexpr std::uint16_t TIMER_OVERFLOW = 0x70;     // set when midnight passed
inline constexpr std::uint16_t RESET_FLAG = 0x72;

// Flags at KEYBOARD_FLAGS.
inline constexpr std::uint8_t RIGHT_SHIFT = 0x01;
inline constexpr std::uint8_t LEFT_SHIFT = 0x02;
inline constexpr std::uint8_t CTRL = 0x04;
inline constexpr std::uint8_t ALT = 0x08;
inline constexpr std::uint8_t SCROLL_LOCK = 0x10;
inline constexpr std::uint8_t NUM_LOCK = 0x20;
inline constexpr std::uint8_t CAPS_LOCK = 0x40;
inline constexpr std::uint8_t INSERT = 0x80;

// The ticks in a day: 0x1800B0.
inline constexpr std::uint32_t TICKS_PER_DAY = 0x1800B0;

inline constexpr std::uint32_t linear(std::uint16_t offset) { return 0x400u + offset; }

}  // namespace machine::bios_data

namespace machine::bios_rom {

inline constexpr std::uint16_t SEGMENT = 0xF000;
inline constexpr FarAddr TIMER_INTERRUPT{SEGMENT, 0xFEA5};      // INT 8
inline constexpr FarAddr KEYBOARD_INTERRUPT{SEGMENT, 0xE987};   // INT 9
inline constexpr FarAddr VIDEO_SERVICE{SEGMENT, 0xF065};        // INT 10h
inline constexpr FarAddr KEYBOARD_SERVICE{SEGMENT, 0xE82E};     // INT 16h
inline constexpr FarAddr INTERRUPT_RETURN{SEGMENT, 0xFF53};     // a lone IRET: INT 1Ch, 1Bh and the unused vectors
inline constexpr FarAddr STACK_TOP{0x0030, 0x0100};             // the BIOS's stack at power-on

}  // namespace machine::bios_rom
