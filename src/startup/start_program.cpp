/*
 * Takes the program from DOS's entry to a running editor. start_program lays out the data, stack
 * and picture buffers behind the program segment prefix, then either stays resident or goes
 * straight on to take_over, which a hot-key activation also calls. take_over installs the editor's
 * interrupt handlers and settings and enters the continuation loop. It replaces the keyboard
 * vector without saving it, so that vector must have been saved beforehand.
 */
#include "startup/start_program.h"

#include <chrono>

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
#include "raster/brush.h"
#include "raster/pen_record.h"
#include "raster/video_mode.h"
#include "startup/banners.h"
#include "startup/keyboard_handlers.h"
#include "startup/trampoline.h"
#include "textui/dos_text.h"

namespace chroma {

namespace {

// The banner's pause: ten times 65,536 turns of an empty loop on the original machine.
constexpr auto BANNER_PAUSE = std::chrono::seconds(3);
constexpr std::uint8_t INITIAL_VIDEO_MODE_BITS = 0x30;
constexpr std::uint8_t COLOUR_80_COLUMNS = 0x20;
// The middle of the picture, where the cursor starts.
constexpr std::uint16_t MIDDLE_X = 160;
constexpr std::uint8_t MIDDLE_Y = 100;

std::uint8_t tail_character(Context& ctx, std::uint16_t i) {
    return platform::memory::read8(ctx.pc, command_tail_address(ctx, i));
}

// The memory DOS gave reaches at least to the end of the last buffer.
bool memory_suffices(platform::Pc& pc, std::uint16_t psp, std::uint16_t end_paragraph) {
    std::uint16_t top = platform::memory::read16(pc, {psp, layout::PSP_MEMORY_TOP});
    // The sum needs more than 16 bits: a prefix at 0x9000 and an end of 0x8000 give 0x11000, which
    // would wrap to 0x1000 and pass the test. A top equal to the sum is enough, as it names the
    // first paragraph beyond the memory.
    return std::uint32_t{top} >= std::uint32_t{psp} + end_paragraph;
}

[[noreturn]] void refuse_to_start(Context& ctx, std::uint16_t psp) {
    print_through_dos(ctx, NOT_ENOUGH_MEMORY);
    platform::dos::terminate(ctx.pc, psp);
}

// The undo copy holds a blank picture and the middle of it until something is stored.
void clear_undo_copy(Context& ctx) {
    platform::memory::fill(ctx.pc, {ctx.state.undo_copy_segment, 0}, platform::cga::FRAME_BUFFER_BYTES, 0);
    place_pen(ctx, PEN_UNDO, MIDDLE_X, MIDDLE_Y);
}

[[noreturn]] void go_resident(Context& ctx, std::uint16_t psp, std::uint16_t end_paragraph) {
    // take_over and run_exit_program read this mark later to tell a resident copy from a
    // stand-alone one.
    set_resident_mark(ctx);
    auto resident_bytes = static_cast<std::uint16_t>(std::uint32_t{end_paragraph} * 16);

    platform::cpu::disable_interrupts(ctx.pc);
    // Read before the vector is replaced, since chain passes keys on to this address; naming the
    // resident handler here would make it chain to itself.
    ctx.state.saved_keyboard_vector = platform::cpu::vector(ctx.pc, KEYBOARD_VECTOR).as_dword();
    platform::cpu::set_vector(ctx.pc, KEYBOARD_VECTOR, code_area_address(ctx, layout::RESIDENT_KEYBOARD_ISR_ENTRY));
    platform::cpu::enable_interrupts(ctx.pc);
    ctx.state.hot_key_countdown = HOT_KEY_COUNT;
    clear_hot_keys_down(ctx);

    print_through_dos(ctx, SYSTEM_ENHANCEMENT_BANNER);
    platform::dos::stay_resident(ctx.pc, psp, resident_bytes);
}

void set_live_pen_to_middle(Context& ctx) { place_pen(ctx, PEN_LIVE, MIDDLE_X, MIDDLE_Y); }

}  // namespace

void start_program(platform::Pc& pc) {
    std::uint16_t psp = platform::cpu::registers(pc).ds;
    auto code_segment = static_cast<std::uint16_t>(psp + layout::CODE_PARAGRAPH);
    auto data_segment = static_cast<std::uint16_t>(psp + layout::DATA_PARAGRAPH);
    platform::memory::write16(pc, {code_segment, layout::DATA_SEGMENT_WORD}, data_segment);
    platform::memory::construct_at<EditorState>(pc, {data_segment, layout::STATE_OFFSET});
    Context ctx = context_at(pc, data_segment);

    EditorState& s = ctx.state;
    s.stack_segment = static_cast<std::uint16_t>(psp + layout::STACK_PARAGRAPH);
    s.undo_copy_segment = static_cast<std::uint16_t>(s.stack_segment + layout::STACK_PARAGRAPHS);

    WayOfRunning way = way_of_running(tail_character(ctx, 0), tail_character(ctx, 1));
    std::uint16_t end = way == WayOfRunning::resident_without_form ? layout::END_WITHOUT_FORM : layout::END_WITH_FORM;
    // This check precedes the first write to the undo copy, which lies behind the stack and might
    // otherwise fall outside the program's memory.
    if (!memory_suffices(pc, psp, end)) refuse_to_start(ctx, psp);
    if (way != WayOfRunning::resident_without_form)
        s.form_buffer_segment = static_cast<std::uint16_t>(s.undo_copy_segment + layout::BUFFER_PARAGRAPHS);
    clear_undo_copy(ctx);

    // go_resident does not return, so the rest is for a stand-alone start only.
    if (way != WayOfRunning::stand_alone) go_resident(ctx, psp, end);

    platform::cpu::disable_interrupts(pc);
    // Saved here and not in take_over: at a hot-key activation the vector names the resident
    // handler, and saving that would lose the handler installed before the program.
    s.saved_keyboard_vector = platform::cpu::vector(pc, KEYBOARD_VECTOR).as_dword();
    take_over(ctx);
}

// The background is not among these settings: take_over sets it to 0 itself, while a new picture
// leaves it as it is.
void reset_settings(Context& ctx, std::uint8_t palette) {
    EditorState& s = ctx.state;
    s.current_colour = 1;
    s.palette = palette;
    s.fill_direction = FILL_OFF;
    s.width = WIDTH_SMALL;
    s.current_mode = MODE_DOT;
    s.selected_mode = MODE_DOT;
    s.precedence[0] = 0;
    s.precedence[1] = s.precedence[2] = s.precedence[3] = 1;
    s.speed = SPEED_OF_KEY_5;
    set_live_pen_to_middle(ctx);
    set_drawing_bounds(ctx);
}

void take_over(Context& ctx) {
    EditorState& s = ctx.state;
    std::uint16_t equipment = platform::bios_data::equipment_word(ctx.pc);
    reset_stack(ctx);
    s.saved_equipment_word = equipment;
    // Only the two video mode bits change: 0x30 in them becomes 0x20, and the remaining bits are
    // carried over.
    platform::bios_data::set_equipment_word(
        ctx.pc, static_cast<std::uint16_t>((equipment & ~INITIAL_VIDEO_MODE_BITS) | COLOUR_80_COLUMNS));

    platform::cpu::disable_interrupts(ctx.pc);
    platform::cpu::set_vector(ctx.pc, KEYBOARD_VECTOR, code_area_address(ctx, layout::EDITOR_KEYBOARD_ISR_ENTRY));
    // Read at every take-over, as the interrupted program may have its own tick handler, and
    // before the next line, or draw_clock would hand ticks back to clock_tick.
    s.saved_timer_vector = platform::cpu::vector(ctx.pc, TIMER_TICK_VECTOR).as_dword();
    platform::cpu::set_vector(ctx.pc, TIMER_TICK_VECTOR, code_area_address(ctx, layout::CLOCK_TICK_ENTRY));
    platform::cpu::enable_interrupts(ctx.pc);

    // An activation has already put the interrupted program's transfer address aside, and
    // return_to_host sets it again.
    platform::dos::set_transfer_address(ctx.pc, platform::memory::address_of_field(ctx.state_address, s, s.record_buffer));

    s.background = 0;
    reset_settings(ctx, PALETTE_1);

    run_continuations(ctx, [&] {
        if (resident_mark(ctx)) {
            // Set before the jump, because the keyboard handler goes by this flag when it filters
            // the direction keys. enter_mode throws, so a resident copy shows no banner.
            s.edit_screen_active = FLAG_ON;
            enter_mode(ctx);
        }
        set_video_mode(ctx);
        print_through_dos(ctx, STAND_ALONE_BANNER);
        platform::cpu::pause(ctx.pc, BANNER_PAUSE);
        new_picture(ctx);
    });
}

void run_new_picture(Context& ctx) {
    platform::bios_video::set_mode(ctx.pc, platform::bios_video::MODE_320X200_FOUR_COLOURS);
    platform::memory::fill(ctx.pc, {platform::cga::FRAME_BUFFER_SEGMENT, 0}, platform::cga::FRAME_BUFFER_BYTES, 0);
    reset_settings(ctx, PALETTE_0);
    // This throws to the trampoline, which resets the stack before the menu runs.
    enter_menu(ctx);
}

}  // namespace chroma
