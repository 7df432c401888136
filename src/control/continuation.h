#pragma once
// The program's continuations. Entering the menu, entering a mode, a new
// picture, the Esc abort and the end never return to their callers: they
// reset the stack to its top and jump on. In C++ a jump is thrown as a small
// object and caught by one trampoline at the top of the program (start-up's),
// which runs the continuation named; nothing below the jump is resumed.
//
// Every subsystem may jump; only the trampoline knows what each jump runs.

#include <array>
#include <cstdint>
#include <string_view>

#include "control/context.h"

namespace chroma {

enum class Continuation : std::uint8_t {
    enter_menu,           // store the picture, text mode, the menu
    redraw_menu,          // the menu drawn again, its key wait restarted
    refresh_menu_prompt,  // the menu's prompt line redrawn, its key wait restarted
    enter_edit_screen,    // graphics mode, the picture back from the undo copy, enter_mode
    enter_mode,           // the edit screen, the current mode from its start
    new_picture,          // a cleared picture and the default settings, then the menu
    exit_program,         // back to DOS, or to the program the hot key interrupted
};

inline constexpr std::size_t CONTINUATION_COUNT = 7;

// The names, in the order of the kinds, for reports of a jump gone astray.
inline constexpr auto CONTINUATION_NAMES = std::to_array<std::string_view>({
    "enter_menu", "redraw_menu", "refresh_menu_prompt", "enter_edit_screen", "enter_mode", "new_picture", "exit_program",
});
static_assert(static_cast<std::size_t>(Continuation::exit_program) + 1 == CONTINUATION_COUNT);
static_assert(CONTINUATION_NAMES.size() == CONTINUATION_COUNT, "CONTINUATION_NAMES: one name for every continuation");

struct Jump {
    Continuation to;
};

// Unwinds to the trampoline, which continues at `to`.
[[noreturn]] void jump_to(Continuation to);

[[noreturn]] inline void enter_menu(Context&) { jump_to(Continuation::enter_menu); }
[[noreturn]] inline void redraw_menu(Context&) { jump_to(Continuation::redraw_menu); }
[[noreturn]] inline void refresh_menu_prompt(Context&) { jump_to(Continuation::refresh_menu_prompt); }
[[noreturn]] inline void enter_edit_screen(Context&) { jump_to(Continuation::enter_edit_screen); }
[[noreturn]] inline void enter_mode(Context&) { jump_to(Continuation::enter_mode); }
[[noreturn]] inline void new_picture(Context&) { jump_to(Continuation::new_picture); }
[[noreturn]] inline void exit_program(Context&) { jump_to(Continuation::exit_program); }

// Puts the program's stack pointer back at its top, as every jump does.
void reset_stack(Context& ctx);

}  // namespace chroma
