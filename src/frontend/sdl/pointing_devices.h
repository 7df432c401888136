#pragma once
// The pointing device the program is set up for, played by what the host has:
// the mouse is the pad's puck (pad_puck.h: over the picture it gives the
// point under it until a key lifts it; its left button is the pad's button),
// the first game controller's left stick and A button are the joystick. Both
// go into the game port's stick A.

#include <SDL.h>

#include <optional>

#include "frontend/options.h"
#include "frontend/pad_puck.h"
#include "frontend/sdl/window_display.h"
#include "machine/machine.h"

namespace frontend {

class PointingDevices {
public:
    // With the joystick, opens the first game controller, or says there is none.
    explicit PointingDevices(PointingDevice device);
    ~PointingDevices();
    PointingDevices(const PointingDevices&) = delete;
    PointingDevices& operator=(const PointingDevices&) = delete;

    // Plugs the device into the PC's game port as it stands now.
    void plug_into(machine::Machine& machine);

    // Mouse, controller and window events move the device. Returns whether the event was one of those.
    bool handle(const SDL_Event& event, machine::Machine& machine, const WindowDisplay& display);
    // A key went down: the puck comes off the pad until the program has taken the keys.
    void key_went_down();
    // What the puck holds back goes when it may (pad_puck.h).
    void settle(bool keys_waiting) {
        if (puck_) puck_->settle(keys_waiting);
    }
    bool holding_input() const { return puck_ && puck_->holding_input(); }

private:
    bool handle_mouse(const SDL_Event& event, const WindowDisplay& display);
    bool handle_controller(const SDL_Event& event, machine::Machine& machine);
    void open_first_controller();
    void close_controller();
    bool is_ours(SDL_JoystickID which) const;
    void set_stick_from_controller(machine::Machine& machine);

    PointingDevice device_;
    bool controllers_available_ = false;
    SDL_GameController* controller_ = nullptr;
    std::optional<PadPuck> puck_;
};

}  // namespace frontend
