#include "frontend/sdl/window_host.h"

#include <algorithm>
#include <climits>

#include "frontend/session.h"

namespace frontend {

WindowHost::WindowHost(Script script, WindowDisplay& display, WindowEvents& events, BellSound& bell, UnsavedWork& work,
                       WindowNotes& notes, bool end_when_script_done, LatencyTrace* trace)
    : player_(std::move(script)), display_(display), events_(events), bell_(bell), work_(work), notes_(notes),
      end_when_script_done_(end_when_script_done), trace_(trace) {}

machine::Ticks WindowHost::now() const {
    auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_);
    return machine::ticks_from_microseconds(elapsed.count());
}

// Called at every service point of the foreground, so the costly parts only
// run every few milliseconds.
void WindowHost::poll(machine::Machine& machine) {
    machine::Ticks t = now();
    if (t >= next_event_check_) {
        next_event_check_ = t + EVENT_CHECK_INTERVAL;
        handle_pending_events(machine);
    }
    if (session_)
        player_.deliver_due_input(*session_, t, [this](const ScriptEvent& event) { events_.script_event_applied(event); });
    if (t >= next_refresh_check_) {
        next_refresh_check_ = t + PictureRefresh::FRAME_INTERVAL;
        refresh(machine, t);
    }
}

void WindowHost::idle(machine::Machine& machine, machine::Ticks deadline, const machine::Wait& wait) {
    machine::Ticks t = now();
    // Snapshots are taken here, where the machine has settled, as in a headless run.
    if (session_ && player_.take_due_snapshot(*session_, t)) return;
    if (player_.has_due_event(t)) return;  // input: the machine's next poll takes it

    // A test's run ends as a headless one does.
    machine::Ticks end_check = end_when_script_done_ ? player_.check_end_of_run(t, wait) : machine::TICKS_NEVER;
    machine::Ticks wake = std::min({deadline, player_.time_of_next(), end_check});
    refresh(machine, t);
    next_refresh_check_ = t + PictureRefresh::FRAME_INTERVAL;
    // The foreground is done with what it was doing (a pass of a loop that
    // used a key ended); told after the frame, so that the trace's own look at
    // the picture does not hold the frame back.
    if (trace_ && wait.kind != machine::Wait::Kind::interrupt) trace_->settled(machine, t);
    wake = std::min({wake, refresh_.next_update(), notes_.next_change()});
    bell_.close_when_quiet();
    wait_for_event_until(machine, wake);
}

void WindowHost::bell(machine::BellSource source) {
    bell_.ring();
    if (session_) session_->bell_rang(source);
}

void WindowHost::key_reached(machine::Machine& machine, machine::KeyNumber number, machine::KeyStage stage) {
    if (stage == machine::KeyStage::taken) key_wait_.keystroke_taken();
    if (trace_) trace_->key_reached(machine, number, stage, now());
}

void WindowHost::key_wait_began(machine::Machine& machine) {
    refresh_.key_wait_began();
    if (!trace_) return;
    if (auto place = key_wait_.found_none(place_of(machine, session_ && session_->at_prompt())))
        trace_->ready(*place, now());
}

void WindowHost::file_done(machine::Machine& machine, const machine::FileDone& done) {
    work_.file_done(machine, done);
    if (done.kind == machine::FileDone::Kind::printed) notes_.note("Printed " + done.file.filename().string(), now());
}

void WindowHost::refresh(machine::Machine& machine, machine::Ticks t) {
    bool presented = refresh_.update(machine, display_, t, session_ && session_->at_prompt());
    notes_.place_shown(refresh_.place(), t);
    display_.show_note(notes_.at(t));
    if (presented && trace_) trace_->frame_presented(machine, now());
}

void WindowHost::handle(const SDL_Event& event, machine::Machine& machine) {
    events_.handle(event, machine);
    trace_keys_sent();
}

void WindowHost::handle_pending_events(machine::Machine& machine) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event, machine);
    events_.finish(machine);
    trace_keys_sent();
}

void WindowHost::trace_keys_sent() {
    for (const KeyboardMapping::KeySent& key : events_.take_keys_sent())
        if (trace_) trace_->keys_sent(key.scancode, key.down, key.codes, key.last_before, now());
}

void WindowHost::wait_for_event_until(machine::Machine& machine, machine::Ticks wake) {
    machine::Ticks t = now();
    if (wake > t) {
        // Rounded up, so the wait does not end just short of the deadline and come back for a sliver.
        std::int64_t ms = (machine::microseconds_from_ticks(wake - t) + 999) / 1000;
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(std::min<std::int64_t>(ms, INT_MAX)))) handle(event, machine);
    }
    handle_pending_events(machine);
    next_event_check_ = now() + EVENT_CHECK_INTERVAL;
}

}  // namespace frontend
