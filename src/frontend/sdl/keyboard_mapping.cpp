#include "frontend/sdl/keyboard_mapping.h"

#include <array>

#include "frontend/key_names.h"

namespace frontend {

namespace {

struct KeyPlace {
    SDL_Scancode scancode;
    std::uint8_t make_code;
};

constexpr std::array KEY_PLACES = {
    // The top row and the letters.
    KeyPlace{SDL_SCANCODE_ESCAPE, scan::ESC},
    KeyPlace{SDL_SCANCODE_1, 0x02}, KeyPlace{SDL_SCANCODE_2, 0x03}, KeyPlace{SDL_SCANCODE_3, 0x04},
    KeyPlace{SDL_SCANCODE_4, 0x05}, KeyPlace{SDL_SCANCODE_5, 0x06}, KeyPlace{SDL_SCANCODE_6, 0x07},
    KeyPlace{SDL_SCANCODE_7, 0x08}, KeyPlace{SDL_SCANCODE_8, 0x09}, KeyPlace{SDL_SCANCODE_9, 0x0A},
    KeyPlace{SDL_SCANCODE_0, 0x0B}, KeyPlace{SDL_SCANCODE_MINUS, 0x0C}, KeyPlace{SDL_SCANCODE_EQUALS, 0x0D},
    KeyPlace{SDL_SCANCODE_BACKSPACE, scan::BACKSPACE}, KeyPlace{SDL_SCANCODE_TAB, scan::TAB},
    KeyPlace{SDL_SCANCODE_Q, 0x10}, KeyPlace{SDL_SCANCODE_W, 0x11}, KeyPlace{SDL_SCANCODE_E, 0x12},
    KeyPlace{SDL_SCANCODE_R, 0x13}, KeyPlace{SDL_SCANCODE_T, 0x14}, KeyPlace{SDL_SCANCODE_Y, 0x15},
    KeyPlace{SDL_SCANCODE_U, 0x16}, KeyPlace{SDL_SCANCODE_I, 0x17}, KeyPlace{SDL_SCANCODE_O, 0x18},
    KeyPlace{SDL_SCANCODE_P, 0x19}, KeyPlace{SDL_SCANCODE_LEFTBRACKET, 0x1A},
    KeyPlace{SDL_SCANCODE_RIGHTBRACKET, 0x1B}, KeyPlace{SDL_SCANCODE_RETURN, scan::ENTER},
    KeyPlace{SDL_SCANCODE_A, 0x1E}, KeyPlace{SDL_SCANCODE_S, 0x1F}, KeyPlace{SDL_SCANCODE_D, 0x20},
    KeyPlace{SDL_SCANCODE_F, 0x21}, KeyPlace{SDL_SCANCODE_G, 0x22}, KeyPlace{SDL_SCANCODE_H, 0x23},
    KeyPlace{SDL_SCANCODE_J, 0x24}, KeyPlace{SDL_SCANCODE_K, 0x25}, KeyPlace{SDL_SCANCODE_L, 0x26},
    KeyPlace{SDL_SCANCODE_SEMICOLON, 0x27}, KeyPlace{SDL_SCANCODE_APOSTROPHE, 0x28},
    KeyPlace{SDL_SCANCODE_GRAVE, 0x29}, KeyPlace{SDL_SCANCODE_BACKSLASH, 0x2B},
    KeyPlace{SDL_SCANCODE_NONUSHASH, 0x2B},  // where an ISO keyboard has it: the US backslash
    KeyPlace{SDL_SCANCODE_Z, 0x2C}, KeyPlace{SDL_SCANCODE_X, 0x2D}, KeyPlace{SDL_SCANCODE_C, 0x2E},
    KeyPlace{SDL_SCANCODE_V, 0x2F}, KeyPlace{SDL_SCANCODE_B, 0x30}, KeyPlace{SDL_SCANCODE_N, 0x31},
    KeyPlace{SDL_SCANCODE_M, 0x32}, KeyPlace{SDL_SCANCODE_COMMA, 0x33}, KeyPlace{SDL_SCANCODE_PERIOD, 0x34},
    KeyPlace{SDL_SCANCODE_SLASH, 0x35}, KeyPlace{SDL_SCANCODE_SPACE, scan::SPACE},
    // Shifts and locks.
    KeyPlace{SDL_SCANCODE_LSHIFT, scan::LEFT_SHIFT}, KeyPlace{SDL_SCANCODE_RSHIFT, scan::RIGHT_SHIFT},
    KeyPlace{SDL_SCANCODE_LCTRL, scan::CTRL}, KeyPlace{SDL_SCANCODE_RCTRL, scan::CTRL},
    KeyPlace{SDL_SCANCODE_LALT, scan::ALT}, KeyPlace{SDL_SCANCODE_RALT, scan::ALT},
    KeyPlace{SDL_SCANCODE_CAPSLOCK, scan::CAPS_LOCK}, KeyPlace{SDL_SCANCODE_NUMLOCKCLEAR, scan::NUM_LOCK},
    KeyPlace{SDL_SCANCODE_SCROLLLOCK, scan::SCROLL_LOCK},
    // The function keys.
    KeyPlace{SDL_SCANCODE_F1, 0x3B}, KeyPlace{SDL_SCANCODE_F2, 0x3C}, KeyPlace{SDL_SCANCODE_F3, 0x3D},
    KeyPlace{SDL_SCANCODE_F4, 0x3E}, KeyPlace{SDL_SCANCODE_F5, 0x3F}, KeyPlace{SDL_SCANCODE_F6, 0x40},
    KeyPlace{SDL_SCANCODE_F7, 0x41}, KeyPlace{SDL_SCANCODE_F8, 0x42}, KeyPlace{SDL_SCANCODE_F9, 0x43},
    KeyPlace{SDL_SCANCODE_F10, 0x44},
    // The keypad.
    KeyPlace{SDL_SCANCODE_KP_7, scan::HOME}, KeyPlace{SDL_SCANCODE_KP_8, scan::UP},
    KeyPlace{SDL_SCANCODE_KP_9, scan::PAGE_UP}, KeyPlace{SDL_SCANCODE_KP_MINUS, scan::KEYPAD_MINUS},
    KeyPlace{SDL_SCANCODE_KP_4, scan::LEFT}, KeyPlace{SDL_SCANCODE_KP_5, scan::KEYPAD_5},
    KeyPlace{SDL_SCANCODE_KP_6, scan::RIGHT}, KeyPlace{SDL_SCANCODE_KP_PLUS, scan::KEYPAD_PLUS},
    KeyPlace{SDL_SCANCODE_KP_1, scan::END}, KeyPlace{SDL_SCANCODE_KP_2, scan::DOWN},
    KeyPlace{SDL_SCANCODE_KP_3, scan::PAGE_DOWN}, KeyPlace{SDL_SCANCODE_KP_0, scan::INSERT},
    KeyPlace{SDL_SCANCODE_KP_PERIOD, scan::DEL}, KeyPlace{SDL_SCANCODE_KP_MULTIPLY, scan::KEYPAD_STAR},
    KeyPlace{SDL_SCANCODE_KP_ENTER, scan::ENTER}, KeyPlace{SDL_SCANCODE_KP_DIVIDE, 0x35},
    // The grey cursor and editing block, as the keypad keys it doubles.
    KeyPlace{SDL_SCANCODE_HOME, scan::HOME}, KeyPlace{SDL_SCANCODE_UP, scan::UP},
    KeyPlace{SDL_SCANCODE_PAGEUP, scan::PAGE_UP}, KeyPlace{SDL_SCANCODE_LEFT, scan::LEFT},
    KeyPlace{SDL_SCANCODE_RIGHT, scan::RIGHT}, KeyPlace{SDL_SCANCODE_END, scan::END},
    KeyPlace{SDL_SCANCODE_DOWN, scan::DOWN}, KeyPlace{SDL_SCANCODE_PAGEDOWN, scan::PAGE_DOWN},
    KeyPlace{SDL_SCANCODE_INSERT, scan::INSERT}, KeyPlace{SDL_SCANCODE_DELETE, scan::DEL},
};

}  // namespace

std::optional<std::uint8_t> make_code_for(SDL_Scancode scancode) {
    for (const KeyPlace& place : KEY_PLACES)
        if (place.scancode == scancode) return place.make_code;
    return std::nullopt;
}

bool deliver_key_event(const SDL_Event& event, machine::Machine& machine) {
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return false;
    if (event.key.repeat != 0) return false;
    std::optional<std::uint8_t> make = make_code_for(event.key.keysym.scancode);
    if (!make) return false;
    machine::Keyboard& keyboard = machine.keyboard();
    if (event.type == SDL_KEYDOWN) {
        keyboard.press(*make, machine.now());
        return true;
    }
    if (!keyboard.is_down(*make)) return false;
    keyboard.release(*make, machine.now());
    return true;
}

void release_held_keys(machine::Machine& machine) {
    for (std::uint8_t make = 1; make < 0x80; ++make)
        if (machine.keyboard().is_down(make)) machine.keyboard().release(make, machine.now());
}

}  // namespace frontend
