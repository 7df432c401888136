#pragma once
// The host of a run in a window: real time, the person's input, and a script
// (if any) played as a macro at its own times from the start of the run. While
// the machine idles the host sleeps in SDL's event wait until the machine's
// next deadline, the macro's next event or the next frame, whichever is first;
// an event from the person wakes it sooner. Nothing spins.

#include <chrono>
#include <cstdint>

#include "frontend/script_player.h"
#include "frontend/sdl/bell_sound.h"
#include "frontend/key_wait.h"
#include "frontend/picture_refresh.h"
#include "frontend/sdl/latency_trace.h"
#include "frontend/sdl/window_display.h"
#include "frontend/sdl/window_events.h"
#include "frontend/unsaved_work.h"
#include "frontend/window_notes.h"
#include "machine/host.h"

namespace frontend {

class WindowHost : public machine::Host {
public:
    // With `end_when_script_done` the run ends as a headless run ends once the
    // script is used up (for tests of the window; see window.cpp). With a
    // trace, the window's keys are followed into it.
    WindowHost(Script script, WindowDisplay& display, WindowEvents& events, BellSound& bell, UnsavedWork& work,
               WindowNotes& notes, bool end_when_script_done, LatencyTrace* trace = nullptr);

    // The session whose machine this host runs; the macro's events go to it.
    void attach(Session& session) { session_ = &session; }

    machine::Ticks now() const override;
    void poll(machine::Machine& machine) override;
    void idle(machine::Machine& machine, machine::Ticks deadline, const machine::Wait& wait) override;
    void bell(machine::BellSource source) override;
    void key_reached(machine::Machine& machine, machine::KeyNumber number, machine::KeyStage stage) override;
    void key_wait_began(machine::Machine& machine) override;
    void file_done(machine::Machine& machine, const machine::FileDone& done) override;

    // How often a busy machine looks for the person's input.
    static constexpr machine::Ticks EVENT_CHECK_INTERVAL = machine::ticks_from_milliseconds(4);

private:
    void handle(const SDL_Event& event, machine::Machine& machine);
    void handle_pending_events(machine::Machine& machine);
    void trace_keys_sent();
    void refresh(machine::Machine& machine, machine::Ticks t);
    void wait_for_event_until(machine::Machine& machine, machine::Ticks wake);

    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    ScriptPlayer player_;
    WindowDisplay& display_;
    WindowEvents& events_;
    BellSound& bell_;
    UnsavedWork& work_;
    WindowNotes& notes_;
    bool end_when_script_done_;
    Session* session_ = nullptr;
    LatencyTrace* trace_;
    KeyWaitWatch key_wait_;
    PictureRefresh refresh_;
    machine::Ticks next_event_check_ = 0;
    machine::Ticks next_refresh_check_ = 0;
};

}  // namespace frontend
