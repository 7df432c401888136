#pragma once
// Start-up: the DOS entry point, which reads the command tail, lays out the
// program's memory and either goes resident or takes the machine over; the
// take-over itself (also run at every hot-key activation); and a new picture.

#include <cstdint>

#include "control/context.h"
#include "platform/pc.h"

namespace chroma {

// DOS's entry point (DS and ES hold the program segment prefix). Never returns.
void start_program(platform::Pc& pc);

// Everything the editor does when it gains control of the machine. Never returns.
[[noreturn]] void take_over(Context& ctx);

// The continuation new_picture: graphics mode, a cleared picture and the
// default settings; then the menu.
[[noreturn]] void run_new_picture(Context& ctx);

// The settings every take-over makes; a new picture makes them too, with palette 0.
void reset_settings(Context& ctx, std::uint8_t palette);

}  // namespace chroma
