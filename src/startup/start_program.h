#pragma once
// Start-up: the DOS entry point, which reads the command tail, lays out the
// program's memory and either goes resident or takes the machine over; the
// take-over itself (also run at every hot-key activation); and a new picture.

#include <cstdint>

#include "platform/pc.h"
#include "state/context.h"

namespace chroma {

// DOS's entry point (DS and ES hold the program segment prefix). Never returns.
void start_program(platform::Pc& pc);

// Everything the editor does when it gains control of the machine. Never returns.
[[noreturn]] void take_over(Context& ctx);

// Graphics mode, a cleared picture and the default settings; then the menu.
[[noreturn]] void new_picture(Context& ctx);

// The tail begins "/b": this copy is the resident one.
bool resident_mark(Context& ctx);

// The first two characters of a command tail decide the way of running.
enum class WayOfRunning { stand_alone, resident_with_form, resident_without_form };
WayOfRunning way_of_running(std::uint8_t first, std::uint8_t second);

// The settings every take-over makes; new_picture makes them too, with palette 0.
void reset_settings(Context& ctx, std::uint8_t palette);

}  // namespace chroma
