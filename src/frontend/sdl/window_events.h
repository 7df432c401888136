#pragma once
// What the window does with each SDL event: the window's own keys (F11 and
// Alt+Enter full screen, F12 a screenshot), the other keys to the PC's
// keyboard, the mouse and game controller to the pointing device, and closing
// the window after asking.

#include <SDL.h>

#include "frontend/sdl/pointing_devices.h"
#include "frontend/sdl/window_display.h"
#include "machine/machine.h"

namespace frontend {

class WindowEvents {
public:
    WindowEvents(WindowDisplay& display, PointingDevices& pointing) : display_(display), pointing_(pointing) {}

    // Throws MachineStop (host_ended) when the person closes the window and confirms.
    void handle(const SDL_Event& event, machine::Machine& machine);

private:
    bool handle_window_key(const SDL_KeyboardEvent& key, machine::Machine& machine);
    void handle_window_event(const SDL_WindowEvent& window, machine::Machine& machine);
    void close_if_confirmed();
    void write_screenshot(machine::Machine& machine);

    WindowDisplay& display_;
    bool closing_without_dialog_ = false;
    PointingDevices& pointing_;
};

}  // namespace frontend
