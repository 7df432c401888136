#include "frontend/sdl/keyboard_mapping.h"

namespace frontend {

// SDL's scan codes are the USB keyboard usages, all below SDL_NUM_SCANCODES.
std::optional<std::uint8_t> make_code_for(SDL_Scancode scancode) {
    return make_code_for_usage(static_cast<std::uint16_t>(scancode));
}

bool deliver_key_event(const SDL_Event& event, machine::Machine& machine) {
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return false;
    if (event.key.repeat != 0) return false;
    std::optional<std::uint8_t> make = make_code_for(event.key.keysym.scancode);
    if (!make) return false;
    return deliver_key(machine, *make, event.type == SDL_KEYDOWN);
}

}  // namespace frontend
