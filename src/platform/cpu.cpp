/*
 * Gives the rest of the program the processor's registers, stack, interrupts and time by passing
 * each request to the machine. The two routines that must not return end by stopping the machine.
 */
#include "platform/cpu.h"

#include "machine/machine.h"

namespace platform::cpu {

Registers& registers(Pc& pc) { return pc.machine().cpu(); }
std::uint16_t code_segment(Pc& pc) { return pc.machine().cpu().cs; }


void switch_stack(Pc& pc, std::uint16_t segment, std::uint16_t pointer) {
    pc.machine().cpu().ss = segment;
    pc.machine().cpu().sp = pointer;
}

void disable_interrupts(Pc& pc) { pc.machine().disable_interrupts(); }
void enable_interrupts(Pc& pc) {
    pc.machine().enable_interrupts();
    pc.machine().service();
}

FarPtr vector(Pc& pc, std::uint8_t number) { return pc.machine().vector(number); }
void set_vector(Pc& pc, std::uint8_t number, FarPtr handler) { pc.machine().set_vector(number, handler); }
void chain_interrupt(Pc& pc, FarPtr handler) { pc.machine().call_as_interrupt(handler); }

void jump_far(Pc& pc, FarPtr target) {
    // Made as a call, so that a routine that does come back lands on the stop below, which names
    // it, and not in the caller.
    pc.machine().call_far(target);
    pc.machine().stop(machine::MachineStop::Reason::fault,
                      "the routine " + pc.machine().routines().name_at(target) + ", reached by a far jump, came back");
}

void pause(Pc& pc, std::chrono::microseconds duration) {
    pc.machine().pause(machine::ticks_from_microseconds(duration.count()));
}

void wait_for_interrupt(Pc& pc) { pc.machine().halt(); }

void halt_forever(Pc& pc) {
    // Interrupts go off first, since an interrupt served would end the halt.
    pc.machine().disable_interrupts();
    pc.machine().halt();
    pc.machine().stop(machine::MachineStop::Reason::halted, "halted");
}

}  // namespace platform::cpu
