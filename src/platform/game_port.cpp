/*
 * Drives the game adapter through its port, leaving the loop that times an axis to the machine as
 * one call.
 */
#include "platform/game_port.h"

#include "machine/machine.h"

namespace platform::game_port {

void fire_one_shots(Pc& pc) { pc.machine().out(machine::port::GAME_PORT, 0xFF); }
std::uint8_t read(Pc& pc) { return pc.machine().in(machine::port::GAME_PORT); }

std::optional<std::uint16_t> count_reads_until_clear(Pc& pc, std::uint8_t mask) {
    std::optional<std::uint32_t> reads = pc.machine().read_game_port_until_clear(mask, 0xFFFF);
    if (!reads) return std::nullopt;
    // The limit passed above is 0xFFFF, so the count fits 16 bits.
    return static_cast<std::uint16_t>(*reads);
}

}  // namespace platform::game_port
