#pragma once
// Keys as the program reads them: one byte a key, the function keys folded
// into codes of their own, a wait for one key out of a list, and the bell.

#include <cstdint>
#include <span>

#include "control/context.h"
#include "platform/bios_keyboard.h"

namespace chroma {

// A key that yields a character gives its code.
inline constexpr std::uint8_t KEY_BACKSPACE = 0x08;
inline constexpr std::uint8_t KEY_ENTER = platform::bios_keyboard::KEY_ENTER;
inline constexpr std::uint8_t KEY_ESC = platform::bios_keyboard::KEY_ESC;
inline constexpr std::uint8_t KEY_SPACE = 0x20;

// F1..F10: scan codes 0x3B..0x44 plus 0x8D.
inline constexpr std::uint8_t KEY_F1 = 0xC8;
inline constexpr std::uint8_t KEY_F2 = 0xC9;
inline constexpr std::uint8_t KEY_F3 = 0xCA;
inline constexpr std::uint8_t KEY_F4 = 0xCB;
inline constexpr std::uint8_t KEY_F5 = 0xCC;
inline constexpr std::uint8_t KEY_F6 = 0xCD;
inline constexpr std::uint8_t KEY_F7 = 0xCE;
inline constexpr std::uint8_t KEY_F8 = 0xCF;
inline constexpr std::uint8_t KEY_F9 = 0xD0;
inline constexpr std::uint8_t KEY_F10 = 0xD1;
// Shift+F1..Shift+F10: scan codes 0x54..0x5D plus 0x7E.
inline constexpr std::uint8_t KEY_SHIFT_F1 = 0xD2;
inline constexpr std::uint8_t KEY_SHIFT_F2 = 0xD3;
inline constexpr std::uint8_t KEY_SHIFT_F3 = 0xD4;
inline constexpr std::uint8_t KEY_SHIFT_F4 = 0xD5;
inline constexpr std::uint8_t KEY_SHIFT_F5 = 0xD6;
inline constexpr std::uint8_t KEY_SHIFT_F6 = 0xD7;
inline constexpr std::uint8_t KEY_SHIFT_F7 = 0xD8;
inline constexpr std::uint8_t KEY_SHIFT_F8 = 0xD9;
inline constexpr std::uint8_t KEY_SHIFT_F9 = 0xDA;
inline constexpr std::uint8_t KEY_SHIFT_F10 = 0xDB;

// The keys a wait accepts, in index order; lists that allow Esc put it first.
using KeyList = std::span<const std::uint8_t>;

// The index choose_key gives for an unlisted key while reject_unlisted_keys is set.
inline constexpr std::uint8_t UNLISTED_KEY_INDEX = 0xFF;

struct KeyChoice {
    std::uint8_t index = UNLISTED_KEY_INDEX;  // position in the list, or UNLISTED_KEY_INDEX
    std::uint8_t key = 0;                     // the key's code, letters upper-cased

    constexpr bool operator==(const KeyChoice&) const = default;
};

// Waits for a keystroke and returns its code. Extended keys other than the
// function keys and Shift+function keys (cursor keys, Home, Ins, Del, Alt and
// Ctrl combinations) are dropped and the wait goes on.
std::uint8_t read_key(Context& ctx);

// The bell: a teletype BEL on page 0.
void beep(Context& ctx);

// Waits for a key of the list, a..z counting as A..Z. A key not in the list
// beeps; it ends the wait with UNLISTED_KEY_INDEX if reject_unlisted_keys is
// set, else the wait goes on. key_wait_depth is one lower during the wait, and
// reject_unlisted_keys is clear when it returns.
KeyChoice choose_key(Context& ctx, KeyList keys);

}  // namespace chroma
