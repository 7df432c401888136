#pragma once
// The set-1 scan codes the program itself looks at: the keyboard interrupt
// handlers read them from port 0x60, and the BIOS hands them on with every
// keystroke. A release is the key's make code with BREAK_BIT set.

#include <cstdint>

namespace chroma {

inline constexpr std::uint8_t BREAK_BIT = 0x80;

inline constexpr std::uint8_t SCAN_ESC = 0x01;
inline constexpr std::uint8_t SCAN_CTRL = 0x1D;
inline constexpr std::uint8_t SCAN_LEFT_SHIFT = 0x2A;
inline constexpr std::uint8_t SCAN_RIGHT_SHIFT = 0x36;
inline constexpr std::uint8_t SCAN_ALT = 0x38;
inline constexpr std::uint8_t SCAN_SPACE = 0x39;
inline constexpr std::uint8_t SCAN_F1 = 0x3B;
inline constexpr std::uint8_t SCAN_F10 = 0x44;
inline constexpr std::uint8_t SCAN_NUM_LOCK = 0x45;
inline constexpr std::uint8_t SCAN_SCROLL_LOCK = 0x46;
inline constexpr std::uint8_t SCAN_DEL = 0x53;
// Shift+F1..Shift+F10 come from the BIOS with scan codes of their own.
inline constexpr std::uint8_t SCAN_SHIFT_F1 = 0x54;
inline constexpr std::uint8_t SCAN_SHIFT_F10 = 0x5D;

// The keypad: the cursor keys with Num Lock off, the digits with it on.
inline constexpr std::uint8_t SCAN_HOME = 0x47;
inline constexpr std::uint8_t SCAN_UP = 0x48;
inline constexpr std::uint8_t SCAN_PAGE_UP = 0x49;
inline constexpr std::uint8_t SCAN_LEFT = 0x4B;
inline constexpr std::uint8_t SCAN_KEYPAD_PLUS = 0x4E;
inline constexpr std::uint8_t SCAN_RIGHT = 0x4D;
inline constexpr std::uint8_t SCAN_END = 0x4F;
inline constexpr std::uint8_t SCAN_DOWN = 0x50;
inline constexpr std::uint8_t SCAN_PAGE_DOWN = 0x51;

constexpr std::uint8_t make_code_of(std::uint8_t scan) { return static_cast<std::uint8_t>(scan & ~BREAK_BIT); }
constexpr bool is_break(std::uint8_t scan) { return (scan & BREAK_BIT) != 0; }

}  // namespace chroma
