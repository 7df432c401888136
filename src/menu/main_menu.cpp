#include "menu/main_menu.h"

#include "control/continuation.h"
#include "control/way_of_running.h"
#include "platform/cpu.h"
#include "raster/video_mode.h"

namespace chroma {

// Until the menu screen exists, entering it keeps the picture in the undo copy
// and ends: a resident copy returns to the interrupted program, a stand-alone
// one stops the machine with the picture on the screen.
void run_enter_menu(Context& ctx) {
    save_undo_copy(ctx);
    ctx.state.edit_screen_active = FLAG_OFF;
    if (resident_mark(ctx)) exit_program(ctx);
    platform::cpu::halt_forever(ctx.pc);
}

void run_redraw_menu(Context& ctx) { run_enter_menu(ctx); }
void run_refresh_menu_prompt(Context& ctx) { run_enter_menu(ctx); }

}  // namespace chroma
