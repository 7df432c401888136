#include "machine/bios/keyboard_services.h"

#include "machine/bios/bios_data.h"
#include "machine/bios/scan_codes.h"

#include <utility>

namespace machine {

namespace {

// 0040:0071 bit 7: Ctrl+Break was pressed.
inline constexpr std::uint16_t BREAK_FLAG = 0x71;
inline constexpr std::uint8_t BREAK_PRESSED = 0x80;
// 0040:0072 holds this after Ctrl+Alt+Del: the restart is a warm one (no memory test).
inline constexpr std::uint16_t WARM_RESTART = 0x1234;

inline constexpr std::uint16_t INSERT_KEYSTROKE = 0x5200;
inline constexpr std::uint16_t CTRL_BREAK_KEYSTROKE = 0x0000;
inline constexpr std::uint8_t END_OF_INTERRUPT = 0x20;
inline constexpr std::uint8_t CTRL_BREAK_VECTOR = 0x1B;

// The shift flag a shift key holds, if it is one.
std::optional<std::uint8_t> shift_bit_of(std::uint8_t make_code) {
    switch (make_code) {
    case scan_code::RIGHT_SHIFT: return bios_data::RIGHT_SHIFT;
    case scan_code::LEFT_SHIFT: return bios_data::LEFT_SHIFT;
    case scan_code::CTRL: return bios_data::CTRL;
    case scan_code::ALT: return bios_data::ALT;
    default: return std::nullopt;
    }
}

// The bit of a lock key in 0040:0017 (its state) and 0040:0018 (held), if it is one.
std::optional<std::uint8_t> lock_bit_of(std::uint8_t make_code) {
    switch (make_code) {
    case scan_code::SCROLL_LOCK: return bios_data::SCROLL_LOCK;
    case scan_code::NUM_LOCK: return bios_data::NUM_LOCK;
    case scan_code::CAPS_LOCK: return bios_data::CAPS_LOCK;
    default: return std::nullopt;
    }
}

std::size_t slot_index(std::uint16_t slot) { return (slot - bios_data::KEYBOARD_BUFFER) / 2u; }

std::uint16_t next_slot(std::uint16_t slot) {
    slot = static_cast<std::uint16_t>(slot + 2);
    return slot == bios_data::KEYBOARD_BUFFER_END ? bios_data::KEYBOARD_BUFFER : slot;
}

}  // namespace

void BiosKeyboard::install() {
    machine_.routines().add(bios_rom::KEYBOARD_INTERRUPT, "BIOS: keyboard interrupt",
                            [this](Machine&) { on_keyboard_interrupt(); });
    machine_.routines().add(bios_rom::KEYBOARD_SERVICE, "BIOS: keyboard service",
                            [this](Machine&) { on_keyboard_service(); });
    machine_.set_vector(0x09, bios_rom::KEYBOARD_INTERRUPT);
    machine_.set_vector(0x16, bios_rom::KEYBOARD_SERVICE);

    set_data_word(bios_data::KEYBOARD_HEAD, bios_data::KEYBOARD_BUFFER);
    set_data_word(bios_data::KEYBOARD_TAIL, bios_data::KEYBOARD_BUFFER);
    set_data_byte(bios_data::KEYBOARD_FLAGS, 0);
    set_data_byte(bios_data::KEYBOARD_FLAGS_2, 0);
    set_data_byte(bios_data::ALT_KEYPAD_ENTRY, 0);
}

std::optional<std::uint16_t> BiosKeyboard::peek() const {
    std::uint16_t head = data_word(bios_data::KEYBOARD_HEAD);
    if (head == data_word(bios_data::KEYBOARD_TAIL)) return std::nullopt;
    return data_word(head);
}

std::vector<std::uint16_t> BiosKeyboard::queued() const {
    std::vector<std::uint16_t> keys;
    for (std::uint16_t at = data_word(bios_data::KEYBOARD_HEAD); at != data_word(bios_data::KEYBOARD_TAIL); at = next_slot(at))
        keys.push_back(data_word(at));
    return keys;
}

// INT 9. The code stays in port 0x60 until the key is accepted, so a program's
// handler that read it already and chains here finds the same code.
void BiosKeyboard::on_keyboard_interrupt() {
    std::uint8_t code = machine_.in(port::KEYBOARD_DATA);
    handling_ = machine_.keyboard_controller().number();
    accept_key();
    handle_scan_code(code);
    handling_ = NO_KEY_NUMBER;
    machine_.out(port::PIC_COMMAND, END_OF_INTERRUPT);
}

// INT 16h. The BIOS enables interrupts at once, so that keys keep arriving
// while it waits.
void BiosKeyboard::on_keyboard_service() {
    machine_.enable_interrupts();
    Registers& cpu = machine_.cpu();
    switch (cpu.ah()) {
    case 0x00: wait_for_key(); break;
    case 0x01: report_key_status(); break;
    case 0x02: cpu.set_al(data_byte(bios_data::KEYBOARD_FLAGS)); break;
    default: break;
    }
}

// Pulsing bit 7 of port B clears the interface for the next code.
void BiosKeyboard::accept_key() {
    std::uint8_t port_b = machine_.in(port::KEYBOARD_PORT_B);
    machine_.out(port::KEYBOARD_PORT_B, static_cast<std::uint8_t>(port_b | 0x80));
    machine_.out(port::KEYBOARD_PORT_B, port_b);
}

void BiosKeyboard::handle_scan_code(std::uint8_t code) {
    std::uint8_t make_code = scan_code::make_code_of(code);
    bool released = scan_code::is_break(code);
    std::uint8_t flags = data_byte(bios_data::KEYBOARD_FLAGS);

    if (auto bit = shift_bit_of(make_code)) return handle_shift_key(make_code, *bit, released);
    if (make_code == scan_code::SCROLL_LOCK && !released && (flags & bios_data::CTRL) && !(flags & bios_data::ALT))
        return ctrl_break();
    if (auto bit = lock_bit_of(make_code)) return handle_lock_key(*bit, released);
    if (released) {
        if (make_code == scan_code::INSERT) clear_bits(bios_data::KEYBOARD_FLAGS_2, bios_data::INSERT);
        return;
    }
    handle_make(make_code);
}

// Shift, Ctrl and Alt: held while down. Releasing Alt ends a number typed on
// the keypad with it.
void BiosKeyboard::handle_shift_key(std::uint8_t make_code, std::uint8_t bit, bool released) {
    if (released)
        clear_bits(bios_data::KEYBOARD_FLAGS, bit);
    else
        set_bits(bios_data::KEYBOARD_FLAGS, bit);
    if (released && make_code == scan_code::ALT) finish_keypad_entry();
}

// Caps, Num and Scroll Lock toggle on the first make only. 0040:0018 marks
// the lock keys (and Insert) held down right now, each at the bit of its
// state in 0040:0017, so that the keyboard's typematic repeats toggle nothing.
void BiosKeyboard::handle_lock_key(std::uint8_t bit, bool released) {
    if (released) return clear_bits(bios_data::KEYBOARD_FLAGS_2, bit);
    if (data_byte(bios_data::KEYBOARD_FLAGS_2) & bit) return;
    set_bits(bios_data::KEYBOARD_FLAGS_2, bit);
    toggle_bits(bios_data::KEYBOARD_FLAGS, bit);
}

void BiosKeyboard::handle_make(std::uint8_t make_code) {
    std::uint8_t flags = data_byte(bios_data::KEYBOARD_FLAGS);
    bool ctrl = flags & bios_data::CTRL;
    bool alt = flags & bios_data::ALT;
    if (make_code == scan_code::DEL && ctrl && alt) reset();
    if (alt) {
        if (auto digit = scan_code::keypad_digit(make_code)) return add_keypad_digit(*digit);
        set_data_byte(bios_data::ALT_KEYPAD_ENTRY, 0);
    }
    auto keystroke = scan_code::keystroke(make_code, flags);
    if (!keystroke) return;
    if (*keystroke == INSERT_KEYSTROKE) return handle_insert(*keystroke);
    store(*keystroke);
}

// Ins (the keypad 0 as a cursor key) toggles the insert state once per press
// and is passed on as a keystroke too.
void BiosKeyboard::handle_insert(std::uint16_t keystroke) {
    if (data_byte(bios_data::KEYBOARD_FLAGS_2) & bios_data::INSERT) return;
    set_bits(bios_data::KEYBOARD_FLAGS_2, bios_data::INSERT);
    toggle_bits(bios_data::KEYBOARD_FLAGS, bios_data::INSERT);
    store(keystroke);
}

// Alt held and keypad digits typed: the decimal number builds up in
// 0040:0019 (modulo 256, as in a byte) until Alt comes up.
void BiosKeyboard::add_keypad_digit(std::uint8_t digit) {
    std::uint8_t number = data_byte(bios_data::ALT_KEYPAD_ENTRY);
    set_data_byte(bios_data::ALT_KEYPAD_ENTRY, static_cast<std::uint8_t>(number * 10 + digit));
}

// The number typed becomes the character of a keystroke with scan code 0;
// 0 (nothing typed) gives no keystroke.
void BiosKeyboard::finish_keypad_entry() {
    std::uint8_t number = data_byte(bios_data::ALT_KEYPAD_ENTRY);
    set_data_byte(bios_data::ALT_KEYPAD_ENTRY, 0);
    if (number != 0) store(number);
}

// Ctrl+Break: the keystrokes typed ahead are thrown away, the break flag is
// set, the program's break handler (INT 1Bh) runs, and an empty keystroke
// tells a waiting reader that the wait was broken off.
void BiosKeyboard::ctrl_break() {
    set_data_word(bios_data::KEYBOARD_HEAD, bios_data::KEYBOARD_BUFFER);
    set_data_word(bios_data::KEYBOARD_TAIL, bios_data::KEYBOARD_BUFFER);
    forget_numbers();
    set_data_byte(BREAK_FLAG, BREAK_PRESSED);
    machine_.interrupt(CTRL_BREAK_VECTOR);
    store(CTRL_BREAK_KEYSTROKE);
}

void BiosKeyboard::reset() {
    set_data_word(bios_data::RESET_FLAG, WARM_RESTART);
    machine_.stop(MachineStop::Reason::reset, "Ctrl+Alt+Del");
}

void BiosKeyboard::wait_for_key() {
    if (!key_waiting()) machine_.host().key_wait_began(machine_);
    machine_.idle_until([this] { return key_waiting(); }, /*waiting_for_key=*/true);
    machine_.cpu().ax = take();
}

// The flag goes back to the caller through the interrupt's return.
void BiosKeyboard::report_key_status() {
    Registers& cpu = machine_.cpu();
    auto key = peek();
    if (!key) machine_.host().key_wait_began(machine_);
    cpu.set_flag(flag::ZERO, !key);
    if (key) cpu.ax = *key;
    machine_.return_flags(flag::ZERO);
}

// The buffer holds 15 keystrokes: the slot before the head stays unused, so
// that head == tail means empty. A keystroke that does not fit is lost and
// the speaker beeps.
void BiosKeyboard::store(std::uint16_t keystroke) {
    std::uint16_t tail = data_word(bios_data::KEYBOARD_TAIL);
    std::uint16_t next = next_slot(tail);
    if (next == data_word(bios_data::KEYBOARD_HEAD)) {
        machine_.ring_bell(BellSource::keyboard_buffer_full);
        return;
    }
    set_data_word(tail, keystroke);
    set_data_word(bios_data::KEYBOARD_TAIL, next);
    slot_numbers_[slot_index(tail)] = handling_;
    if (handling_ != NO_KEY_NUMBER) machine_.host().key_reached(machine_, handling_, KeyStage::stored);
}

std::uint16_t BiosKeyboard::take() {
    std::uint16_t head = data_word(bios_data::KEYBOARD_HEAD);
    std::uint16_t keystroke = data_word(head);
    set_data_word(bios_data::KEYBOARD_HEAD, next_slot(head));
    KeyNumber number = std::exchange(slot_numbers_[slot_index(head)], NO_KEY_NUMBER);
    if (number != NO_KEY_NUMBER) machine_.host().key_reached(machine_, number, KeyStage::taken);
    return keystroke;
}

std::uint8_t BiosKeyboard::data_byte(std::uint16_t offset) const {
    return machine_.memory().read8(bios_data::linear(offset));
}

void BiosKeyboard::set_data_byte(std::uint16_t offset, std::uint8_t value) {
    machine_.memory().write8(bios_data::linear(offset), value);
}

void BiosKeyboard::set_bits(std::uint16_t offset, std::uint8_t bits) {
    set_data_byte(offset, static_cast<std::uint8_t>(data_byte(offset) | bits));
}

void BiosKeyboard::clear_bits(std::uint16_t offset, std::uint8_t bits) {
    set_data_byte(offset, static_cast<std::uint8_t>(data_byte(offset) & ~bits));
}

void BiosKeyboard::toggle_bits(std::uint16_t offset, std::uint8_t bits) {
    set_data_byte(offset, static_cast<std::uint8_t>(data_byte(offset) ^ bits));
}

std::uint16_t BiosKeyboard::data_word(std::uint16_t offset) const {
    return machine_.memory().read16(bios_data::linear(offset));
}

void BiosKeyboard::set_data_word(std::uint16_t offset, std::uint16_t value) {
    machine_.memory().write16(bios_data::linear(offset), value);
}

}  // namespace machine
