#pragma once
// The program's continuations. Entering the menu, entering a mode, the Esc
// abort and the end never return to their callers: they reset the stack to its
// top and jump on. In C++ a jump is thrown as a small object and caught by one
// trampoline at the top of the program, which runs the continuation named;
// nothing below the jump is resumed.

#include "state/context.h"

namespace chroma {

enum class Continuation {
    enter_menu,           // store the picture, text mode, the menu
    redraw_menu,          // the menu drawn again, its key wait restarted
    refresh_menu_prompt,  // the menu's prompt line redrawn, its key wait restarted
    enter_mode,           // the edit screen, the current mode from its start
    exit_program,         // back to DOS, or to the program the hot key interrupted
};

struct Jump {
    Continuation to;
};

// Unwinds to the trampoline, which continues at `to`.
[[noreturn]] void jump_to(Continuation to);

[[noreturn]] inline void enter_menu(Context&) { jump_to(Continuation::enter_menu); }
[[noreturn]] inline void redraw_menu(Context&) { jump_to(Continuation::redraw_menu); }
[[noreturn]] inline void refresh_menu_prompt(Context&) { jump_to(Continuation::refresh_menu_prompt); }
[[noreturn]] inline void enter_mode(Context&) { jump_to(Continuation::enter_mode); }
[[noreturn]] inline void exit_program(Context&) { jump_to(Continuation::exit_program); }

// Runs `first` on the program's own stack and then every continuation it and
// its successors jump to. Never returns: the program ends through DOS or
// through the return to the interrupted program, both of which unwind past it.
template <class First>
[[noreturn]] void run_continuations(Context& ctx, First&& first);

// The continuation's own work, run by the trampoline on a fresh stack.
[[noreturn]] void continue_at(Context& ctx, Continuation to);
// Puts the program's stack pointer back at its top, as every jump does.
void reset_stack(Context& ctx);

template <class First>
[[noreturn]] void run_continuations(Context& ctx, First&& first) {
    Continuation next;
    try {
        first();
        jump_to(Continuation::exit_program);
    } catch (const Jump& jump) {
        next = jump.to;
    }
    for (;;) {
        try {
            reset_stack(ctx);
            continue_at(ctx, next);
        } catch (const Jump& jump) {
            next = jump.to;
        }
    }
}

}  // namespace chroma
