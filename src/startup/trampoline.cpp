/*
 * Picks the routine for a continuation by its number and runs it; the routine leaves by an
 * exception, and a Jump passes through here to the loop in run_continuations, which starts the
 * next one.
 */
#include "startup/trampoline.h"

#include <array>
#include <stdexcept>
#include <string>

#include "menu/main_menu.h"
#include "modes/edit_loop.h"
#include "startup/return_to_host.h"
#include "startup/start_program.h"
#include "state/table_checks.h"

namespace chroma {

namespace {

using ContinuationRoutine = void (*)(Context&);

// What each continuation runs, in the order of the kinds.
constexpr auto CONTINUATION_ROUTINES = std::to_array<ContinuationRoutine>({
    run_enter_menu, run_redraw_menu, run_refresh_menu_prompt, run_enter_edit_screen, run_enter_mode, run_new_picture,
    run_exit_program,
});
// The array takes its length from its list, so this catches a missing or extra routine, but not
// two in swapped places.
static_assert(CONTINUATION_ROUTINES.size() == CONTINUATION_COUNT,
              "CONTINUATION_ROUTINES: one routine for every continuation, in the order of the kinds");
static_assert(none_null(CONTINUATION_ROUTINES, [](ContinuationRoutine r) { return r; }),
              "CONTINUATION_ROUTINES: every continuation runs something");

}  // namespace

void continue_at(Context& ctx, Continuation to) {
    const auto index = static_cast<std::size_t>(to);
    // With seven routines, 6 is the last index accepted and 7 throws.
    if (index >= CONTINUATION_ROUTINES.size())
        throw std::logic_error("a jump to an unknown continuation (" + std::to_string(index) + ")");
    CONTINUATION_ROUTINES[index](ctx);
    // Reached only when the routine returns normally. Falling off the end of a noreturn function
    // would be undefined, and run_continuations catches only Jump, so this error ends its loop.
    throw std::logic_error("the continuation " + std::string(CONTINUATION_NAMES[index]) + " came back");
}

}  // namespace chroma
