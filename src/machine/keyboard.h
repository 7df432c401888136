#pragma once
// The keyboard itself: it sends scan-code set 1 make codes when keys go down
// and break codes (make | 0x80) when they come up, and repeats the make code of
// the key pressed last while it stays down (typematic: first after 500 ms, then
// about ten a second). It keeps what it has not yet sent in a buffer of its own
// until the keyboard controller takes it.

#include <array>
#include <cstdint>
#include <deque>
#include <utility>

#include "machine/types.h"

namespace machine {

inline constexpr Ticks TYPEMATIC_DELAY = ticks_from_milliseconds(500);
inline constexpr Ticks TYPEMATIC_INTERVAL = ticks_from_milliseconds(100);

class Keyboard {
public:
    // Each returns the number of the code it sends.
    KeyNumber press(std::uint8_t make_code, Ticks now);
    KeyNumber release(std::uint8_t make_code, Ticks now);
    bool is_down(std::uint8_t make_code) const { return down_[make_code & 0x7F]; }

    // Sends the typematic repeats that fall due up to `now`.
    void advance(Ticks now);
    Ticks next_event() const;

    bool has_output() const { return !output_.empty(); }
    std::uint8_t take_output();
    // The number of the code sent last by press or release (none before the first).
    KeyNumber last_number() const { return last_number_; }
    // The number of the code take_output gives next.
    KeyNumber next_output_number() const { return output_.front().number; }

    static constexpr std::size_t OUTPUT_BUFFER_CODES = 16;

private:
    struct SentCode {
        std::uint8_t code;
        KeyNumber number;
    };
    KeyNumber send(std::uint8_t code);

    std::array<bool, 128> down_{};
    std::deque<SentCode> output_;
    KeyNumber last_number_ = NO_KEY_NUMBER;
    std::uint8_t repeating_ = 0;  // 0: no key repeats
    Ticks next_repeat_ = TICKS_NEVER;
};

// The PC's keyboard interface (the 8255's port A and port B bit 7): port 0x60
// holds the last code received; while it holds one that has not been accepted
// the interface takes no further code. Pulsing bit 7 of port 0x61 high and low
// again accepts it.
class KeyboardController {
public:
    bool latch_full() const { return full_; }
    // While bit 7 of port B is high the interface is held clear and takes nothing.
    bool accepting() const { return !full_ && !(port_b_ & 0x80); }
    void latch(std::uint8_t code, KeyNumber number = NO_KEY_NUMBER) {
        data_ = code;
        number_ = number;
        read_ = false;
        full_ = true;
    }
    std::uint8_t read_data() const { return data_; }
    // The number of the code port 0x60 holds, until it is accepted.
    KeyNumber number() const { return full_ ? number_ : NO_KEY_NUMBER; }
    // The number of the code port 0x60 holds if this is its first read, else none.
    KeyNumber note_read() { return std::exchange(read_, true) ? NO_KEY_NUMBER : number_; }
    std::uint8_t read_port_b() const { return port_b_; }
    void write_port_b(std::uint8_t value);

private:
    std::uint8_t data_ = 0;
    KeyNumber number_ = NO_KEY_NUMBER;
    bool read_ = true;
    std::uint8_t port_b_ = 0x00;
    bool full_ = false;
};

}  // namespace machine
