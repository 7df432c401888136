#include "frontend/host_keyboard.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "frontend/key_names.h"

namespace frontend {

namespace {

constexpr std::uint8_t EQUALS_KEY = 0x0D;  // = and + on a US keyboard
constexpr std::array MODIFIERS = {scan::LEFT_SHIFT, scan::RIGHT_SHIFT, scan::CTRL, scan::ALT};

bool letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

bool hot_key_chord(const HostKeyEvent& event) {
    bool plus_key = event.place.make_code == EQUALS_KEY || event.character == '+' || event.character == '=';
    return event.ctrl && event.alt && plus_key;
}

void press_key(machine::Machine& machine, std::uint8_t make_code, std::vector<std::uint8_t>& codes) {
    machine.keyboard().press(make_code, machine.now());
    codes.push_back(make_code);
}

void release_key(machine::Machine& machine, std::uint8_t make_code, std::vector<std::uint8_t>& codes) {
    if (!machine.keyboard().is_down(make_code)) return;
    machine.keyboard().release(make_code, machine.now());
    codes.push_back(static_cast<std::uint8_t>(make_code | 0x80));
}

// The PC's Shift as the key needs it, its Ctrl and Alt up: the PC's keyboard
// then types exactly the character the host's did.
void set_modifiers_for(machine::Machine& machine, const TypedKey& key, std::vector<std::uint8_t>& codes) {
    const machine::Keyboard& keyboard = machine.keyboard();
    bool shift_down = keyboard.is_down(scan::LEFT_SHIFT) || keyboard.is_down(scan::RIGHT_SHIFT);
    if (key.shifted && !shift_down) press_key(machine, scan::LEFT_SHIFT, codes);
    if (!key.shifted) {
        release_key(machine, scan::LEFT_SHIFT, codes);
        release_key(machine, scan::RIGHT_SHIFT, codes);
    }
    release_key(machine, scan::CTRL, codes);
    release_key(machine, scan::ALT, codes);
}

}  // namespace

std::vector<std::uint8_t> HostKeyboard::deliver(machine::Machine& machine, const HostKeyEvent& event) {
    std::vector<std::uint8_t> codes;
    if (event.down) {
        held_[event.place.usb_usage] = press(machine, event, codes);
        return codes;
    }
    auto held = held_.find(event.place.usb_usage);
    Sent sent = held != held_.end() ? held->second : Sent{event.place.make_code, false};
    if (held != held_.end()) held_.erase(held);
    release_key(machine, sent.make_code, codes);
    if (sent.modifiers_set) match_modifiers_to_host(machine, codes);
    return codes;
}

HostKeyboard::Sent HostKeyboard::press(machine::Machine& machine, const HostKeyEvent& event,
                                       std::vector<std::uint8_t>& codes) {
    if (hot_key_chord(event)) {
        press_key(machine, scan::KEYPAD_PLUS, codes);
        return {scan::KEYPAD_PLUS, false};
    }
    std::optional<TypedKey> typed;
    if (mapping_ == KeyMapping::character && event.character && types_characters(event.place.make_code))
        typed = key_for_character(letter(*event.character) ? static_cast<char>(std::tolower(*event.character))
                                                           : *event.character);
    bool symbol = typed && !letter(*event.character);
    // A key pressed while a symbol is still held gets the host's modifiers, not the symbol's.
    if (!symbol && std::any_of(held_.begin(), held_.end(), [](const auto& item) { return item.second.modifiers_set; }))
        match_modifiers_to_host(machine, codes);
    if (!typed) {
        press_key(machine, event.place.make_code, codes);
        return {event.place.make_code, false};
    }
    // A letter keeps the host's Shift: Shift and a mode letter is Repeat.
    if (!symbol) {
        press_key(machine, typed->scan_code, codes);
        return {typed->scan_code, false};
    }
    set_modifiers_for(machine, *typed, codes);
    press_key(machine, typed->scan_code, codes);
    return {typed->scan_code, true};
}

// After a key the PC's modifiers were set for: the PC's Shift, Ctrl and Alt
// as the host's keys hold them again.
void HostKeyboard::match_modifiers_to_host(machine::Machine& machine, std::vector<std::uint8_t>& codes) {
    for (std::uint8_t modifier : MODIFIERS) {
        bool held = host_holds(modifier);
        if (held && !machine.keyboard().is_down(modifier)) press_key(machine, modifier, codes);
        if (!held) release_key(machine, modifier, codes);
    }
}

bool HostKeyboard::host_holds(std::uint8_t make_code) const {
    return std::any_of(held_.begin(), held_.end(), [&](const auto& item) { return item.second.make_code == make_code; });
}

std::vector<std::uint8_t> HostKeyboard::release_all(machine::Machine& machine) {
    held_.clear();
    return release_held_keys(machine);
}

}  // namespace frontend
