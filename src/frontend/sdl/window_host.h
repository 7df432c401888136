#pragma once
// The host of a run in a window: a virtual clock paced to real time, the
// person's input, and a script (if any) played as a macro at its own times
// from the start of the run.
//
// The clock is a headless run's: it moves only while the machine idles, up to
// the machine's deadline at most (so that no timer tick is skipped where the
// machine was busy and fell behind), and never ahead of the real time since
// the start. The host sleeps in SDL's event wait until the moment in real
// time that the machine's next deadline, the macro's next event or the next
// frame stands for, whichever is first; an event from the person wakes it
// sooner. Nothing spins. Where the machine fell behind by more than MAX_LAG
// (the process was stopped, the host slept) the time beyond is let go.
//
// The person's input is taken from SDL whenever the host looks, but handed to
// the PC only where a headless run hands over a script's events: at the
// moment an idle returns, on a whole millisecond after the last input
// recorded, so that the session's recording (session_recorder.h), replayed
// headless, reaches the same machine states.

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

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

    // How often a busy machine takes the person's events from SDL, in real time.
    static constexpr std::chrono::milliseconds EVENT_CHECK_INTERVAL{4};
    // How far the virtual clock may fall behind the real one before the time beyond is let go.
    static constexpr machine::Ticks MAX_LAG = machine::ticks_from_milliseconds(250);

private:
    // The real time since the start, in ticks, less the time let go.
    machine::Ticks paced_now() const;
    void take_pending_events();
    void take(const SDL_Event& event);
    // Events have arrived, or the pointing device holds a press back for a later hand-over.
    bool input_waiting() const;
    void hand_over(machine::Machine& machine);
    void note_input(machine::Machine& machine);
    // The latest moment, at most `limit`, on a whole millisecond after the
    // last input recorded and after now; none when there is none.
    std::optional<machine::Ticks> hand_over_moment(machine::Ticks limit) const;
    void refresh(machine::Machine& machine, machine::Ticks t);
    void wait_until(machine::Ticks wake);

    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    machine::Ticks now_ = 0;
    machine::Ticks let_go_ = 0;
    std::vector<SDL_Event> arrived_;  // taken from SDL, not yet handed to the PC
    bool hand_over_ = false;          // the input arrived falls due at the next poll
    std::chrono::steady_clock::time_point next_event_check_ = start_;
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
    // The codes sent to the PC's keyboard that the program has not taken, for the puck.
    KeysInFlight keys_in_flight_;
    machine::KeyNumber last_key_noted_ = machine::NO_KEY_NUMBER;
    PictureRefresh refresh_;
    machine::Ticks next_refresh_check_ = 0;
};

}  // namespace frontend
