#include "input/input_poll.h"

#include <algorithm>
#include <optional>

#include "input/device_config.h"
#include "input/direction_keys.h"
#include "input/pointing_device.h"
#include "platform/bios_keyboard.h"
#include "platform/cpu.h"
#include "state/edit_modes.h"
#include "state/editor_state.h"

namespace chroma {

namespace {

constexpr std::uint8_t FIRST_TYPED_CHARACTER = 0x20;
constexpr std::uint8_t LAST_TYPED_CHARACTER = 0x7E;
constexpr std::uint8_t KEY_TO_MENU = '+';

void forget_released_direction_key(EditorState& s);
void read_keyboard(Context& ctx, const PollKeys& keys);
void take_key_direction(EditorState& s);
void confirm_point(Context& ctx);

}  // namespace

void poll_input(Context& ctx, const PollKeys& keys) {
    EditorState& s = ctx.state;
    s.device_active = FLAG_OFF;
    s.point_confirmed = FLAG_OFF;
    s.typed_char = 0;
    read_pointing_device(ctx, device_config_of(ctx));
    if (s.device_active != FLAG_OFF) {
        // The device has the say in this poll; keys wait in the BIOS's buffer.
        s.typed_char = 0;
        s.key_direction = DIRECTION_NONE;
    } else {
        read_keyboard(ctx, keys);
        take_key_direction(s);
    }
    confirm_point(ctx);
}

namespace {

// The keyboard interrupt counts a direction key down while it is held; once
// its counter is back at 0 the key that moved the cursor has been let go.
void forget_released_direction_key(EditorState& s) {
    if (s.key_direction == DIRECTION_NONE || s.held_key_index >= SPACE_KEY_INDEX) return;
    if (s.key_held[s.held_key_index] == 0) s.held_key_index = NONE_WORD;
}

std::optional<std::uint8_t> direction_key_index(std::uint8_t scan_code) {
    const auto* keys_end = DIRECTION_KEY_SCANS.begin() + SPACE_KEY_INDEX;
    const auto* found = std::find(DIRECTION_KEY_SCANS.begin(), keys_end, scan_code);
    if (found == keys_end) return std::nullopt;
    return static_cast<std::uint8_t>(found - DIRECTION_KEY_SCANS.begin());
}

void remove_key(Context& ctx) { platform::bios_keyboard::read_key(ctx.pc); }

bool typed_in_text_mode(const EditorState& s, std::uint8_t character) {
    return s.current_mode == MODE_TEXT && character >= FIRST_TYPED_CHARACTER && character <= LAST_TYPED_CHARACTER &&
           character != KEY_TO_MENU;
}

void read_keyboard(Context& ctx, const PollKeys& keys) {
    EditorState& s = ctx.state;
    forget_released_direction_key(s);
    const std::optional<platform::bios_keyboard::Keystroke> waiting = platform::bios_keyboard::key_status(ctx.pc);
    if (!waiting) return;
    // The scan code decides, whatever character Num Lock gives the keypad.
    if (std::optional<std::uint8_t> index = direction_key_index(waiting->scan_code)) {
        s.held_key_index = *index;
        remove_key(ctx);
        return;
    }
    if (typed_in_text_mode(s, waiting->character)) {
        s.typed_char = waiting->character;
        keys.type_character(ctx);
        remove_key(ctx);
        return;
    }
    if (s.grid_edit_active != FLAG_OFF) {
        // The Space bar is the grid editor's button, seen through its counter.
        if (waiting->character == KEY_SPACE) remove_key(ctx);
        else s.typed_char = read_key(ctx);
        return;
    }
    s.reject_unlisted_keys = FLAG_ON;
    const KeyChoice key = choose_key(ctx, keys.commands);
    if (key.index != UNLISTED_KEY_INDEX) keys.run_command(ctx, key);
}

void take_key_direction(EditorState& s) {
    s.key_direction = s.held_key_index < SPACE_KEY_INDEX ? DIRECTION_CODES[s.held_key_index] : DIRECTION_NONE;
}

// Dot draws for as long as the button or Space is held; Text takes neither
// as a confirmation; every other mode confirms once a press, on its release.
void confirm_point(Context& ctx) {
    EditorState& s = ctx.state;
    const bool held = s.point_confirmed != FLAG_OFF || s.key_held[SPACE_KEY_INDEX] != 0;
    if (!held || s.current_mode == MODE_TEXT) {
        s.point_confirmed = FLAG_OFF;
        return;
    }
    if (s.current_mode != MODE_DOT)
        while (s.key_held[SPACE_KEY_INDEX] != 0) platform::cpu::wait_for_interrupt(ctx.pc);
    s.point_confirmed = FLAG_ON;
}

}  // namespace

}  // namespace chroma
