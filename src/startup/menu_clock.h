#pragma once
// The user timer tick (INT 1Ch) while the editor is in control.

#include "platform/pc.h"

namespace chroma {

// Passes the tick on to the handler that was installed before.
void clock_tick(platform::Pc& pc);

}  // namespace chroma
