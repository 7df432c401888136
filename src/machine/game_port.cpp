#include "machine/game_port.h"

#include <algorithm>

namespace machine {

// Without a resistance on the axis its timer cannot charge and stays up; once
// one is connected the timer charges through it as after a fresh write.
void GamePort::set_axis(int axis, std::optional<std::uint16_t> count) {
    if (running_[axis] && !counts_[axis] && count) remaining_[axis] = *count;
    counts_[axis] = count;
}

// Only a button going down latches: a frontend that tells the port a held
// button's state again and again gives it no second press.
void GamePort::set_button(int button, bool pressed) {
    const std::uint8_t bit = button_bit(button);
    if (pressed) {
        if (!(held_ & bit)) latched_ |= bit;
        held_ |= bit;
        return;
    }
    held_ = static_cast<std::uint8_t>(held_ & ~bit);
    if (latched_ & bit) let_go_unstamped_ |= bit;
}

// The buttons let go since the last call are stamped with this call's time,
// the time they were delivered at: a frontend sets them without a clock.
void GamePort::advance(Ticks now) {
    for (int b = 0; b < BUTTONS; ++b) {
        const std::uint8_t bit = button_bit(b);
        if (let_go_unstamped_ & bit) forget_at_[b] = now + UNSEEN_CLICK_KEPT;
        else if ((latched_ & bit) && !(held_ & bit) && now >= forget_at_[b]) latched_ = static_cast<std::uint8_t>(latched_ & ~bit);
    }
    let_go_unstamped_ = 0;
}

void GamePort::write() {
    ++times_fired_;
    for (int a = 0; a < AXES; ++a) {
        running_[a] = true;
        remaining_[a] = counts_[a] ? *counts_[a] : 0;
    }
}

std::uint8_t GamePort::read() {
    auto value = static_cast<std::uint8_t>(BUTTON_BITS & ~pressed());
    latched_ = 0;  // this read has reported every press
    let_go_unstamped_ = 0;
    for (int a = 0; a < AXES; ++a) {
        if (!running_[a]) continue;
        if (!counts_[a]) {
            value |= static_cast<std::uint8_t>(1 << a);  // an open axis never times out
            continue;
        }
        if (remaining_[a] > 0) {
            value |= static_cast<std::uint8_t>(1 << a);
            --remaining_[a];
        } else {
            running_[a] = false;
        }
    }
    return value;
}

// An axis that is running reads 1 for its remaining count and 0 at the read
// after, and then stops; an open axis reads 1 for ever, and so does a button
// that is not pressed. A click only latched reads pressed at the first read
// and released after it.
std::optional<std::uint32_t> GamePort::reads_until_clear(std::uint8_t mask, std::uint32_t limit) {
    const auto buttons = static_cast<std::uint8_t>(mask & BUTTON_BITS);
    const auto only_latched = static_cast<std::uint8_t>(buttons & latched_ & ~held_);
    bool never = (buttons & ~pressed()) != 0;
    std::uint32_t needed = 1;
    for (int a = 0; a < AXES; ++a) {
        if (!(mask & (1 << a)) || !running_[a]) continue;
        if (!counts_[a]) never = true;
        else needed = std::max(needed, remaining_[a] + 1);
    }
    if (only_latched && needed > 1) never = true;
    if (limit > 0) {
        latched_ = static_cast<std::uint8_t>(latched_ & ~buttons);
        let_go_unstamped_ = static_cast<std::uint8_t>(let_go_unstamped_ & ~buttons);
    }
    if (never || needed > limit) {
        advance_reads(limit);
        return std::nullopt;
    }
    advance_reads(needed);
    return needed;
}

void GamePort::advance_reads(std::uint32_t reads) {
    for (int a = 0; a < AXES; ++a) {
        if (!running_[a] || !counts_[a]) continue;
        if (reads > remaining_[a]) {
            remaining_[a] = 0;
            running_[a] = false;
        } else {
            remaining_[a] -= reads;
        }
    }
}

}  // namespace machine
