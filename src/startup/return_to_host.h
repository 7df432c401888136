#pragma once
// Leaving the editor: back to DOS in Stand Alone Mode; back into the program
// the hot key interrupted in System Enhancement Mode.

#include "control/context.h"

namespace chroma {

// Thrown by the return to the interrupted program, once its registers are in
// place again, and caught by the activation that entered the editor, which
// then returns from the keyboard interrupt.
struct ReturnToHost {};

// The continuation of End: never returns.
[[noreturn]] void run_exit_program(Context& ctx);

// The picture back on the screen from the undo copy, the vectors, equipment
// word and transfer address the interrupted program had, the hot key re-armed,
// and the interrupted program's registers. Never returns to the editor.
[[noreturn]] void return_to_host(Context& ctx);

}  // namespace chroma
