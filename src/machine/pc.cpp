#include "machine/pc.h"

#include <utility>

namespace machine {

VirtualPc::VirtualPc(Host& host, DosConfig dos_config)
    : machine_(host), bios_(machine_), dos_(machine_, std::move(dos_config)) {
    // The printer's pages land beside drive A's files.
    machine_.printer().set_output_folder(dos_.config().drives[0]);
    bios_.power_on();
    dos_.install();
}

}  // namespace machine
