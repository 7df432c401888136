#include "input/key_input.h"

#include <algorithm>
#include <optional>

#include "input/keyboard_scan_codes.h"
#include "platform/bios_keyboard.h"
#include "platform/bios_video.h"
#include "state/shared_types.h"

namespace chroma {

namespace {

std::optional<std::uint8_t> key_code_of(platform::bios_keyboard::Keystroke keystroke);
std::uint8_t upper_case_letter(std::uint8_t key);
std::optional<std::uint8_t> position_in(KeyList keys, std::uint8_t key);

}  // namespace

std::uint8_t read_key(Context& ctx) {
    for (;;) {
        if (std::optional<std::uint8_t> key = key_code_of(platform::bios_keyboard::read_key(ctx.pc))) return *key;
    }
}

void beep(Context& ctx) { platform::bios_video::ring_bell(ctx.pc); }

// The depth is lowered and raised by one rather than set, so the value the
// caller had comes back; the clock's tick handler reads it as "a wait runs".
KeyChoice choose_key(Context& ctx, KeyList keys) {
    --ctx.state.key_wait_depth;
    KeyChoice choice;
    for (;;) {
        choice.key = upper_case_letter(read_key(ctx));
        if (std::optional<std::uint8_t> index = position_in(keys, choice.key)) {
            choice.index = *index;
            break;
        }
        beep(ctx);
        if (ctx.state.reject_unlisted_keys != FLAG_OFF) {
            choice.index = UNLISTED_KEY_INDEX;
            break;
        }
    }
    ctx.state.reject_unlisted_keys = FLAG_OFF;
    ++ctx.state.key_wait_depth;
    return choice;
}

namespace {

// An extended key comes as character 0 with its scan code.
std::optional<std::uint8_t> key_code_of(platform::bios_keyboard::Keystroke keystroke) {
    if (keystroke.character != 0) return keystroke.character;
    const std::uint8_t scan = keystroke.scan_code;
    if (scan >= SCAN_F1 && scan <= SCAN_F10) return static_cast<std::uint8_t>(scan - SCAN_F1 + KEY_F1);
    if (scan >= SCAN_SHIFT_F1 && scan <= SCAN_SHIFT_F10)
        return static_cast<std::uint8_t>(scan - SCAN_SHIFT_F1 + KEY_SHIFT_F1);
    return std::nullopt;
}

std::uint8_t upper_case_letter(std::uint8_t key) {
    return key >= 'a' && key <= 'z' ? static_cast<std::uint8_t>(key - 0x20) : key;
}

std::optional<std::uint8_t> position_in(KeyList keys, std::uint8_t key) {
    auto found = std::find(keys.begin(), keys.end(), key);
    if (found == keys.end()) return std::nullopt;
    return static_cast<std::uint8_t>(found - keys.begin());
}

}  // namespace

}  // namespace chroma
