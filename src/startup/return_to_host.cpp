#include "startup/return_to_host.h"

#include "platform/bios_data.h"
#include "platform/bios_video.h"
#include "platform/cga.h"
#include "platform/cpu.h"
#include "platform/dos.h"
#include "platform/memory.h"
#include "raster/video_mode.h"
#include "startup/keyboard_handlers.h"
#include "startup/memory_layout.h"
#include "startup/program_context.h"
#include "startup/start_program.h"

namespace chroma {

namespace {

void restore_vectors(Context& ctx, platform::FarPtr keyboard) {
    platform::cpu::set_vector(ctx.pc, TIMER_TICK_VECTOR, platform::FarPtr::from_dword(ctx.state.saved_timer_vector));
    platform::cpu::set_vector(ctx.pc, KEYBOARD_VECTOR, keyboard);
}

// SS and SP first, then ES, DI, SI, DX, CX, BX, AX, BP and DS, as they were
// when the hot key's last key arrived.
void load_host_registers(Context& ctx) {
    const auto& h = ctx.state.host_registers;
    platform::Registers& r = platform::cpu::registers(ctx.pc);
    platform::cpu::switch_stack(ctx.pc, h[2], h[3]);
    r.es = h[1];
    r.di = h[5];
    r.si = h[6];
    r.dx = h[7];
    r.cx = h[8];
    r.bx = h[9];
    r.ax = h[10];
    r.bp = h[4];
    r.ds = h[0];
}

}  // namespace

void run_exit_program(Context& ctx) {
    if (resident_mark(ctx)) return_to_host(ctx);
    platform::cpu::disable_interrupts(ctx.pc);
    restore_vectors(ctx, platform::FarPtr::from_dword(ctx.state.saved_keyboard_vector));
    platform::cpu::enable_interrupts(ctx.pc);
    platform::bios_video::set_mode(ctx.pc, platform::bios_video::MODE_TEXT_80X25);
    platform::dos::terminate(ctx.pc, program_segment_prefix(ctx));
}

void return_to_host(Context& ctx) {
    EditorState& s = ctx.state;
    s.key_wait_depth = 0;
    set_video_mode(ctx);
    platform::memory::move(ctx.pc, {platform::cga::FRAME_BUFFER_SEGMENT, 0}, {s.undo_copy_segment, 0},
                           platform::cga::FRAME_BUFFER_BYTES);
    s.hot_key_countdown = HOT_KEY_COUNT;
    clear_hot_keys_down(ctx);

    platform::cpu::disable_interrupts(ctx.pc);
    restore_vectors(ctx, code_area_address(ctx, layout::RESIDENT_KEYBOARD_ISR_ENTRY));
    platform::bios_data::set_equipment_word(ctx.pc, s.saved_equipment_word);
    platform::cpu::enable_interrupts(ctx.pc);
    platform::dos::set_transfer_address(ctx.pc, saved_host_transfer_address(ctx));

    load_host_registers(ctx);
    throw ReturnToHost{};
}

}  // namespace chroma
