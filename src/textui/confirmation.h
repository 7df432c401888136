#pragma once
// The question that guards every step that loses something: a new picture,
// the end, a file written over an existing one.

#include "control/context.h"

namespace chroma {

// Asks " Are You Sure (Y/N) ? " right where the caller's prompt ended (the
// text cursor) and waits for Y or N in either case; any other key beeps.
// True for Yes.
bool confirm_yes_no(Context& ctx);

}  // namespace chroma
