/*
 * Queues numbered codes for presses and releases and unnumbered ones for repeats, and tracks one
 * repeating key with its next due time. Call take_output only when has_output is true, since it
 * reads the queue's front unchecked.
 */
#include "machine/keyboard.h"

namespace machine {

KeyNumber Keyboard::press(std::uint8_t make_code, Ticks now) {
    make_code &= 0x7F;
    down_[make_code] = true;
    repeating_ = make_code;
    next_repeat_ = now + TYPEMATIC_DELAY;
    return send(make_code);
}

KeyNumber Keyboard::release(std::uint8_t make_code, Ticks) {
    make_code &= 0x7F;
    down_[make_code] = false;
    // Releasing another key leaves the current repeat running.
    if (repeating_ == make_code) {
        repeating_ = 0;
        next_repeat_ = TICKS_NEVER;
    }
    return send(static_cast<std::uint8_t>(make_code | 0x80));
}

KeyNumber Keyboard::send(std::uint8_t code) {
    output_.push_back({code, ++last_number_});
    return last_number_;
}

void Keyboard::advance(Ticks now) {
    while (repeating_ != 0 && next_repeat_ <= now) {
        // The keyboard's own buffer holds 16 codes; repeats that find it full
        // while nobody takes them are lost.
        if (output_.size() < OUTPUT_BUFFER_CODES) output_.push_back({repeating_, NO_KEY_NUMBER});
        // Counting from the due time rather than from now makes up for late calls: a key pressed
        // at 0 and advanced at 750 ms repeats for 500, 600 and 700 ms.
        next_repeat_ += TYPEMATIC_INTERVAL;
    }
}

Ticks Keyboard::next_event() const { return repeating_ != 0 ? next_repeat_ : TICKS_NEVER; }

std::uint8_t Keyboard::take_output() {
    std::uint8_t code = output_.front().code;
    output_.pop_front();
    return code;
}

void KeyboardController::write_port_b(std::uint8_t value) {
    if (value & 0x80) full_ = false;
    port_b_ = value;
}

}  // namespace machine
