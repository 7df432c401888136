#include "frontend/sdl/window_host.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "frontend/session.h"

namespace frontend {

WindowHost::WindowHost(Script script, WindowDisplay& display, WindowEvents& events, BellSound& bell, UnsavedWork& work,
                       WindowNotes& notes, bool end_when_script_done, LatencyTrace* trace)
    : player_(std::move(script)), display_(display), events_(events), bell_(bell), work_(work), notes_(notes),
      end_when_script_done_(end_when_script_done), trace_(trace) {}

machine::Ticks WindowHost::now() const { return now_; }

machine::Ticks WindowHost::paced_now() const {
    auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_);
    return machine::ticks_from_microseconds(elapsed.count()) - let_go_;
}

// Called at every service point of the foreground: the input an idle let
// fall due is handed over here, the first time after it returned; the costly
// parts only run every few milliseconds.
void WindowHost::poll(machine::Machine& machine) {
    if (std::chrono::steady_clock::now() >= next_event_check_) take_pending_events();
    if (hand_over_) hand_over(machine);
    if (session_)
        player_.deliver_due_input(*session_, now_, [this, &machine](const ScriptEvent& event) {
            events_.script_event_applied(event);
            note_input(machine);
        });
    if (now_ >= next_refresh_check_) {
        next_refresh_check_ = now_ + PictureRefresh::FRAME_INTERVAL;
        refresh(machine, now_);
    }
}

void WindowHost::idle(machine::Machine& machine, machine::Ticks deadline, const machine::Wait& wait) {
    // Snapshots are taken here, where the machine has settled, as in a headless run.
    if (session_ && player_.take_due_snapshot(*session_, now_)) return;
    if (player_.has_due_event(now_)) return;  // input: the machine's next poll takes it

    // A test's run ends as a headless one does.
    machine::Ticks end_check = end_when_script_done_ ? player_.check_end_of_run(now_, wait) : machine::TICKS_NEVER;
    machine::Ticks wake = std::min({deadline, player_.time_of_next(), end_check});
    refresh(machine, now_);
    next_refresh_check_ = now_ + PictureRefresh::FRAME_INTERVAL;
    // The foreground is done with what it was doing (a pass of a loop that
    // used a key ended); told after the frame, so that the trace's own look at
    // the picture does not hold the frame back.
    if (trace_ && wait.kind != machine::Wait::Kind::interrupt) trace_->settled(machine, now_);
    wake = std::min({wake, refresh_.next_update(), notes_.next_change()});
    if (input_waiting())
        if (auto moment = hand_over_moment(machine::TICKS_NEVER)) wake = std::min(wake, *moment);
    bell_.close_when_quiet();

    // Time the machine fell behind by is made up, but not beyond MAX_LAG.
    if (const machine::Ticks lag = paced_now() - now_; lag > MAX_LAG) let_go_ += lag - MAX_LAG;
    wait_until(std::max(wake, now_));
    const machine::Ticks reached = std::clamp(paced_now(), now_, std::max(deadline, now_));
    if (input_waiting())
        if (auto moment = hand_over_moment(reached)) {
            now_ = *moment;
            hand_over_ = true;
            return;
        }
    now_ = reached;
}

void WindowHost::bell(machine::BellSource source) {
    bell_.ring();
    if (session_) session_->bell_rang(source);
}

void WindowHost::key_reached(machine::Machine& machine, machine::KeyNumber number, machine::KeyStage stage) {
    if (stage == machine::KeyStage::taken) key_wait_.keystroke_taken();
    keys_in_flight_.reached(number, stage);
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

void WindowHost::take_pending_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) take(event);
    next_event_check_ = std::chrono::steady_clock::now() + EVENT_CHECK_INTERVAL;
}

void WindowHost::take(const SDL_Event& event) { arrived_.push_back(event); }

bool WindowHost::input_waiting() const { return !arrived_.empty() || events_.holding_input(); }

// Each event as the window always handled it, the PC's keyboard and game port
// told now; what reached them is traced and recorded after each.
void WindowHost::hand_over(machine::Machine& machine) {
    hand_over_ = false;
    for (const SDL_Event& event : std::exchange(arrived_, {})) {
        events_.handle(event, machine);
        note_input(machine);
    }
    events_.finish(machine, keys_in_flight_.waiting(now_));
    note_input(machine);
}

void WindowHost::note_input(machine::Machine& machine) {
    if (const machine::KeyNumber last = machine.keyboard().last_number(); last != last_key_noted_) {
        keys_in_flight_.sent(last_key_noted_, last, now_);
        last_key_noted_ = last;
    }
    SessionRecorder* recorder = session_ ? session_->recorder() : nullptr;
    for (const KeyboardMapping::KeySent& key : events_.take_keys_sent()) {
        if (trace_ && key.scancode != SDL_SCANCODE_UNKNOWN)
            trace_->keys_sent(key.scancode, key.down, key.codes, key.last_before, now_);
        if (recorder)
            for (std::uint8_t code : key.codes) recorder->key(now_, static_cast<std::uint8_t>(code & 0x7F), code < 0x80);
    }
    if (recorder) recorder->game_port(now_, machine.game_port());
}

std::optional<machine::Ticks> WindowHost::hand_over_moment(machine::Ticks limit) const {
    const SessionRecorder* recorder = session_ ? session_->recorder() : nullptr;
    const machine::Ticks last = recorder ? recorder->last_event_at() : 0;
    // The first whole millisecond after the last input that is later than now, then the latest up to the limit.
    std::int64_t ms = std::max<std::int64_t>(0, (now_ - last) * 1000 / machine::TIMER_HZ);
    while (last + machine::ticks_from_milliseconds(ms) <= now_) ++ms;
    if (limit == machine::TICKS_NEVER) return last + machine::ticks_from_milliseconds(ms);
    if (last + machine::ticks_from_milliseconds(ms) > limit) return std::nullopt;
    std::int64_t latest = std::max<std::int64_t>(ms, (limit - last) * 1000 / machine::TIMER_HZ);
    while (last + machine::ticks_from_milliseconds(latest) > limit) --latest;
    return last + machine::ticks_from_milliseconds(latest);
}

void WindowHost::wait_until(machine::Ticks wake) {
    if (const machine::Ticks t = paced_now(); wake > t) {
        // Rounded up, so the wait does not end just short of the moment and come back for a sliver.
        std::int64_t ms = (machine::microseconds_from_ticks(wake - t) + 999) / 1000;
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(std::min<std::int64_t>(ms, INT_MAX)))) take(event);
    }
    take_pending_events();
}

}  // namespace frontend
