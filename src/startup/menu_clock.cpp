#include "startup/menu_clock.h"

#include "platform/cpu.h"
#include "control/program_memory.h"

namespace chroma {

void clock_tick(platform::Pc& pc) {
    Context ctx = context_from_code(pc);
    platform::cpu::chain_interrupt(pc, platform::FarPtr::from_dword(ctx.state.saved_timer_vector));
}

}  // namespace chroma
