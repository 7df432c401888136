#include "menu/main_menu.h"

#include <array>

#include "control/continuation.h"
#include "input/key_input.h"
#include "platform/bios_video.h"
#include "platform/memory.h"
#include "platform/cga.h"
#include "raster/video_mode.h"
#include "state/edit_modes.h"
#include "textui/text_screen.h"

namespace chroma {

namespace {

constexpr std::uint8_t PLAIN_ATTRIBUTE = 0x07;
constexpr std::uint16_t TEXT_PAGE_CELLS = 2048;

// Until the menu's screen exists it is an empty text page that takes two
// keys: "+" back to the edit screen, Esc to the end.
constexpr std::array<std::uint8_t, 2> INTERIM_MENU_KEYS{KEY_ESC, '+'};
constexpr std::uint8_t INTERIM_KEY_END = 0;

void clear_text_page(Context& ctx) {
    constexpr std::uint16_t blank_cell = PLAIN_ATTRIBUTE << 8 | ' ';
    for (std::uint16_t cell = 0; cell < TEXT_PAGE_CELLS; ++cell)
        platform::memory::write16(
            ctx.pc, {platform::cga::FRAME_BUFFER_SEGMENT, static_cast<std::uint16_t>(2 * cell)}, blank_cell);
}

}  // namespace

// A block placement is not resumed after the menu; the picture waits in the
// undo copy while the text screen is up.
void run_enter_menu(Context& ctx) {
    EditorState& s = ctx.state;
    if (s.selected_mode == MODE_BLOCK_LOAD) s.selected_mode = MODE_DOT;
    s.current_mode = s.selected_mode;
    reset_stack(ctx);
    save_undo_copy(ctx);
    platform::bios_video::set_mode(ctx.pc, platform::bios_video::MODE_TEXT_80X25);
    s.edit_screen_active = FLAG_OFF;
    run_redraw_menu(ctx);
}

void run_redraw_menu(Context& ctx) {
    ctx.state.esc_abort_armed = FLAG_OFF;
    clear_text_page(ctx);
    hide_cursor_shape(ctx);
    // The clock draws the date again at its next tick.
    ctx.state.clock_date = 0;
    run_refresh_menu_prompt(ctx);
}

void run_refresh_menu_prompt(Context& ctx) {
    if (choose_key(ctx, INTERIM_MENU_KEYS).index == INTERIM_KEY_END) exit_program(ctx);
    enter_edit_screen(ctx);
}

}  // namespace chroma
