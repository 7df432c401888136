#include "startup/keyboard_handlers.h"

#include "input/direction_keys.h"
#include "platform/bios_data.h"
#include "platform/cpu.h"
#include "platform/dos.h"
#include "platform/keyboard_controller.h"
#include "platform/memory.h"
#include "control/continuation.h"
#include "control/memory_layout.h"
#include "control/program_memory.h"
#include "startup/return_to_host.h"
#include "startup/saved_registers.h"
#include "startup/start_program.h"

namespace chroma {

namespace {

// Passes the key to the handler that was installed before the program, which
// reads and acknowledges it itself.
void chain(Context& ctx) {
    platform::cpu::chain_interrupt(ctx.pc, platform::FarPtr::from_dword(ctx.state.saved_keyboard_vector));
}

int index_of(std::uint8_t code, const auto& table) {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i] == code) return static_cast<int>(i);
    return -1;
}

platform::FarPtr hot_key_flag_address(Context& ctx, int index) {
    return code_area_address(ctx, static_cast<std::uint16_t>(layout::HOT_KEY_DOWN_OFFSET + index));
}

void set_hot_key_down(Context& ctx, int index, std::uint8_t value) {
    platform::memory::write8(ctx.pc, hot_key_flag_address(ctx, index), value);
}

bool ctrl_and_alt_down(platform::Pc& pc) {
    constexpr std::uint8_t both = platform::bios_data::KEYBOARD_FLAG_CTRL | platform::bios_data::KEYBOARD_FLAG_ALT;
    return (platform::bios_data::keyboard_flags(pc) & both) == both;
}

// Leaves the interrupt by a jump: the stack goes back to its top and the
// interrupted work (a DOS line input) is abandoned.
[[noreturn]] void esc_abort(Context& ctx) {
    acknowledge_key(ctx);
    reset_stack(ctx);
    platform::cpu::enable_interrupts(ctx.pc);
    if (ctx.state.edit_screen_active) enter_menu(ctx);
    redraw_menu(ctx);
}

// True when the key was swallowed; false when it is to be chained.
bool editor_swallows(Context& ctx, std::uint8_t scan) {
    EditorState& s = ctx.state;
    std::uint8_t code = make_code_of(scan);
    if (code == SCAN_DEL && ctrl_and_alt_down(ctx.pc)) return true;
    if (code == SCAN_LEFT_SHIFT || code == SCAN_RIGHT_SHIFT) s.last_shift_scan = scan;
    if (s.esc_abort_armed && code == SCAN_ESC) esc_abort(ctx);
    if (!s.edit_screen_active) return false;
    if (code == SCAN_NUM_LOCK || code == SCAN_SCROLL_LOCK) return true;
    int i = index_of(code, DIRECTION_KEY_SCANS);
    if (i < 0) return false;
    if (is_break(scan)) {
        s.key_held[i] = 0;
        return true;
    }
    if (s.key_held[i]) return true;  // a typematic repeat
    s.key_held[i] = FLAG_ON;
    return false;
}

platform::FarPtr host_transfer_address_slot(Context& ctx) {
    return code_area_address(ctx, layout::HOST_TRANSFER_ADDRESS_OFFSET);
}

// The hot key is complete: the editor takes over the interrupted program's
// screen and runs inside this interrupt until the return to that program.
void activate(Context& ctx, const platform::Registers& on_entry) {
    acknowledge_key(ctx);
    HostRegisters& host = ctx.state.host_registers;
    host.ds = on_entry.ds;
    host.es = on_entry.es;
    host.ss = on_entry.ss;
    host.sp = on_entry.sp;
    host.bp = on_entry.bp;
    host.di = on_entry.di;
    host.si = on_entry.si;
    host.dx = on_entry.dx;
    host.cx = on_entry.cx;
    host.bx = on_entry.bx;
    host.ax = on_entry.ax;
    platform::memory::write_far(ctx.pc, host_transfer_address_slot(ctx), platform::dos::transfer_address(ctx.pc));
    try {
        take_over(ctx);
    } catch (const ReturnToHost&) {
        // The registers are the interrupted program's again; returning from
        // this interrupt resumes it.
    }
}

enum class ResidentAction { chain, swallow, activate };

ResidentAction resident_action(Context& ctx, std::uint8_t scan) {
    EditorState& s = ctx.state;
    std::uint8_t code = make_code_of(scan);
    if (code == SCAN_DEL && s.hot_key_countdown == 1) return ResidentAction::swallow;
    int j = index_of(code, HOT_KEY_SCANS);
    if (j < 0) return ResidentAction::chain;
    if (is_break(scan)) {
        if (hot_key_down(ctx, j)) ++s.hot_key_countdown;
        set_hot_key_down(ctx, j, FLAG_OFF);
        return ResidentAction::chain;
    }
    if (hot_key_down(ctx, j)) return ResidentAction::chain;  // a typematic repeat
    set_hot_key_down(ctx, j, FLAG_ON);
    return --s.hot_key_countdown == 0 ? ResidentAction::activate : ResidentAction::chain;
}

}  // namespace

void acknowledge_key(Context& ctx) {
    platform::keyboard_controller::accept_key(ctx.pc);
    platform::keyboard_controller::end_of_interrupt(ctx.pc);
}

std::uint8_t hot_key_down(Context& ctx, int index) {
    return platform::memory::read8(ctx.pc, hot_key_flag_address(ctx, index));
}

void clear_hot_keys_down(Context& ctx) {
    for (int j = 0; j < HOT_KEY_COUNT; ++j) set_hot_key_down(ctx, j, FLAG_OFF);
}

platform::FarPtr saved_host_transfer_address(Context& ctx) {
    return platform::memory::read_far(ctx.pc, host_transfer_address_slot(ctx));
}

void editor_keyboard_isr(platform::Pc& pc) {
    SavedRegisters saved = save_registers(pc);
    Context ctx = context_from_code(pc);
    std::uint8_t scan = platform::keyboard_controller::read_scan_code(pc);
    if (editor_swallows(ctx, scan)) acknowledge_key(ctx);
    else chain(ctx);
    restore_registers(pc, saved);
}

void resident_keyboard_isr(platform::Pc& pc) {
    platform::Registers on_entry = platform::cpu::registers(pc);
    SavedRegisters saved = save_registers(pc);
    Context ctx = context_from_code(pc);
    std::uint8_t scan = platform::keyboard_controller::read_scan_code(pc);
    switch (resident_action(ctx, scan)) {
    case ResidentAction::activate:
        // Comes back only through the return to the interrupted program, with
        // its registers already in place.
        activate(ctx, on_entry);
        return;
    case ResidentAction::swallow: acknowledge_key(ctx); break;
    case ResidentAction::chain: chain(ctx); break;
    }
    restore_registers(pc, saved);
}

}  // namespace chroma
