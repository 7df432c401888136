/*
 * Writes the adapter's registers through its ports.
 */
#include "platform/cga.h"

#include "machine/machine.h"

namespace platform::cga {

void write_crtc(Pc& pc, std::uint16_t index_port, std::uint8_t reg, std::uint8_t value) {
    // The index goes out first, because it selects the register that the next port's value lands
    // in.
    pc.machine().out(index_port, reg);
    pc.machine().out(static_cast<std::uint16_t>(index_port + 1), value);
}

void write_mode_control(Pc& pc, std::uint8_t value) { pc.machine().out(MODE_CONTROL_PORT, value); }

}  // namespace platform::cga
