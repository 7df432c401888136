/*
 * Tells the ways of running apart by two characters, and reads or writes the resident mark in the
 * command tail of the context's own copy.
 */
#include "control/way_of_running.h"

#include "control/program_memory.h"
#include "platform/memory.h"

namespace chroma {

namespace {
constexpr std::uint8_t SWITCH = '/';
constexpr std::uint8_t RESIDENT_LETTER = 'b';
}  // namespace

WayOfRunning way_of_running(std::uint8_t first, std::uint8_t second) {
    if (first != SWITCH) return WayOfRunning::stand_alone;
    if (second == 'b' || second == 'B') return WayOfRunning::resident_with_form;
    // Only the small letter counts here: "/X" runs stand alone.
    if (second == 'x') return WayOfRunning::resident_without_form;
    return WayOfRunning::stand_alone;
}

bool resident_mark(Context& ctx) {
    return platform::memory::read8(ctx.pc, command_tail_address(ctx, 0)) == SWITCH &&
           platform::memory::read8(ctx.pc, command_tail_address(ctx, 1)) == RESIDENT_LETTER;
}

// Writes the second character only, relying on the '/' already there: "/x" becomes "/b".
void set_resident_mark(Context& ctx) { platform::memory::write8(ctx.pc, command_tail_address(ctx, 1), RESIDENT_LETTER); }

}  // namespace chroma
