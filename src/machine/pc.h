#pragma once
// The whole virtual PC: hardware, BIOS and DOS, booted and ready to run programs;
// whoever boots it adds the programs its DOS knows by name.

#include "machine/bios/bios.h"
#include "machine/dos/dos.h"
#include "machine/machine.h"

namespace machine {

class VirtualPc {
public:
    VirtualPc(Host& host, DosConfig dos_config);

    Machine& machine() { return machine_; }
    Bios& bios() { return bios_; }
    Dos& dos() { return dos_; }

private:
    Machine machine_;
    Bios bios_;
    Dos dos_;
};

}  // namespace machine
