/*
 * Turns the host's mouse or first game controller into input on the PC's game port, depending on
 * the device chosen at construction. The constructor opens a controller if the joystick is wanted,
 * plug_into then gives the game port its first state, and handle passes later events to the mouse
 * or the controller side. Its result tells the caller whether the event was used; with the
 * keyboard as device, none is.
 */
#include "frontend/sdl/pointing_devices.h"

#include <iostream>

#include "frontend/game_port_calibration.h"

namespace frontend {

PointingDevices::PointingDevices(PointingDevice device) : device_(device) {
    if (device_ != PointingDevice::joystick) return;
    // The result is kept so that the destructor shuts down only a subsystem that was started.
    controllers_available_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (controllers_available_) open_first_controller();
    if (controller_ == nullptr)
        std::cerr << "chromatoscribe: no game controller found; the keyboard steers the cursor\n";
}

PointingDevices::~PointingDevices() {
    // The controller is closed while its subsystem still runs.
    close_controller();
    if (controllers_available_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void PointingDevices::plug_into(machine::Machine& machine) {
    // The puck needs the machine's game port, so it exists only from here on; until then mouse
    // events go unclaimed.
    if (device_ == PointingDevice::pad) puck_.emplace(machine.game_port());
    if (device_ == PointingDevice::joystick && controller_ != nullptr) set_stick_from_controller(machine);
}

bool PointingDevices::handle(const SDL_Event& event, machine::Machine& machine, const WindowDisplay& display) {
    switch (device_) {
    case PointingDevice::pad: return handle_mouse(event, display);
    case PointingDevice::joystick: return handle_controller(event, machine);
    case PointingDevice::keyboard: return false;
    }
    return false;
}

void PointingDevices::key_went_down() {
    if (puck_) puck_->key_went_down();
}

bool PointingDevices::handle_mouse(const SDL_Event& event, const WindowDisplay& display) {
    if (!puck_) return false;
    switch (event.type) {
    case SDL_MOUSEMOTION: puck_->pointer_moved(display.frame_point_at_window(event.motion.x, event.motion.y)); return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT) return false;
        puck_->button(event.type == SDL_MOUSEBUTTONDOWN, display.frame_point_at_window(event.button.x, event.button.y));
        return true;
    case SDL_WINDOWEVENT:
        // The pointer left the window, or the window the keyboard: the puck is lifted.
        if (event.window.event != SDL_WINDOWEVENT_LEAVE && event.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return false;
        puck_->lift();
        return true;
    default: return false;
    }
}

bool PointingDevices::handle_controller(const SDL_Event& event, machine::Machine& machine) {
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        // One controller at a time: another that is plugged in while one is open is ignored.
        if (controller_ != nullptr) return false;
        open_first_controller();
        if (controller_ != nullptr) set_stick_from_controller(machine);
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (!is_ours(event.cdevice.which)) return false;
        close_controller();
        machine.game_port().set_axis(STICK_X_AXIS, std::nullopt);
        machine.game_port().set_axis(STICK_Y_AXIS, std::nullopt);
        // No release will come from a controller that is gone, so a button held at that moment is
        // let go here.
        machine.game_port().set_button(PEN_BUTTON, false);
        return true;
    case SDL_CONTROLLERAXISMOTION:
        if (!is_ours(event.caxis.which)) return false;
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
            machine.game_port().set_axis(STICK_X_AXIS, stick_count(event.caxis.value));
        else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
            machine.game_port().set_axis(STICK_Y_AXIS, stick_count(event.caxis.value));
        // Movement on the controller's other axes is claimed too, but changes nothing.
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (!is_ours(event.cbutton.which) || event.cbutton.button != SDL_CONTROLLER_BUTTON_A) return false;
        machine.game_port().set_button(PEN_BUTTON, event.type == SDL_CONTROLLERBUTTONDOWN);
        return true;
    default: return false;
    }
}

void PointingDevices::open_first_controller() {
    // Stops at the first one that opens; a device SDL does not know as a game controller, or
    // cannot open, is passed over.
    for (int i = 0; i < SDL_NumJoysticks() && controller_ == nullptr; ++i)
        if (SDL_IsGameController(i)) controller_ = SDL_GameControllerOpen(i);
}

void PointingDevices::close_controller() {
    if (controller_ != nullptr) SDL_GameControllerClose(controller_);
    controller_ = nullptr;
}

bool PointingDevices::is_ours(SDL_JoystickID which) const {
    // These events carry the joystick's instance id, not the device index it was opened by, so the
    // ids are compared.
    return controller_ != nullptr && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_)) == which;
}

void PointingDevices::set_stick_from_controller(machine::Machine& machine) {
    // A controller must be open, which both callers check. SDL's events tell of changes only, so a
    // stick or button already held is read here.
    machine.game_port().set_axis(STICK_X_AXIS, stick_count(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX)));
    machine.game_port().set_axis(STICK_Y_AXIS, stick_count(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTY)));
    machine.game_port().set_button(PEN_BUTTON, SDL_GameControllerGetButton(controller_, SDL_CONTROLLER_BUTTON_A) != 0);
}

}  // namespace frontend
