#include "frontend/sdl/keyboard_mapping.h"

#include <utility>

#include "frontend/key_names.h"

namespace frontend {

namespace {

std::optional<char> printable(SDL_Keycode symbol) {
    if (symbol < 0x20 || symbol > 0x7E) return std::nullopt;
    return static_cast<char>(symbol);
}

std::optional<char> ascii_letter(SDL_Keycode symbol) {
    if (symbol < 'a' || symbol > 'z') return std::nullopt;
    return static_cast<char>(symbol);
}

// One printable ASCII character, as a text event of one key has it.
std::optional<char> one_character(const char* text) {
    auto c = static_cast<unsigned char>(text[0]);
    if (c < 0x20 || c > 0x7E || text[1] != '\0') return std::nullopt;
    return static_cast<char>(c);
}

bool with_ctrl_or_alt(const SDL_Keysym& key) { return (key.mod & (KMOD_CTRL | KMOD_LALT)) != 0; }
// Shift and AltGr change the character a key types from its key symbol.
bool with_shift_or_alt_gr(const SDL_Keysym& key) { return (key.mod & (KMOD_SHIFT | KMOD_RALT | KMOD_MODE)) != 0; }

// What a key pressed with Ctrl or Alt types: a letter, or with both the hot
// key's + or =; any other key goes by its place, Ctrl and Alt with it.
std::optional<char> character_with_ctrl_or_alt(const SDL_Keysym& key) {
    if (auto letter = ascii_letter(key.sym)) return letter;
    bool ctrl_and_alt = (key.mod & KMOD_CTRL) != 0 && (key.mod & KMOD_ALT) != 0;
    if (ctrl_and_alt && (key.sym == '+' || key.sym == '=')) return static_cast<char>(key.sym);
    return std::nullopt;
}

// What a key that no text followed types: a letter, or its symbol when nothing changed it.
std::optional<char> character_without_text(const SDL_Keysym& key) {
    if (auto letter = ascii_letter(key.sym)) return letter;
    if (with_shift_or_alt_gr(key)) return std::nullopt;
    return printable(key.sym);
}

}  // namespace

// SDL's scan codes are the USB keyboard usages, all below SDL_NUM_SCANCODES.
std::optional<std::uint8_t> make_code_for(SDL_Scancode scancode) {
    return make_code_for_usage(static_cast<std::uint16_t>(scancode));
}

KeyboardMapping::KeyboardMapping(KeyMapping mapping) : keyboard_(mapping), mapping_(mapping) {
    if (mapping_ == KeyMapping::character)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

void KeyboardMapping::handle(const SDL_Event& event, machine::Machine& machine) {
    if (event.type == SDL_TEXTINPUT) {
        if (!waiting_for_text_) return;  // the text of a key that went without it
        SDL_KeyboardEvent key = *waiting_for_text_;
        waiting_for_text_.reset();
        deliver(machine, key, one_character(event.text.text));
        return;
    }
    finish(machine);
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return;
    const SDL_KeyboardEvent& key = event.key;
    if (key.repeat != 0) return;
    auto make = make_code_for(key.keysym.scancode);
    if (!make) return;
    bool by_character = mapping_ == KeyMapping::character && key.type == SDL_KEYDOWN && types_characters(*make);
    if (!by_character) return deliver(machine, key, std::nullopt);
    if (with_ctrl_or_alt(key.keysym)) return deliver(machine, key, character_with_ctrl_or_alt(key.keysym));
    waiting_for_text_ = key;
}

void KeyboardMapping::finish(machine::Machine& machine) {
    if (!waiting_for_text_) return;
    SDL_KeyboardEvent key = *waiting_for_text_;
    waiting_for_text_.reset();
    deliver(machine, key, character_without_text(key.keysym));
}

void KeyboardMapping::release_all(machine::Machine& machine) {
    waiting_for_text_.reset();
    const machine::KeyNumber last_before = machine.keyboard().last_number();
    std::vector<std::uint8_t> codes = keyboard_.release_all(machine);
    // Sent for no host key: the host lost the keyboard.
    if (!codes.empty()) sent_.push_back({SDL_SCANCODE_UNKNOWN, false, std::move(codes), last_before});
}

std::vector<KeyboardMapping::KeySent> KeyboardMapping::take_keys_sent() { return std::exchange(sent_, {}); }

void KeyboardMapping::deliver(machine::Machine& machine, const SDL_KeyboardEvent& key, std::optional<char> character) {
    auto place = place_for_usage(static_cast<std::uint16_t>(key.keysym.scancode));
    if (!place) return;
    HostKeyEvent event{*place, key.type == SDL_KEYDOWN, character, (key.keysym.mod & KMOD_CTRL) != 0,
                       (key.keysym.mod & KMOD_ALT) != 0};
    machine::KeyNumber last_before = machine.keyboard().last_number();
    std::vector<std::uint8_t> codes = keyboard_.deliver(machine, event);
    if (!codes.empty()) sent_.push_back({key.keysym.scancode, event.down, std::move(codes), last_before});
}

}  // namespace frontend
