#pragma once
// The BIOS's keyboard: its INT 9 handler turns the scan codes of port 0x60 into
// the shift flags at 0040:0017/0018 and into keystrokes (character code and
// scan code) in the 16-word buffer of the data area; INT 16h reads them.
//
// INT 16h: AH=0 waits for a keystroke and takes it (AX = scan code << 8 |
// character); AH=1 reports one without taking it (ZF=1: none waiting, else
// ZF=0 and AX the keystroke); AH=2 returns the shift flags in AL.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "machine/machine.h"

namespace machine {

class BiosKeyboard {
public:
    explicit BiosKeyboard(Machine& machine) : machine_(machine) {}

    // Registers the two routines, points vectors 9 and 0x16 at them, empties the buffer.
    void install();

    // The keystroke at the head of the buffer (scan code high, character low), if any.
    std::optional<std::uint16_t> peek() const;
    bool key_waiting() const { return peek().has_value(); }
    // Every keystroke in the buffer, from the head on.
    std::vector<std::uint16_t> queued() const;

private:
    void on_keyboard_interrupt();  // INT 9
    void on_keyboard_service();    // INT 16h

    void accept_key();
    void handle_scan_code(std::uint8_t code);
    void handle_shift_key(std::uint8_t make_code, std::uint8_t bit, bool released);
    void handle_lock_key(std::uint8_t bit, bool released);
    void handle_make(std::uint8_t make_code);
    void handle_insert(std::uint16_t keystroke);
    void add_keypad_digit(std::uint8_t digit);
    void finish_keypad_entry();
    void ctrl_break();
    [[noreturn]] void reset();

    void wait_for_key();
    void report_key_status();

    void store(std::uint16_t keystroke);
    std::uint16_t take();
    void forget_numbers() { slot_numbers_.fill(NO_KEY_NUMBER); }

    std::uint8_t data_byte(std::uint16_t offset) const;
    void set_data_byte(std::uint16_t offset, std::uint8_t value);
    void set_bits(std::uint16_t offset, std::uint8_t bits);
    void clear_bits(std::uint16_t offset, std::uint8_t bits);
    void toggle_bits(std::uint16_t offset, std::uint8_t bits);
    std::uint16_t data_word(std::uint16_t offset) const;
    void set_data_word(std::uint16_t offset, std::uint16_t value);

    Machine& machine_;
    // For the host that follows its keys: the number of the code being handled,
    // and of the code each slot's keystroke was made of.
    KeyNumber handling_ = NO_KEY_NUMBER;
    std::array<KeyNumber, 16> slot_numbers_{};
};

}  // namespace machine
