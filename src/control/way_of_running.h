#pragma once
// The two ways the program runs, chosen by the first two characters of its
// command tail: stand alone, or resident in System Enhancement Mode, with or
// without the form buffer. Going resident rewrites the tail to begin "/b",
// the mark by which every later step tells the resident copy.

#include <cstdint>

#include "control/context.h"

namespace chroma {

enum class WayOfRunning { stand_alone, resident_with_form, resident_without_form };

// "/b" and "/B" keep both buffers, "/x" only the undo copy; anything else,
// a blank in front of the switch included, runs stand alone.
WayOfRunning way_of_running(std::uint8_t first, std::uint8_t second);

// The tail begins "/b": this copy is the resident one.
bool resident_mark(Context& ctx);

// Writes the mark into the tail.
void set_resident_mark(Context& ctx);

}  // namespace chroma
