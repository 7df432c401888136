/*
 * Reads the BIOS's own variables through the machine's memory, and writes the equipment word back.
 */
#include "platform/bios_data.h"

#include "platform/memory.h"

namespace platform::bios_data {

std::uint16_t equipment_word(Pc& pc) { return memory::read16(pc, EQUIPMENT_WORD); }
void set_equipment_word(Pc& pc, std::uint16_t value) { memory::write16(pc, EQUIPMENT_WORD, value); }
std::uint8_t keyboard_flags(Pc& pc) { return memory::read8(pc, KEYBOARD_FLAGS); }
std::uint16_t crtc_port(Pc& pc) { return memory::read16(pc, CRTC_PORT); }
std::uint32_t timer_count(Pc& pc) {
    // The high word lies two bytes above the low one: 0x0001 there and 0x0002 below make 65,538
    // ticks.
    const FarPtr high{TIMER_COUNT.segment, static_cast<std::uint16_t>(TIMER_COUNT.offset + 2)};
    return memory::read16(pc, TIMER_COUNT) | std::uint32_t{memory::read16(pc, high)} << 16;
}

}  // namespace platform::bios_data
