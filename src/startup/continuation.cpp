/*
 * Turns a continuation into a thrown Jump and, once the trampoline has caught it, into a call of
 * the routine that does the work.
 */
#include "startup/continuation.h"

#include "modes/edit_loop.h"
#include "platform/cpu.h"
#include "startup/return_to_host.h"
#include "startup/memory_layout.h"
#include "textui/main_menu.h"

namespace chroma {

void jump_to(Continuation to) { throw Jump{to}; }

void reset_stack(Context& ctx) { platform::cpu::switch_stack(ctx.pc, ctx.state.stack_segment, layout::STACK_TOP); }

void continue_at(Context& ctx, Continuation to) {
    switch (to) {
    case Continuation::enter_menu: run_enter_menu(ctx);
    case Continuation::redraw_menu: run_redraw_menu(ctx);
    case Continuation::refresh_menu_prompt: run_refresh_menu_prompt(ctx);
    case Continuation::enter_mode: run_enter_mode(ctx);
    case Continuation::exit_program: run_exit_program(ctx);
    }
    // A value outside the enumeration ends the program, which keeps the promise not to return.
    run_exit_program(ctx);
}

}  // namespace chroma
