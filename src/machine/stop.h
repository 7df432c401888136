#pragma once
// The ways a run of the virtual PC ends. Each unwinds everything that runs in
// the machine, program and firmware alike, up to whoever booted it; nothing in
// the machine or in a program catches it.

#include <string>

namespace machine {

struct MachineStop {
    enum class Reason {
        host_ended,  // the script is used up, or the window was closed
        reset,       // Ctrl+Alt+Del reached the BIOS
        halted,      // the processor halted with interrupts disabled
        fault,       // control went to an address where there is no code
    };
    Reason reason;
    std::string detail;
};

}  // namespace machine
