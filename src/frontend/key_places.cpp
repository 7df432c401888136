/*
 * Maps a host key, known by its USB usage or its browser code, to the make code of the PC key in
 * the same place, and passes presses and releases to the PC's keyboard. The lookups all search one
 * constant table and give none for a key it lacks, such as F11. The delivering functions keep no
 * state: they ask the PC's keyboard which keys are down, so that a break code is sent only for a
 * key it holds.
 */
#include "frontend/key_places.h"

#include <array>

#include "frontend/key_names.h"

namespace frontend {

namespace {

// A usage stands here once, but a make code may serve several places: both Ctrl keys send 0x1D,
// and the keypad's divide key sends 0x35 like the slash. The PC cannot tell such keys apart, so
// with deliver_key letting go of one releases the code even while the other is still held.
constexpr std::array KEY_PLACES = {
    // The top row and the letters.
    KeyPlace{0x29, "Escape", scan::ESC}, KeyPlace{0x1E, "Digit1", 0x02}, KeyPlace{0x1F, "Digit2", 0x03},
    KeyPlace{0x20, "Digit3", 0x04}, KeyPlace{0x21, "Digit4", 0x05}, KeyPlace{0x22, "Digit5", 0x06},
    KeyPlace{0x23, "Digit6", 0x07}, KeyPlace{0x24, "Digit7", 0x08}, KeyPlace{0x25, "Digit8", 0x09},
    KeyPlace{0x26, "Digit9", 0x0A}, KeyPlace{0x27, "Digit0", 0x0B}, KeyPlace{0x2D, "Minus", 0x0C},
    KeyPlace{0x2E, "Equal", 0x0D}, KeyPlace{0x2A, "Backspace", scan::BACKSPACE}, KeyPlace{0x2B, "Tab", scan::TAB},
    KeyPlace{0x14, "KeyQ", 0x10}, KeyPlace{0x1A, "KeyW", 0x11}, KeyPlace{0x08, "KeyE", 0x12},
    KeyPlace{0x15, "KeyR", 0x13}, KeyPlace{0x17, "KeyT", 0x14}, KeyPlace{0x1C, "KeyY", 0x15},
    KeyPlace{0x18, "KeyU", 0x16}, KeyPlace{0x0C, "KeyI", 0x17}, KeyPlace{0x12, "KeyO", 0x18},
    KeyPlace{0x13, "KeyP", 0x19}, KeyPlace{0x2F, "BracketLeft", 0x1A}, KeyPlace{0x30, "BracketRight", 0x1B},
    KeyPlace{0x28, "Enter", scan::ENTER}, KeyPlace{0x04, "KeyA", 0x1E}, KeyPlace{0x16, "KeyS", 0x1F},
    KeyPlace{0x07, "KeyD", 0x20}, KeyPlace{0x09, "KeyF", 0x21}, KeyPlace{0x0A, "KeyG", 0x22},
    KeyPlace{0x0B, "KeyH", 0x23}, KeyPlace{0x0D, "KeyJ", 0x24}, KeyPlace{0x0E, "KeyK", 0x25},
    KeyPlace{0x0F, "KeyL", 0x26}, KeyPlace{0x33, "Semicolon", 0x27}, KeyPlace{0x34, "Quote", 0x28},
    KeyPlace{0x35, "Backquote", 0x29}, KeyPlace{0x31, "Backslash", 0x2B},
    KeyPlace{0x32, "", 0x2B},  // where an ISO keyboard has it (a browser calls it Backslash)
    KeyPlace{0x1D, "KeyZ", 0x2C}, KeyPlace{0x1B, "KeyX", 0x2D}, KeyPlace{0x06, "KeyC", 0x2E},
    KeyPlace{0x19, "KeyV", 0x2F}, KeyPlace{0x05, "KeyB", 0x30}, KeyPlace{0x11, "KeyN", 0x31},
    KeyPlace{0x10, "KeyM", 0x32}, KeyPlace{0x36, "Comma", 0x33}, KeyPlace{0x37, "Period", 0x34},
    KeyPlace{0x38, "Slash", 0x35}, KeyPlace{0x2C, "Space", scan::SPACE},
    // Shifts and locks.
    KeyPlace{0xE1, "ShiftLeft", scan::LEFT_SHIFT}, KeyPlace{0xE5, "ShiftRight", scan::RIGHT_SHIFT}, KeyPlace{0xE0, "ControlLeft", scan::CTRL},
    KeyPlace{0xE4, "ControlRight", scan::CTRL}, KeyPlace{0xE2, "AltLeft", scan::ALT}, KeyPlace{0xE6, "AltRight", scan::ALT},
    KeyPlace{0x39, "CapsLock", scan::CAPS_LOCK}, KeyPlace{0x53, "NumLock", scan::NUM_LOCK}, KeyPlace{0x47, "ScrollLock", scan::SCROLL_LOCK},
    // The function keys.
    KeyPlace{0x3A, "F1", 0x3B}, KeyPlace{0x3B, "F2", 0x3C}, KeyPlace{0x3C, "F3", 0x3D},
    KeyPlace{0x3D, "F4", 0x3E}, KeyPlace{0x3E, "F5", 0x3F}, KeyPlace{0x3F, "F6", 0x40},
    KeyPlace{0x40, "F7", 0x41}, KeyPlace{0x41, "F8", 0x42}, KeyPlace{0x42, "F9", 0x43},
    KeyPlace{0x43, "F10", 0x44},
    // The keypad.
    KeyPlace{0x5F, "Numpad7", scan::HOME}, KeyPlace{0x60, "Numpad8", scan::UP}, KeyPlace{0x61, "Numpad9", scan::PAGE_UP},
    KeyPlace{0x56, "NumpadSubtract", scan::KEYPAD_MINUS}, KeyPlace{0x5C, "Numpad4", scan::LEFT}, KeyPlace{0x5D, "Numpad5", scan::KEYPAD_5},
    KeyPlace{0x5E, "Numpad6", scan::RIGHT}, KeyPlace{0x57, "NumpadAdd", scan::KEYPAD_PLUS}, KeyPlace{0x59, "Numpad1", scan::END},
    KeyPlace{0x5A, "Numpad2", scan::DOWN}, KeyPlace{0x5B, "Numpad3", scan::PAGE_DOWN}, KeyPlace{0x62, "Numpad0", scan::INSERT},
    KeyPlace{0x63, "NumpadDecimal", scan::DEL}, KeyPlace{0x55, "NumpadMultiply", scan::KEYPAD_STAR}, KeyPlace{0x58, "NumpadEnter", scan::ENTER},
    KeyPlace{0x54, "NumpadDivide", 0x35},
    // The grey cursor and editing block, as the keypad keys it doubles.
    KeyPlace{0x4A, "Home", scan::HOME}, KeyPlace{0x52, "ArrowUp", scan::UP}, KeyPlace{0x4B, "PageUp", scan::PAGE_UP},
    KeyPlace{0x50, "ArrowLeft", scan::LEFT}, KeyPlace{0x4F, "ArrowRight", scan::RIGHT}, KeyPlace{0x4D, "End", scan::END},
    KeyPlace{0x51, "ArrowDown", scan::DOWN}, KeyPlace{0x4E, "PageDown", scan::PAGE_DOWN}, KeyPlace{0x49, "Insert", scan::INSERT},
    KeyPlace{0x4C, "Delete", scan::DEL},
};

}  // namespace

// The span views the constant table itself, so it stays valid for the whole run and the caller has
// nothing to free.
std::span<const KeyPlace> key_places() { return KEY_PLACES; }

std::optional<KeyPlace> place_for_usage(std::uint16_t usb_usage) {
    for (const KeyPlace& place : KEY_PLACES)
        if (place.usb_usage == usb_usage) return place;
    return std::nullopt;
}

// The match is exact, case included, unlike that of the key names in scripts: "KeyA" is found and
// "keya" is not.
std::optional<KeyPlace> place_for_code(std::string_view code) {
    // An empty code names no place, so it is turned away before the search.
    if (code.empty()) return std::nullopt;
    for (const KeyPlace& place : KEY_PLACES)
        if (place.code == code) return place;
    return std::nullopt;
}

// Usage 0x1E, the 1 key, gives make code 0x02. The two numberings are unrelated: as a make code
// 0x1E is the A key, so the one must never be passed for the other.
std::optional<std::uint8_t> make_code_for_usage(std::uint16_t usb_usage) {
    auto place = place_for_usage(usb_usage);
    return place ? std::optional(place->make_code) : std::nullopt;
}

std::optional<std::uint8_t> make_code_for_code(std::string_view code) {
    auto place = place_for_code(code);
    return place ? std::optional(place->make_code) : std::nullopt;
}

// Returns whether anything was passed on. A press goes through even when the key is already down,
// so a caller that does not want the host's repeats must drop them first.
bool deliver_key(machine::Machine& machine, std::uint8_t make_code, bool down) {
    machine::Keyboard& keyboard = machine.keyboard();
    if (down) {
        keyboard.press(make_code, machine.now());
        return true;
    }
    // A release can arrive for a key the PC no longer holds, for instance after release_held_keys
    // has let it go. Dropping it keeps a break code from being sent without its make code.
    if (!keyboard.is_down(make_code)) return false;
    keyboard.release(make_code, machine.now());
    return true;
}

// Tries each make code from 1 to 0x7F, the range left when bit 7 marks a break. The codes
// therefore come back in ascending order, not in the order the keys were pressed, and the list is
// empty when nothing is held.
std::vector<std::uint8_t> release_held_keys(machine::Machine& machine) {
    std::vector<std::uint8_t> codes;
    for (std::uint8_t make = 1; make < 0x80; ++make)
        if (machine.keyboard().is_down(make)) {
            machine.keyboard().release(make, machine.now());
            // The break code is the make code with bit 7 set: 0x1D gives 0x9D.
            codes.push_back(static_cast<std::uint8_t>(make | 0x80));
        }
    return codes;
}

}  // namespace frontend
