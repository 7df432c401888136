/*
 * Takes the editor off the machine. The resident mark decides the way out: a stand-alone copy
 * gives back the vectors and terminates through DOS, while a resident one rebuilds the interrupted
 * program's screen and registers and throws ReturnToHost. Either way the vectors change with
 * interrupts disabled.
 */
#include "startup/return_to_host.h"

#include "control/continuation.h"
#include "control/memory_layout.h"
#include "control/program_memory.h"
#include "control/way_of_running.h"
#include "platform/bios_data.h"
#include "platform/bios_video.h"
#include "platform/cga.h"
#include "platform/cpu.h"
#include "platform/dos.h"
#include "platform/memory.h"
#include "raster/video_mode.h"
#include "startup/keyboard_handlers.h"

namespace chroma {

namespace {

// The caller picks the keyboard handler: the one found at start-up when the program ends, the
// resident one when it goes on waiting for the hot key.
void restore_vectors(Context& ctx, platform::FarPtr keyboard) {
    platform::cpu::set_vector(ctx.pc, TIMER_TICK_VECTOR, platform::FarPtr::from_dword(ctx.state.saved_timer_vector));
    platform::cpu::set_vector(ctx.pc, KEYBOARD_VECTOR, keyboard);
}

// SS and SP first, then ES, DI, SI, DX, CX, BX, AX, BP and DS, as they were
// when the hot key's last key arrived.
void load_host_registers(Context& ctx) {
    const HostRegisters& h = ctx.state.host_registers;
    platform::Registers& r = platform::cpu::registers(ctx.pc);
    platform::cpu::switch_stack(ctx.pc, h.ss, h.sp);
    r.es = h.es;
    r.di = h.di;
    r.si = h.si;
    r.dx = h.dx;
    r.cx = h.cx;
    r.bx = h.bx;
    r.ax = h.ax;
    r.bp = h.bp;
    r.ds = h.ds;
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
    // With no key wait counted, clock_tick draws nothing on the picture while it still holds the
    // timer vector.
    s.key_wait_depth = 0;
    set_video_mode(ctx);
    platform::memory::move(ctx.pc, {platform::cga::FRAME_BUFFER_SEGMENT, 0}, {s.undo_copy_segment, 0},
                           platform::cga::FRAME_BUFFER_BYTES);
    // The countdown and the number of flags set add up to three, so both are reset together. A hot
    // key still held has its flag clear now, and its release adds nothing to the countdown.
    s.hot_key_countdown = HOT_KEY_COUNT;
    clear_hot_keys_down(ctx);

    platform::cpu::disable_interrupts(ctx.pc);
    restore_vectors(ctx, code_area_address(ctx, layout::RESIDENT_KEYBOARD_ISR_ENTRY));
    platform::bios_data::set_equipment_word(ctx.pc, s.saved_equipment_word);
    platform::cpu::enable_interrupts(ctx.pc);
    platform::dos::set_transfer_address(ctx.pc, saved_host_transfer_address(ctx));

    // This comes last because the service calls above may change registers, and
    // resident_keyboard_isr restores none after an activation.
    load_host_registers(ctx);
    // The trampoline catches only Jump, so this passes through it to activate.
    throw ReturnToHost{};
}

}  // namespace chroma
