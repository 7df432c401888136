#pragma once
// The US keyboard layout of scan-code set 1 as the PC's BIOS translates it:
// which keystroke (scan code high byte, character low byte) each key types
// with no shift key, with Shift, Ctrl or Alt, and how Caps Lock and Num Lock
// bend that choice. The keys that only change the shift states type nothing.

#include <cstdint>
#include <optional>

namespace machine::scan_code {

inline constexpr std::uint8_t BREAK_BIT = 0x80;

inline constexpr std::uint8_t ESC = 0x01;
inline constexpr std::uint8_t CTRL = 0x1D;
inline constexpr std::uint8_t LEFT_SHIFT = 0x2A;
inline constexpr std::uint8_t RIGHT_SHIFT = 0x36;
inline constexpr std::uint8_t PRINT_SCREEN = 0x37;  // also the star key
inline constexpr std::uint8_t ALT = 0x38;
inline constexpr std::uint8_t CAPS_LOCK = 0x3A;
inline constexpr std::uint8_t F1 = 0x3B;
inline constexpr std::uint8_t NUM_LOCK = 0x45;
inline constexpr std::uint8_t SCROLL_LOCK = 0x46;  // with Ctrl: Break
inline constexpr std::uint8_t INSERT = 0x52;
inline constexpr std::uint8_t DEL = 0x53;

constexpr bool is_break(std::uint8_t code) { return (code & BREAK_BIT) != 0; }
constexpr std::uint8_t make_code_of(std::uint8_t code) { return code & static_cast<std::uint8_t>(~BREAK_BIT); }

// The keystroke `make_code` types under the shift flags of 0040:0017 (Shift,
// Ctrl, Alt, Caps Lock, Num Lock), or nothing: for the shift and lock keys,
// for combinations the PC leaves without a code (Ctrl+1, Alt+comma, keypad 5
// without Num Lock, ...) and for codes the layout does not have. Alt goes
// before Ctrl, Ctrl before Shift. Caps Lock inverts Shift for the letters
// only; Num Lock inverts it for the keypad only.
std::optional<std::uint16_t> keystroke(std::uint8_t make_code, std::uint8_t shift_flags);

// The digit a keypad key stands for when typed with Alt held (to enter a
// character by its number), or nothing for the other keys.
std::optional<std::uint8_t> keypad_digit(std::uint8_t make_code);

}  // namespace machine::scan_code
