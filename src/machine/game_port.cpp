#include "machine/game_port.h"

namespace machine {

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

}  // namespace machine
