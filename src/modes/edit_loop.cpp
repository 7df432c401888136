#include "modes/edit_loop.h"

#include "control/continuation.h"
#include "platform/bios_keyboard.h"

namespace chroma {

// Until the modes exist, the edit screen shows the picture as it stands and
// waits for "+", which goes to the menu.
void run_enter_mode(Context& ctx) {
    ctx.state.edit_screen_active = FLAG_ON;
    for (;;)
        if (platform::bios_keyboard::read_key(ctx.pc).character == '+') enter_menu(ctx);
}

}  // namespace chroma
