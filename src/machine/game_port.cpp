#include "machine/game_port.h"

#include <algorithm>

namespace machine {

// Without a resistance on the axis its timer cannot charge and stays up; once
// one is connected the timer charges through it as after a fresh write.
void GamePort::set_axis(int axis, std::optional<std::uint16_t> count) {
    if (running_[axis] && !counts_[axis] && count) remaining_[axis] = *count;
    counts_[axis] = count;
}

void GamePort::set_button(int button, bool pressed) {
    auto bit = static_cast<std::uint8_t>(0x10 << button);
    buttons_released_ = static_cast<std::uint8_t>(pressed ? (buttons_released_ & ~bit) : (buttons_released_ | bit));
}

void GamePort::write() {
    for (int a = 0; a < AXES; ++a) {
        running_[a] = true;
        remaining_[a] = counts_[a] ? *counts_[a] : 0;
    }
}

std::uint8_t GamePort::read() {
    std::uint8_t value = buttons_released_;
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
// that is not pressed.
std::optional<std::uint32_t> GamePort::reads_until_clear(std::uint8_t mask, std::uint32_t limit) {
    bool never = (buttons_released_ & mask) != 0;
    std::uint32_t needed = 1;
    for (int a = 0; a < AXES; ++a) {
        if (!(mask & (1 << a)) || !running_[a]) continue;
        if (!counts_[a]) never = true;
        else needed = std::max(needed, remaining_[a] + 1);
    }
    if (never || needed > limit) {
        advance(limit);
        return std::nullopt;
    }
    advance(needed);
    return needed;
}

void GamePort::advance(std::uint32_t reads) {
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
