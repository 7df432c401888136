#include "machine/bios/scan_codes.h"

#include <array>

#include "machine/bios/bios_data.h"

namespace machine::scan_code {

namespace {

// How the lock states act on a key: Caps Lock on the letters, Num Lock on the
// keypad, neither on the rest.
enum class Group : std::uint8_t { ordinary, letter, keypad };

inline constexpr std::uint16_t NONE = 0;  // no keystroke: every real one has a scan code or a character

struct Key {
    std::uint8_t make_code;
    Group group;
    std::uint16_t plain;
    std::uint16_t shifted;
    std::uint16_t with_ctrl;
    std::uint16_t with_alt;
};

// Set 1, US layout, the 83 keys of the PC keyboard. The extended keys (F1 to
// F10, the cursor and editing keys, Alt combinations) type character 0 with
// a scan code of their own.
inline constexpr Key KEYS[] = {
    // make  group            plain   shifted  ctrl    alt
    {0x01, Group::ordinary, 0x011B, 0x011B, 0x011B, NONE},    // Esc
    {0x02, Group::ordinary, 0x0231, 0x0221, NONE, 0x7800},    // 1 !
    {0x03, Group::ordinary, 0x0332, 0x0340, 0x0300, 0x7900},  // 2 @ (Ctrl: NUL)
    {0x04, Group::ordinary, 0x0433, 0x0423, NONE, 0x7A00},    // 3 #
    {0x05, Group::ordinary, 0x0534, 0x0524, NONE, 0x7B00},    // 4 $
    {0x06, Group::ordinary, 0x0635, 0x0625, NONE, 0x7C00},    // 5 %
    {0x07, Group::ordinary, 0x0736, 0x075E, 0x071E, 0x7D00},  // 6 ^ (Ctrl: RS)
    {0x08, Group::ordinary, 0x0837, 0x0826, NONE, 0x7E00},    // 7 &
    {0x09, Group::ordinary, 0x0938, 0x092A, NONE, 0x7F00},    // 8 *
    {0x0A, Group::ordinary, 0x0A39, 0x0A28, NONE, 0x8000},    // 9 (
    {0x0B, Group::ordinary, 0x0B30, 0x0B29, NONE, 0x8100},    // 0 )
    {0x0C, Group::ordinary, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},  // - _ (Ctrl: US)
    {0x0D, Group::ordinary, 0x0D3D, 0x0D2B, NONE, 0x8300},    // = +
    {0x0E, Group::ordinary, 0x0E08, 0x0E08, 0x0E7F, NONE},    // Backspace (Ctrl: DEL)
    {0x0F, Group::ordinary, 0x0F09, 0x0F00, NONE, NONE},      // Tab (Shift: back tab)
    {0x10, Group::letter, 0x1071, 0x1051, 0x1011, 0x1000},    // q
    {0x11, Group::letter, 0x1177, 0x1157, 0x1117, 0x1100},    // w
    {0x12, Group::letter, 0x1265, 0x1245, 0x1205, 0x1200},    // e
    {0x13, Group::letter, 0x1372, 0x1352, 0x1312, 0x1300},    // r
    {0x14, Group::letter, 0x1474, 0x1454, 0x1414, 0x1400},    // t
    {0x15, Group::letter, 0x1579, 0x1559, 0x1519, 0x1500},    // y
    {0x16, Group::letter, 0x1675, 0x1655, 0x1615, 0x1600},    // u
    {0x17, Group::letter, 0x1769, 0x1749, 0x1709, 0x1700},    // i
    {0x18, Group::letter, 0x186F, 0x184F, 0x180F, 0x1800},    // o
    {0x19, Group::letter, 0x1970, 0x1950, 0x1910, 0x1900},    // p
    {0x1A, Group::ordinary, 0x1A5B, 0x1A7B, 0x1A1B, NONE},    // [ { (Ctrl: ESC)
    {0x1B, Group::ordinary, 0x1B5D, 0x1B7D, 0x1B1D, NONE},    // ] } (Ctrl: GS)
    {0x1C, Group::ordinary, 0x1C0D, 0x1C0D, 0x1C0A, NONE},    // Enter (Ctrl: line feed)
    {0x1E, Group::letter, 0x1E61, 0x1E41, 0x1E01, 0x1E00},    // a
    {0x1F, Group::letter, 0x1F73, 0x1F53, 0x1F13, 0x1F00},    // s
    {0x20, Group::letter, 0x2064, 0x2044, 0x2004, 0x2000},    // d
    {0x21, Group::letter, 0x2166, 0x2146, 0x2106, 0x2100},    // f
    {0x22, Group::letter, 0x2267, 0x2247, 0x2207, 0x2200},    // g
    {0x23, Group::letter, 0x2368, 0x2348, 0x2308, 0x2300},    // h
    {0x24, Group::letter, 0x246A, 0x244A, 0x240A, 0x2400},    // j
    {0x25, Group::letter, 0x256B, 0x254B, 0x250B, 0x2500},    // k
    {0x26, Group::letter, 0x266C, 0x264C, 0x260C, 0x2600},    // l
    {0x27, Group::ordinary, 0x273B, 0x273A, NONE, NONE},      // ; :
    {0x28, Group::ordinary, 0x2827, 0x2822, NONE, NONE},      // ' "
    {0x29, Group::ordinary, 0x2960, 0x297E, NONE, NONE},      // ` ~
    {0x2B, Group::ordinary, 0x2B5C, 0x2B7C, 0x2B1C, NONE},    // \ | (Ctrl: FS)
    {0x2C, Group::letter, 0x2C7A, 0x2C5A, 0x2C1A, 0x2C00},    // z
    {0x2D, Group::letter, 0x2D78, 0x2D58, 0x2D18, 0x2D00},    // x
    {0x2E, Group::letter, 0x2E63, 0x2E43, 0x2E03, 0x2E00},    // c
    {0x2F, Group::letter, 0x2F76, 0x2F56, 0x2F16, 0x2F00},    // v
    {0x30, Group::letter, 0x3062, 0x3042, 0x3002, 0x3000},    // b
    {0x31, Group::letter, 0x316E, 0x314E, 0x310E, 0x3100},    // n
    {0x32, Group::letter, 0x326D, 0x324D, 0x320D, 0x3200},    // m
    {0x33, Group::ordinary, 0x332C, 0x333C, NONE, NONE},      // , <
    {0x34, Group::ordinary, 0x342E, 0x343E, NONE, NONE},      // . >
    {0x35, Group::ordinary, 0x352F, 0x353F, NONE, NONE},      // / ?
    // Shift+PrtSc prints the screen on a PC; there is no printer here, so it types nothing.
    {0x37, Group::ordinary, 0x372A, NONE, 0x7200, NONE},      // * PrtSc (Ctrl: printer echo)
    {0x39, Group::ordinary, 0x3920, 0x3920, 0x3920, 0x3920},  // Space
    {0x3B, Group::ordinary, 0x3B00, 0x5400, 0x5E00, 0x6800},  // F1
    {0x3C, Group::ordinary, 0x3C00, 0x5500, 0x5F00, 0x6900},  // F2
    {0x3D, Group::ordinary, 0x3D00, 0x5600, 0x6000, 0x6A00},  // F3
    {0x3E, Group::ordinary, 0x3E00, 0x5700, 0x6100, 0x6B00},  // F4
    {0x3F, Group::ordinary, 0x3F00, 0x5800, 0x6200, 0x6C00},  // F5
    {0x40, Group::ordinary, 0x4000, 0x5900, 0x6300, 0x6D00},  // F6
    {0x41, Group::ordinary, 0x4100, 0x5A00, 0x6400, 0x6E00},  // F7
    {0x42, Group::ordinary, 0x4200, 0x5B00, 0x6500, 0x6F00},  // F8
    {0x43, Group::ordinary, 0x4300, 0x5C00, 0x6600, 0x7000},  // F9
    {0x44, Group::ordinary, 0x4400, 0x5D00, 0x6700, 0x7100},  // F10
    // The keypad: "shifted" is the digit, typed with Num Lock or Shift (not both).
    {0x47, Group::keypad, 0x4700, 0x4737, 0x7700, NONE},      // Home 7 (Ctrl: 77)
    {0x48, Group::keypad, 0x4800, 0x4838, NONE, NONE},        // Up 8
    {0x49, Group::keypad, 0x4900, 0x4939, 0x8400, NONE},      // PgUp 9 (Ctrl: 84)
    {0x4A, Group::ordinary, 0x4A2D, 0x4A2D, NONE, NONE},      // keypad -
    {0x4B, Group::keypad, 0x4B00, 0x4B34, 0x7300, NONE},      // Left 4 (Ctrl: 73)
    {0x4C, Group::keypad, NONE, 0x4C35, NONE, NONE},          // 5
    {0x4D, Group::keypad, 0x4D00, 0x4D36, 0x7400, NONE},      // Right 6 (Ctrl: 74)
    {0x4E, Group::ordinary, 0x4E2B, 0x4E2B, NONE, NONE},      // keypad +
    {0x4F, Group::keypad, 0x4F00, 0x4F31, 0x7500, NONE},      // End 1 (Ctrl: 75)
    {0x50, Group::keypad, 0x5000, 0x5032, NONE, NONE},        // Down 2
    {0x51, Group::keypad, 0x5100, 0x5133, 0x7600, NONE},      // PgDn 3 (Ctrl: 76)
    {0x52, Group::keypad, 0x5200, 0x5230, NONE, NONE},        // Ins 0
    {0x53, Group::keypad, 0x5300, 0x532E, NONE, NONE},        // Del .
};

inline constexpr std::size_t TABLE_SIZE = 0x54;

constexpr std::array<Key, TABLE_SIZE> by_make_code() {
    std::array<Key, TABLE_SIZE> table{};
    for (const Key& key : KEYS) table[key.make_code] = key;
    return table;
}

inline constexpr std::array<Key, TABLE_SIZE> TABLE = by_make_code();

constexpr bool any(std::uint8_t flags, std::uint8_t bits) { return (flags & bits) != 0; }

// Shift, as the lock state that governs this key's group bends it.
bool shift_in_effect(Group group, std::uint8_t shift_flags) {
    bool shift = any(shift_flags, bios_data::LEFT_SHIFT | bios_data::RIGHT_SHIFT);
    switch (group) {
    case Group::letter: return shift != any(shift_flags, bios_data::CAPS_LOCK);
    case Group::keypad: return shift != any(shift_flags, bios_data::NUM_LOCK);
    case Group::ordinary: return shift;
    }
    return shift;
}

std::uint16_t choose(const Key& key, std::uint8_t shift_flags) {
    if (any(shift_flags, bios_data::ALT)) return key.with_alt;
    if (any(shift_flags, bios_data::CTRL)) return key.with_ctrl;
    return shift_in_effect(key.group, shift_flags) ? key.shifted : key.plain;
}

}  // namespace

std::optional<std::uint16_t> keystroke(std::uint8_t make_code, std::uint8_t shift_flags) {
    if (make_code >= TABLE_SIZE) return std::nullopt;
    const Key& key = TABLE[make_code];
    if (key.make_code != make_code) return std::nullopt;  // a shift or lock key, or a gap
    std::uint16_t chosen = choose(key, shift_flags);
    if (chosen == NONE) return std::nullopt;
    return chosen;
}

std::optional<std::uint8_t> keypad_digit(std::uint8_t make_code) {
    switch (make_code) {
    case 0x47: return 7;
    case 0x48: return 8;
    case 0x49: return 9;
    case 0x4B: return 4;
    case 0x4C: return 5;
    case 0x4D: return 6;
    case 0x4F: return 1;
    case 0x50: return 2;
    case 0x51: return 3;
    case 0x52: return 0;
    default: return std::nullopt;
    }
}

}  // namespace machine::scan_code
