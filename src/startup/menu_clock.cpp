#include "startup/menu_clock.h"

#include <string_view>

#include "control/memory_layout.h"
#include "control/program_memory.h"
#include "platform/bios_video.h"
#include "platform/cpu.h"
#include "platform/dos.h"
#include "startup/keyboard_handlers.h"
#include "startup/saved_registers.h"
#include "textui/number_printer.h"
#include "textui/text_screen.h"

namespace chroma {

namespace {

constexpr ScreenTextList MONTH_NAMES =
    "January$February$March$April$May$June$July$August$September$October$November$December$$";

constexpr TextPos DATE_POSITION{0, 0};
constexpr TextPos TIME_POSITION{0, 69};
// The title bar's attribute. The rest of the clock goes through DOS's console
// output, which keeps the attribute each cell has: the title bar's as well.
constexpr std::uint8_t MONTH_ATTRIBUTE = 0x1F;

// Hours 0 to 12 are shown as they are, with "A"; from 13 on, 12 less, with "P".
constexpr std::uint8_t FIRST_P_HOUR = 13;

struct ShownHour {
    std::uint8_t hour;
    char letter;
};

constexpr ShownHour shown_hour(std::uint8_t hour_of_day) {
    if (hour_of_day >= FIRST_P_HOUR) return {static_cast<std::uint8_t>(hour_of_day - 12), 'P'};
    return {hour_of_day, 'A'};
}

constexpr std::uint16_t month_and_day(const DateAndTime& at) {
    return static_cast<std::uint16_t>(at.month << 8 | at.day);
}

void print_through_console(Context& ctx, std::string_view text) {
    for (char c : text) platform::dos::display_character(ctx.pc, static_cast<std::uint8_t>(c));
}

// The month's name, two spaces, the day, ",", a space, the year and five
// spaces, which cover what a longer date of the day before left behind.
void draw_date(Context& ctx, const DateAndTime& at) {
    set_text_cursor(ctx, DATE_POSITION);
    print_list_item(ctx, DATE_POSITION, MONTH_ATTRIBUTE, MONTH_NAMES, static_cast<std::uint8_t>(at.month - 1));
    print_through_console(ctx, "  ");
    print_number(ctx, static_cast<std::int16_t>(at.day), 0);
    print_through_console(ctx, ", ");
    print_number(ctx, static_cast<std::int16_t>(at.year), 0);
    print_through_console(ctx, "     ");
}

// "hh:mm:ss AM" or "hh:mm:ss PM": eleven cells, up to the last column.
void draw_time(Context& ctx, const DateAndTime& at) {
    const ShownHour shown = shown_hour(at.hour);
    set_text_cursor(ctx, TIME_POSITION);
    print_number(ctx, shown.hour, 2);
    print_through_console(ctx, ":");
    print_number(ctx, at.minute, 2);
    print_through_console(ctx, ":");
    print_number(ctx, at.second, 2);
    const char suffix[] = {' ', shown.letter, 'M'};
    print_through_console(ctx, {suffix, sizeof suffix});
}

// The foreground is then waiting in the BIOS's keyboard service, never inside
// DOS, so the clock's own calls of DOS cannot overlap one of the foreground's.
bool menu_waits_for_key(const EditorState& s) { return s.edit_screen_active == FLAG_OFF && s.key_wait_depth != 0; }

// Drawn with interrupts enabled, so that keys are not held up. Meanwhile the
// tick vector names the saved handler: a tick that comes before this one is
// done goes there and cannot enter the clock a second time.
void draw_clock(Context& ctx) {
    EditorState& s = ctx.state;
    platform::cpu::set_vector(ctx.pc, TIMER_TICK_VECTOR, platform::FarPtr::from_dword(s.saved_timer_vector));
    platform::cpu::enable_interrupts(ctx.pc);

    const platform::bios_video::CursorPosition foreground_cursor = platform::bios_video::read_cursor(ctx.pc);
    // One reading serves for drawing and for remembering, so that what is
    // remembered is what was drawn.
    const DateAndTime now = get_date_time(ctx.pc);
    if (month_and_day(now) != s.clock_date) draw_date(ctx, now);
    if (now.second != s.clock_second) draw_time(ctx, now);
    s.clock_date = month_and_day(now);
    s.clock_second = now.second;
    platform::bios_video::set_cursor(ctx.pc, foreground_cursor);

    platform::cpu::disable_interrupts(ctx.pc);
    platform::cpu::set_vector(ctx.pc, TIMER_TICK_VECTOR, code_area_address(ctx, layout::CLOCK_TICK_ENTRY));
    platform::cpu::enable_interrupts(ctx.pc);
}

}  // namespace

DateAndTime get_date_time(platform::Pc& pc) {
    const platform::dos::Date date = platform::dos::get_date(pc);
    const platform::dos::TimeOfDay time = platform::dos::get_time(pc);
    return {date.year, date.month, date.day, time.hour, time.minute, time.second, time.hundredths};
}

// The tick is not passed on: while the editor has the machine, the handler
// that was there before gets only a tick that comes while the clock draws.
void clock_tick(platform::Pc& pc) {
    const SavedRegisters saved = save_registers(pc);
    Context ctx = context_from_code(pc);
    if (menu_waits_for_key(ctx.state)) draw_clock(ctx);
    else platform::cpu::enable_interrupts(pc);  // a key that came meanwhile is taken now
    restore_registers(pc, saved);
}

}  // namespace chroma
