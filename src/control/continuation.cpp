/*
 * A jump is a thrown Jump; the stack restarts at STACK_TOP in the state's stack segment.
 */
#include "control/continuation.h"

#include "control/memory_layout.h"
#include "platform/cpu.h"

namespace chroma {

void jump_to(Continuation to) { throw Jump{to}; }

void reset_stack(Context& ctx) { platform::cpu::switch_stack(ctx.pc, ctx.state.stack_segment, layout::STACK_TOP); }

}  // namespace chroma
