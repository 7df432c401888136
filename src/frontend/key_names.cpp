/*
 * Translates between key names, characters and scan codes by searching two constant tables from
 * the front. NAMED_KEYS holds the keys known by a word and MAIN_KEYS the keys that type a
 * character; the function keys and the Scan form are worked out by arithmetic instead. Where a
 * code or character could match more than once, the first match decides, so the order of the
 * entries and of the tests is part of the result.
 */
#include "frontend/key_names.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string>
#include <system_error>

namespace frontend {

namespace {

struct NamedKey {
    std::string_view name;
    std::uint8_t scan_code;
};

// Several names may share a scan code, and key_name_for gives back the first, so a preferred name
// must stand before its aliases: 0x47 is reported as Home, not Kp7, and 0x2A as Shift, not LShift.
// Names are compared without regard to case, so two entries must not differ in case alone.
constexpr std::array NAMED_KEYS = {
    NamedKey{"Esc", scan::ESC},          NamedKey{"Enter", scan::ENTER},
    NamedKey{"Backspace", scan::BACKSPACE}, NamedKey{"Tab", scan::TAB},
    NamedKey{"Space", scan::SPACE},      NamedKey{"Up", scan::UP},
    NamedKey{"Down", scan::DOWN},        NamedKey{"Left", scan::LEFT},
    NamedKey{"Right", scan::RIGHT},      NamedKey{"Home", scan::HOME},
    NamedKey{"End", scan::END},          NamedKey{"PgUp", scan::PAGE_UP},
    NamedKey{"PgDn", scan::PAGE_DOWN},   NamedKey{"Ins", scan::INSERT},
    NamedKey{"Del", scan::DEL},          NamedKey{"KpPlus", scan::KEYPAD_PLUS},
    NamedKey{"KpMinus", scan::KEYPAD_MINUS}, NamedKey{"KpStar", scan::KEYPAD_STAR},
    NamedKey{"NumLock", scan::NUM_LOCK}, NamedKey{"ScrollLock", scan::SCROLL_LOCK},
    NamedKey{"CapsLock", scan::CAPS_LOCK}, NamedKey{"Shift", scan::LEFT_SHIFT},
    NamedKey{"LShift", scan::LEFT_SHIFT}, NamedKey{"RShift", scan::RIGHT_SHIFT},
    NamedKey{"Ctrl", scan::CTRL},        NamedKey{"Alt", scan::ALT},
    NamedKey{"Kp7", scan::HOME},         NamedKey{"Kp8", scan::UP},
    NamedKey{"Kp9", scan::PAGE_UP},      NamedKey{"Kp4", scan::LEFT},
    NamedKey{"Kp5", scan::KEYPAD_5},     NamedKey{"Kp6", scan::RIGHT},
    NamedKey{"Kp1", scan::END},          NamedKey{"Kp2", scan::DOWN},
    NamedKey{"Kp3", scan::PAGE_DOWN},    NamedKey{"Kp0", scan::INSERT},
    NamedKey{"KpDot", scan::DEL},        NamedKey{"Escape", scan::ESC},
    NamedKey{"Return", scan::ENTER},     NamedKey{"PageUp", scan::PAGE_UP},
    NamedKey{"PageDown", scan::PAGE_DOWN}, NamedKey{"Insert", scan::INSERT},
    NamedKey{"Delete", scan::DEL},
};

// The main block of the US keyboard: each scan code with its character unshifted and shifted.
struct KeyCharacters {
    std::uint8_t scan_code;
    char plain;
    char shifted;
};

// Space has the same character in both columns; key_for_character tests the plain one first and so
// asks for no Shift.
constexpr std::array MAIN_KEYS = {
    KeyCharacters{0x02, '1', '!'}, KeyCharacters{0x03, '2', '@'}, KeyCharacters{0x04, '3', '#'},
    KeyCharacters{0x05, '4', '$'}, KeyCharacters{0x06, '5', '%'}, KeyCharacters{0x07, '6', '^'},
    KeyCharacters{0x08, '7', '&'}, KeyCharacters{0x09, '8', '*'}, KeyCharacters{0x0A, '9', '('},
    KeyCharacters{0x0B, '0', ')'}, KeyCharacters{0x0C, '-', '_'}, KeyCharacters{0x0D, '=', '+'},
    KeyCharacters{0x10, 'q', 'Q'}, KeyCharacters{0x11, 'w', 'W'}, KeyCharacters{0x12, 'e', 'E'},
    KeyCharacters{0x13, 'r', 'R'}, KeyCharacters{0x14, 't', 'T'}, KeyCharacters{0x15, 'y', 'Y'},
    KeyCharacters{0x16, 'u', 'U'}, KeyCharacters{0x17, 'i', 'I'}, KeyCharacters{0x18, 'o', 'O'},
    KeyCharacters{0x19, 'p', 'P'}, KeyCharacters{0x1A, '[', '{'}, KeyCharacters{0x1B, ']', '}'},
    KeyCharacters{0x1E, 'a', 'A'}, KeyCharacters{0x1F, 's', 'S'}, KeyCharacters{0x20, 'd', 'D'},
    KeyCharacters{0x21, 'f', 'F'}, KeyCharacters{0x22, 'g', 'G'}, KeyCharacters{0x23, 'h', 'H'},
    KeyCharacters{0x24, 'j', 'J'}, KeyCharacters{0x25, 'k', 'K'}, KeyCharacters{0x26, 'l', 'L'},
    KeyCharacters{0x27, ';', ':'}, KeyCharacters{0x28, '\'', '"'}, KeyCharacters{0x29, '`', '~'},
    KeyCharacters{0x2B, '\\', '|'}, KeyCharacters{0x2C, 'z', 'Z'}, KeyCharacters{0x2D, 'x', 'X'},
    KeyCharacters{0x2E, 'c', 'C'}, KeyCharacters{0x2F, 'v', 'V'}, KeyCharacters{0x30, 'b', 'B'},
    KeyCharacters{0x31, 'n', 'N'}, KeyCharacters{0x32, 'm', 'M'}, KeyCharacters{0x33, ',', '<'},
    KeyCharacters{0x34, '.', '>'}, KeyCharacters{0x35, '/', '?'}, KeyCharacters{0x39, ' ', ' '},
};

// The sizes are compared first because std::equal takes its length from `a` alone and would read
// past the end of a shorter `b`. The casts are needed because std::tolower is undefined for a
// negative char.
bool same_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// Tries the table, then F and a number, then Scan and two digits. A name that fails one form falls
// through to the next, and none is left if all fail. A single character such as "a" is not a name
// here; key_for_character handles those.
std::optional<std::uint8_t> scan_code_for_key_name(std::string_view name) {
    for (const NamedKey& key : NAMED_KEYS)
        if (same_ignoring_case(key.name, name)) return key.scan_code;
    // F and a number: a number too long for an int is no function key either.
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
        const std::string_view digits = name.substr(1);
        int n = 0;
        // The whole rest of the name must be the number, so "F1x" is refused, as are "F0" and
        // "F11". "F10" gives 0x3B + 10 - 1 = 0x44.
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (error == std::errc{} && end == digits.data() + digits.size() && n >= 1 && n <= 10)
            return static_cast<std::uint8_t>(scan::F1 + n - 1);
    }
    // Scan and two hexadecimal digits: any make code, named or not.
    if (name.size() == 6 && same_ignoring_case(name.substr(0, 4), "Scan")) {
        // Zero is refused, and so is a code with bit 7 set, since that bit marks a break code:
        // "Scan56" gives 0x56, while "Scan00" and "Scan80" give none. Both digits must be used up,
        // so "Scan5g" fails too.
        std::uint8_t code = 0;
        auto [end, error] = std::from_chars(name.data() + 4, name.data() + 6, code, 16);
        if (error == std::errc{} && end == name.data() + 6 && code > 0 && code < 0x80) return code;
    }
    return std::nullopt;
}

// Names come before characters, so 0x39 is "Space" and not a blank. A letter comes back in lower
// case: 0x1E is "a".
std::string key_name_for(std::uint8_t scan_code) {
    for (const NamedKey& key : NAMED_KEYS)
        if (key.scan_code == scan_code) return std::string(key.name);
    if (scan_code >= scan::F1 && scan_code < scan::F1 + 10) return "F" + std::to_string(scan_code - scan::F1 + 1);
    for (const KeyCharacters& key : MAIN_KEYS)
        if (key.scan_code == scan_code) return std::string(1, key.plain);
    static constexpr char HEX[] = "0123456789ABCDEF";
    // The high four bits give the first digit and the low four the second, so 0x56 becomes
    // "Scan56". Codes 0x01 to 0x7F written this way can be read back by scan_code_for_key_name.
    return std::string("Scan") + HEX[scan_code >> 4] + HEX[scan_code & 0xF];
}

// Space is in MAIN_KEYS so that key_for_character can find it, and has to be left out here by
// hand. HostKeyboard relies on this to send Space by its place.
bool types_characters(std::uint8_t scan_code) {
    return scan_code != scan::SPACE && std::any_of(MAIN_KEYS.begin(), MAIN_KEYS.end(), [&](const KeyCharacters& key) {
               return key.scan_code == scan_code;
           });
}

bool modifies_other_keys(std::uint8_t scan_code) {
    for (std::uint8_t modifier : {scan::LEFT_SHIFT, scan::RIGHT_SHIFT, scan::CTRL, scan::ALT, scan::CAPS_LOCK,
                                  scan::NUM_LOCK, scan::SCROLL_LOCK})
        if (scan_code == modifier) return true;
    return false;
}

// 'a' gives 0x1E without Shift and 'A' the same key with it. Only the main block is searched, so
// '*' is Shift and 0x08's neighbour 0x09, never the keypad's star. A character outside the table
// gives none.
std::optional<TypedKey> key_for_character(char c) {
    for (const KeyCharacters& key : MAIN_KEYS) {
        if (key.plain == c) return TypedKey{key.scan_code, false};
        if (key.shifted == c) return TypedKey{key.scan_code, true};
    }
    return std::nullopt;
}

}  // namespace frontend
