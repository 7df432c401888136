#include "machine/pic.h"

namespace machine {

std::optional<std::uint8_t> Pic::deliverable() const {
    for (std::uint8_t irq = 0; irq < 8; ++irq) {
        if (in_service_ & bit(irq)) return std::nullopt;  // this and everything below it must wait
        if ((requested_ & bit(irq)) && !(mask_ & bit(irq))) return irq;
    }
    return std::nullopt;
}

void Pic::begin_service(std::uint8_t irq) {
    requested_ = static_cast<std::uint8_t>(requested_ & ~bit(irq));
    in_service_ |= bit(irq);
}

void Pic::write_command(std::uint8_t value) {
    if (value != 0x20) return;  // only the non-specific end of interrupt is used on the PC
    for (std::uint8_t irq = 0; irq < 8; ++irq) {
        if (in_service_ & bit(irq)) {
            in_service_ = static_cast<std::uint8_t>(in_service_ & ~bit(irq));
            return;
        }
    }
}

}  // namespace machine
