#pragma once
// The trampoline: the one place that catches the program's jumps and runs the
// continuation each names, on a fresh stack. It sits at the top of the program
// because it knows every subsystem's continuations.

#include "control/continuation.h"

namespace chroma {

// Runs `first` on the program's own stack and then every continuation it and
// its successors jump to. Never returns: the program ends through DOS or
// through the return to the interrupted program, both of which unwind past it.
template <class First>
[[noreturn]] void run_continuations(Context& ctx, First&& first);

// The continuation's own work. A kind outside the table, or a continuation
// that comes back, is a fault of the program and is thrown as one.
[[noreturn]] void continue_at(Context& ctx, Continuation to);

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
