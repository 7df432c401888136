#include "machine/cga.h"

namespace machine {

std::uint8_t Cga::read_data() const {
    // Only the cursor and start address registers can be read back on the 6845.
    if (index_ >= crtc::START_ADDRESS_HIGH && index_ <= crtc::CURSOR_LOW) return registers_[index_];
    return 0;
}

std::uint8_t Cga::read_status() {
    // Programs that wait for the retrace poll this port; let each state come round.
    status_phase_ = static_cast<std::uint8_t>((status_phase_ + 1) & 3);
    std::uint8_t display_enable_off = status_phase_ & 1;
    std::uint8_t vertical_retrace = (status_phase_ & 2) ? 0x08 : 0;
    return static_cast<std::uint8_t>(display_enable_off | vertical_retrace);
}

}  // namespace machine
