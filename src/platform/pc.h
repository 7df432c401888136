#pragma once
// The PC the program runs on, as the program sees it: a handle passed to every
// platform call. The program reaches the virtual PC through these calls alone.

#include <cstdint>

#include "machine/registers.h"
#include "machine/types.h"

namespace machine {
class Machine;
}

namespace platform {

using FarPtr = machine::FarAddr;
using Registers = machine::Registers;

class Pc {
public:
    explicit Pc(machine::Machine& m) : machine_(&m) {}
    machine::Machine& machine() const { return *machine_; }

private:
    machine::Machine* machine_;
};

}  // namespace platform
