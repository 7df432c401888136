#pragma once
// The PC keyboard (US layout, scan-code set 1) as scripts and the window name
// its keys: key names, and the key (with or without Shift) that types each
// printable character.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace frontend {

namespace scan {
inline constexpr std::uint8_t ESC = 0x01;
inline constexpr std::uint8_t BACKSPACE = 0x0E;
inline constexpr std::uint8_t TAB = 0x0F;
inline constexpr std::uint8_t ENTER = 0x1C;
inline constexpr std::uint8_t CTRL = 0x1D;
inline constexpr std::uint8_t LEFT_SHIFT = 0x2A;
inline constexpr std::uint8_t RIGHT_SHIFT = 0x36;
inline constexpr std::uint8_t KEYPAD_STAR = 0x37;
inline constexpr std::uint8_t ALT = 0x38;
inline constexpr std::uint8_t SPACE = 0x39;
inline constexpr std::uint8_t CAPS_LOCK = 0x3A;
inline constexpr std::uint8_t F1 = 0x3B;
inline constexpr std::uint8_t NUM_LOCK = 0x45;
inline constexpr std::uint8_t SCROLL_LOCK = 0x46;
inline constexpr std::uint8_t HOME = 0x47;
inline constexpr std::uint8_t UP = 0x48;
inline constexpr std::uint8_t PAGE_UP = 0x49;
inline constexpr std::uint8_t KEYPAD_MINUS = 0x4A;
inline constexpr std::uint8_t LEFT = 0x4B;
inline constexpr std::uint8_t KEYPAD_5 = 0x4C;
inline constexpr std::uint8_t RIGHT = 0x4D;
inline constexpr std::uint8_t KEYPAD_PLUS = 0x4E;
inline constexpr std::uint8_t END = 0x4F;
inline constexpr std::uint8_t DOWN = 0x50;
inline constexpr std::uint8_t PAGE_DOWN = 0x51;
inline constexpr std::uint8_t INSERT = 0x52;
inline constexpr std::uint8_t DEL = 0x53;
}  // namespace scan

struct TypedKey {
    std::uint8_t scan_code;
    bool shifted;
};

// "Esc", "Enter", "F1", "KpPlus", "LShift", ... without regard to case, and a
// few aliases ("Escape", "Return", "PageUp", ...). Modifier names are included,
// and "Scan" with two hexadecimal digits names any make code ("Scan56").
std::optional<std::uint8_t> scan_code_for_key_name(std::string_view name);

// The name a script gives the key of this make code: its name, the character
// it types without Shift, or Scan and its code.
std::string key_name_for(std::uint8_t scan_code);

// The key that types a printable ASCII character (0x20..0x7E).
std::optional<TypedKey> key_for_character(char c);

// Whether the key types characters: a letter, a digit or punctuation of the
// main block (not the Space bar).
bool types_characters(std::uint8_t scan_code);

// Whether the key only changes what other keys do: Shift, Ctrl, Alt, a lock.
bool modifies_other_keys(std::uint8_t scan_code);

}  // namespace frontend
