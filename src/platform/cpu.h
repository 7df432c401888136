#pragma once
// The processor: its registers, its stack, the interrupt flag and vectors, and
// the passing of time. Busy loops of the original become pauses: time passes,
// interrupts are served, nothing spins.

#include <chrono>
#include <cstdint>

#include "platform/pc.h"

namespace platform::cpu {

Registers& registers(Pc& pc);
std::uint16_t code_segment(Pc& pc);

// Loads SS and SP.
void switch_stack(Pc& pc, std::uint16_t segment, std::uint16_t pointer);

void disable_interrupts(Pc& pc);  // CLI
void enable_interrupts(Pc& pc);   // STI

FarPtr vector(Pc& pc, std::uint8_t number);
void set_vector(Pc& pc, std::uint8_t number, FarPtr handler);
// PUSHF, CALL FAR: passes the interrupt being served on to another handler.
void chain_interrupt(Pc& pc, FarPtr handler);
// JMP FAR to a routine that never comes back (the exit at offset 0 of a PSP).
[[noreturn]] void jump_far(Pc& pc, FarPtr target);

void pause(Pc& pc, std::chrono::microseconds duration);
// HLT with interrupts enabled: waits until the next interrupt has been served.
void wait_for_interrupt(Pc& pc);
// CLI, HLT: the machine stops for good.
[[noreturn]] void halt_forever(Pc& pc);

}  // namespace platform::cpu
