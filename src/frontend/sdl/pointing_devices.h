#pragma once
// The pointing device the program is set up for, played by what the host has:
// the mouse over the picture is the pad's pen (its left button the pad's
// button), the first game controller's left stick and A button are the
// joystick. Both go into the game port's stick A.

#include <SDL.h>

#include "frontend/options.h"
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

private:
    bool handle_mouse(const SDL_Event& event, machine::Machine& machine, const WindowDisplay& display);
    bool handle_controller(const SDL_Event& event, machine::Machine& machine);
    void open_first_controller();
    void close_controller();
    bool is_ours(SDL_JoystickID which) const;
    void set_stick_from_controller(machine::Machine& machine);

    PointingDevice device_;
    bool controllers_available_ = false;
    SDL_GameController* controller_ = nullptr;
};

}  // namespace frontend
