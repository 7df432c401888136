#include "machine/pc.h"

#include <utility>

namespace machine {

VirtualPc::VirtualPc(Host& host, DosConfig dos_config)
    : machine_(host), bios_(machine_), dos_(machine_, std::move(dos_config)) {
    bios_.power_on();
    dos_.install();
}

}  // namespace machine
