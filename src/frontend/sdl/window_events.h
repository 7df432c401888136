#pragma once
// What the window does with each SDL event: the window's own keys (F11 and
// Alt+Enter full screen, F12 a screenshot, Shift+F12 the session's recording
// so far), the other keys to the PC's
// keyboard, the mouse and game controller to the pointing device, and closing
// the window, after asking when work may be lost.

#include <SDL.h>

#include <vector>

#include "frontend/options.h"
#include "frontend/session_recorder.h"
#include "frontend/sdl/keyboard_mapping.h"
#include "frontend/sdl/pointing_devices.h"
#include "frontend/sdl/window_display.h"
#include "frontend/unsaved_work.h"
#include "frontend/window_notes.h"
#include "machine/machine.h"

namespace frontend {

class WindowEvents {
public:
    WindowEvents(WindowDisplay& display, PointingDevices& pointing, KeyMapping keys, UnsavedWork& work,
                 WindowNotes& notes)
        : display_(display), pointing_(pointing), keys_(keys), work_(work), notes_(notes) {}

    // Throws MachineStop (host_ended) when the person closes the window and
    // nothing can be lost, or confirms.
    void handle(const SDL_Event& event, machine::Machine& machine);
    // A macro's event reached the PC: a key lifts the puck, as the person's do, and any is work.
    void script_event_applied(const ScriptEvent& event);
    // The events at hand have all been handled: a key still waiting for its
    // text goes without it, and what the puck held back goes when it may
    // (`keys_waiting`: keys the program has not taken yet).
    void finish(machine::Machine& machine, bool keys_waiting) {
        keys_.finish(machine);
        pointing_.settle(keys_waiting);
    }
    // Input is held back for a later hand-over.
    bool holding_input() const { return pointing_.holding_input(); }
    // What reached the PC's keyboard since the last call.
    std::vector<KeyboardMapping::KeySent> take_keys_sent() { return keys_.take_keys_sent(); }
    // Where Shift+F12 finds the session's input from boot.
    void record_with(const SessionRecorder& recorder) { recorder_ = &recorder; }

private:
    bool handle_window_key(const SDL_KeyboardEvent& key, machine::Machine& machine);
    void handle_window_event(const SDL_WindowEvent& window, machine::Machine& machine);
    void close_if_confirmed();
    void write_screenshot(machine::Machine& machine);
    void write_recording(machine::Machine& machine);

    WindowDisplay& display_;
    bool closing_without_dialog_ = false;
    PointingDevices& pointing_;
    KeyboardMapping keys_;
    UnsavedWork& work_;
    WindowNotes& notes_;
    const SessionRecorder* recorder_ = nullptr;
};

}  // namespace frontend
