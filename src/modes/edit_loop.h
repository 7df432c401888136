#pragma once
// The edit screen's loop, as the trampoline runs it.

#include "control/context.h"

namespace chroma {

// The edit screen in the current mode, from the mode's start.
[[noreturn]] void run_enter_mode(Context& ctx);

}  // namespace chroma
