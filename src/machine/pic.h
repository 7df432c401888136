#pragma once
// The 8259 interrupt controller as the PC's BIOS programs it: IRQ 0 (timer) to
// IRQ 7 on vectors 8 to 0x0F, fixed priority with IRQ 0 highest, and a
// non-specific end of interrupt (0x20 to port 0x20) that ends the highest
// request in service. A request waits until nothing of equal or higher
// priority is in service and the processor's interrupt flag is set.

#include <cstdint>
#include <optional>

namespace machine {

inline constexpr std::uint8_t IRQ_TIMER = 0;
inline constexpr std::uint8_t IRQ_KEYBOARD = 1;
inline constexpr std::uint8_t IRQ_VECTOR_BASE = 8;

class Pic {
public:
    void request(std::uint8_t irq) { requested_ |= bit(irq); }
    std::optional<std::uint8_t> deliverable() const;
    void begin_service(std::uint8_t irq);
    void write_command(std::uint8_t value);  // port 0x20
    void write_mask(std::uint8_t value) { mask_ = value; }  // port 0x21
    std::uint8_t mask() const { return mask_; }
    std::uint8_t in_service() const { return in_service_; }
    void reset() { *this = Pic{}; }

private:
    static constexpr std::uint8_t bit(std::uint8_t irq) { return static_cast<std::uint8_t>(1u << irq); }
    std::uint8_t requested_ = 0;
    std::uint8_t in_service_ = 0;
    std::uint8_t mask_ = 0;
};

}  // namespace machine
