#include "input/pointing_device.h"

#include <chrono>
#include <optional>

#include "platform/cpu.h"
#include "platform/game_port.h"
#include "state/direction_code.h"
#include "state/edit_modes.h"
#include "state/editor_state.h"

namespace chroma {

namespace {

// Stick A's two timer bits.
constexpr std::uint8_t STICK_A_TIMERS = 0x03;
// After the timers have run out the port settles for 1,024 turns of an empty
// loop, about 4 ms on the original machine.
constexpr auto SETTLING_TIME = std::chrono::microseconds(4167);
// A button press counts once the button has read released this many times.
constexpr int DEBOUNCE_RELEASED_READS = 1024;

struct AxisCounts {
    std::optional<std::uint16_t> x, y;  // nullopt: the axis had not timed out within a 16-bit count

    bool complete() const { return x && y; }
};

void wait_game_port(Context& ctx);
AxisCounts measure_axes(Context& ctx, const DeviceConfig& config);
void read_button(Context& ctx, const DeviceConfig& config);
void read_joystick(Context& ctx, const DeviceConfig& config, const AxisCounts& counts);
bool read_pad(Context& ctx, const DeviceConfig& config, const AxisCounts& counts);
void report_no_device(EditorState& s);

}  // namespace

void read_pointing_device(Context& ctx, const DeviceConfig& config) {
    if (config.device_type == DEVICE_KEYBOARD) {
        report_no_device(ctx.state);
        return;
    }
    for (;;) {
        const AxisCounts counts = measure_axes(ctx, config);
        read_button(ctx, config);
        if (config.device_type == DEVICE_JOYSTICK) {
            read_joystick(ctx, config, counts);
            return;
        }
        // A pad reading left of or above the bounds is never used: the device is read again.
        if (read_pad(ctx, config, counts)) return;
    }
}

namespace {

void report_no_device(EditorState& s) {
    s.joystick_x_count = s.joystick_y_count = NONE_WORD;
    s.joystick_direction = DIRECTION_NONE;
    s.pad_x = NONE_WORD;
    s.pad_y = NONE_BYTE;
}

void wait_game_port(Context& ctx) {
    platform::game_port::count_reads_until_clear(ctx.pc, STICK_A_TIMERS);
    platform::cpu::pause(ctx.pc, SETTLING_TIME);
}

std::optional<std::uint16_t> measure_axis(Context& ctx, std::uint8_t axis_mask) {
    wait_game_port(ctx);
    platform::game_port::fire_one_shots(ctx.pc);
    return platform::game_port::count_reads_until_clear(ctx.pc, axis_mask);
}

// With interrupts off, so that no handler lengthens the counts.
AxisCounts measure_axes(Context& ctx, const DeviceConfig& config) {
    EditorState& s = ctx.state;
    platform::cpu::disable_interrupts(ctx.pc);
    AxisCounts counts;
    counts.x = measure_axis(ctx, config.x_axis_mask);
    counts.y = measure_axis(ctx, config.y_axis_mask);
    wait_game_port(ctx);
    platform::cpu::enable_interrupts(ctx.pc);
    s.joystick_x_count = counts.x.value_or(NONE_WORD);
    s.joystick_y_count = counts.y.value_or(NONE_WORD);
    return counts;
}

bool button_pressed(Context& ctx, const DeviceConfig& config) {
    return (static_cast<std::uint8_t>(~platform::game_port::read(ctx.pc)) & config.button_mask) != 0;
}

// Reads that find the button still pressed do not count; between them the
// processor waits for the next interrupt, so that time passes.
void debounce_button(Context& ctx, const DeviceConfig& config) {
    for (int released = 0; released < DEBOUNCE_RELEASED_READS;) {
        if (button_pressed(ctx, config)) platform::cpu::wait_for_interrupt(ctx.pc);
        else ++released;
    }
}

// In Dot and Text the button is neither debounced nor a sign of activity:
// Dot draws for as long as it is held, Text ignores it.
void read_button(Context& ctx, const DeviceConfig& config) {
    EditorState& s = ctx.state;
    const bool pressed = button_pressed(ctx, config);
    if (pressed && s.current_mode != MODE_DOT && s.current_mode != MODE_TEXT) {
        debounce_button(ctx, config);
        s.device_active = FLAG_ON;
    }
    s.point_confirmed = pressed ? FLAG_ON : FLAG_OFF;
}

std::uint8_t zone(std::uint16_t count, std::uint16_t low, std::uint16_t high) {
    if (count < low) return 0;
    if (count < high) return 1;
    return 2;
}

void read_joystick(Context& ctx, const DeviceConfig& config, const AxisCounts& counts) {
    EditorState& s = ctx.state;
    s.joystick_direction = DIRECTION_NONE;
    if (!counts.complete()) return;
    const std::uint8_t direction =
        direction_code(zone(*counts.x, config.x_low_threshold, config.x_high_threshold),
                       zone(*counts.y, config.y_low_threshold, config.y_high_threshold));
    if (direction == DIRECTION_STILL) return;
    s.joystick_direction = direction;
    s.device_active = FLAG_ON;
}

// points x difference / range, with a 32-bit product; a quotient that does not
// fit 16 bits (a range of 0, or a small range with a wrapped difference) is
// clamped to the largest.
std::uint16_t scaled(std::uint16_t points, std::uint16_t difference, std::uint16_t range) {
    if (range == 0) return NONE_WORD;
    const std::uint32_t quotient = std::uint32_t{points} * difference / range;
    return quotient > 0xFFFF ? NONE_WORD : static_cast<std::uint16_t>(quotient);
}

// False when the reading lies left of or above the bounds and is to be
// discarded; it then leaves no half of its position behind, which anything
// that runs while the pad is read again would take for a point.
bool read_pad(Context& ctx, const DeviceConfig& config, const AxisCounts& counts) {
    EditorState& s = ctx.state;
    // An axis that never timed out gives no position, like a pad at rest.
    // Counts below their offsets wrap to large differences.
    const auto dx = static_cast<std::uint16_t>(counts.x.value_or(config.x_offset) - config.x_offset);
    const auto dy = static_cast<std::uint16_t>(counts.y.value_or(config.y_offset) - config.y_offset);
    if (!counts.complete() || (dx == 0 && dy == 0)) {
        s.pad_x = NONE_WORD;
        s.pad_y = NONE_BYTE;
        return true;
    }
    s.device_active = FLAG_ON;
    std::uint16_t x = scaled(PICTURE_WIDTH, dx, config.x_range);
    if (x >= s.x_max) x = s.x_max;
    if (x < s.x_min) return false;
    std::uint16_t y = scaled(PICTURE_HEIGHT, dy, config.y_range);
    if (y >= s.y_max) y = s.y_max;
    if (y < s.y_min) return false;
    s.pad_x = x;
    s.pad_y = static_cast<std::uint8_t>(y);
    return true;
}

}  // namespace

}  // namespace chroma
