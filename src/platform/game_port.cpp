#include "platform/game_port.h"

#include "machine/machine.h"

namespace platform::game_port {

void fire_one_shots(Pc& pc) { pc.machine().out(machine::port::GAME_PORT, 0xFF); }
std::uint8_t read(Pc& pc) { return pc.machine().in(machine::port::GAME_PORT); }

}  // namespace platform::game_port
