/*
 * Reduces BIOS keystrokes to one-byte key codes and waits on them, either for the first key that
 * has a code or for one out of a caller's list. choose_key takes its keys from read_key, turns
 * letters into capitals and looks them up. It shares two fields of the record with other code: the
 * wait depth, and a flag that lets an unlisted key end the wait.
 */
#include "textui/key_input.h"

#include <algorithm>
#include <optional>

#include "platform/bios_keyboard.h"
#include "platform/bios_video.h"
#include "state/shared_types.h"

namespace chroma {

namespace {

constexpr std::uint8_t BELL = 0x07;

std::optional<std::uint8_t> key_code_of(platform::bios_keyboard::Keystroke keystroke);
std::uint8_t upper_case_letter(std::uint8_t key);
std::optional<std::uint8_t> position_in(KeyList keys, std::uint8_t key);

}  // namespace

std::uint8_t read_key(platform::Pc& pc) {
    for (;;) {
        // A key without a code, such as an arrow key, is dropped without a beep and the wait goes
        // on.
        if (std::optional<std::uint8_t> key = key_code_of(platform::bios_keyboard::read_key(pc))) return *key;
    }
}

void beep(platform::Pc& pc) { platform::bios_video::teletype(pc, BELL); }

// The depth is lowered and raised by one rather than set, so the value the
// caller had comes back; the clock's tick handler reads it as "a wait runs".
KeyChoice choose_key(Context& ctx, KeyList keys) {
    --ctx.state.key_wait_depth;
    KeyChoice choice;
    for (;;) {
        // Lists must therefore name letters as capitals; a small letter in one could never match.
        choice.key = upper_case_letter(read_key(ctx.pc));
        if (std::optional<std::uint8_t> index = position_in(keys, choice.key)) {
            choice.index = *index;
            break;
        }
        beep(ctx.pc);
        if (ctx.state.reject_unlisted_keys != FLAG_OFF) {
            // The key itself is still in choice.key for the caller.
            choice.index = UNLISTED_KEY_INDEX;
            break;
        }
    }
    // Cleared on both ways out, so the flag holds for one call only.
    ctx.state.reject_unlisted_keys = FLAG_OFF;
    ++ctx.state.key_wait_depth;
    return choice;
}

namespace {

constexpr std::uint8_t F1_SCAN = 0x3B, F10_SCAN = 0x44;
constexpr std::uint8_t SHIFT_F1_SCAN = 0x54, SHIFT_F10_SCAN = 0x5D;

// An extended key comes as character 0 with its scan code.
std::optional<std::uint8_t> key_code_of(platform::bios_keyboard::Keystroke keystroke) {
    if (keystroke.character != 0) return keystroke.character;
    const std::uint8_t scan = keystroke.scan_code;
    // F3, scan code 0x3D, becomes KEY_F1 + 2.
    if (scan >= F1_SCAN && scan <= F10_SCAN) return static_cast<std::uint8_t>(scan - F1_SCAN + KEY_F1);
    if (scan >= SHIFT_F1_SCAN && scan <= SHIFT_F10_SCAN)
        return static_cast<std::uint8_t>(scan - SHIFT_F1_SCAN + KEY_SHIFT_F1);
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
