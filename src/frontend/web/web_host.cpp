#include "frontend/web/web_host.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "frontend/session.h"
#include "frontend/web/web_page.h"
#include "machine/display/cga_renderer.h"
#include "machine/display/snapshots.h"
#include "machine/dos/dos_names.h"

namespace frontend {

namespace {

// Nothing the machine waits for lies further off than this; the page's events end a wait sooner.
constexpr std::int64_t LONGEST_WAIT_MS = 60'000;

// A machine that is busy this long without waiting (a long fill, a page that
// has fallen behind real time) still lets the browser have a turn: the page
// would freeze otherwise.
constexpr double LONGEST_BUSY_MS = 100;

// The smallest rectangle of the frame outside which `after` is the same as
// `before`, found in the pixels' bytes: unchanged rows cost a memcmp each,
// and a changed row is searched for its first and last changed pixel only
// where the rows before it left the rectangle narrower.
web_page::FrameArea area_that_changed(const machine::Frame& before, const machine::Frame& after) {
    constexpr int W = machine::Frame::WIDTH, H = machine::Frame::HEIGHT;
    constexpr std::size_t ROW_BYTES = W * sizeof(machine::Rgb);
    static_assert(sizeof(machine::Rgb) == 3, "a frame's row is its pixels' bytes");
    auto row = [](const machine::Frame& frame, int y) {
        return reinterpret_cast<const std::uint8_t*>(frame.pixels.data()) + static_cast<std::size_t>(y) * ROW_BYTES;
    };
    auto row_same = [&](int y) { return std::memcmp(row(before, y), row(after, y), ROW_BYTES) == 0; };
    int top = 0, bottom = H;
    while (top < H && row_same(top)) ++top;
    if (top == H) return {};
    while (row_same(bottom - 1)) --bottom;
    std::size_t left = ROW_BYTES, right = 0;  // in bytes
    for (int y = top; y < bottom; ++y) {
        const std::uint8_t *a = row(before, y), *b = row(after, y);
        for (std::size_t i = 0; i < left; ++i)
            if (a[i] != b[i]) left = i;
        for (std::size_t i = ROW_BYTES; i > right; --i)
            if (a[i - 1] != b[i - 1]) right = i;
    }
    const int first = static_cast<int>(left / sizeof(machine::Rgb));
    const int end = static_cast<int>((right + sizeof(machine::Rgb) - 1) / sizeof(machine::Rgb));
    return {first, top, end - first, bottom - top};
}

}  // namespace

WebHost::WebHost(Script script, const Options& options)
    : drive_a_(options.drives[0].value_or(".")), record_file_(options.record), start_ms_(web_page::now_milliseconds()),
      last_yield_ms_(start_ms_), player_(std::move(script)), notes_(options.hints), input_(options, work_, notes_) {
    web_page::learn_key_places();
}

void WebHost::attach(Session& session) {
    session_ = &session;
    input_.plug_into(session.machine());
}

// The page's own clock, on which the picture, its cursor's blink and the
// notes are shown: real time since the run began. The PC's clock follows it
// but never runs ahead of it.
machine::Ticks WebHost::shown_time() const {
    double elapsed_ms = web_page::now_milliseconds() - start_ms_;
    return machine::ticks_from_microseconds(static_cast<std::int64_t>(elapsed_ms * 1000.0));
}

// Called at every service point of the foreground, so the costly parts only
// run every few milliseconds. The PC's clock stands still here, as a headless
// run's does: a script's events that fell due are the only input.
void WebHost::poll(machine::Machine& machine) {
    if (web_page::now_milliseconds() - last_yield_ms_ > LONGEST_BUSY_MS) yield(0, false);
    if (session_) player_.deliver_due_input(*session_, now_, [this](const ScriptEvent& event) { work_.script_event(event); });
    machine::Ticks shown_at = shown_time();
    if (shown_at >= next_refresh_check_) {
        next_refresh_check_ = shown_at + PictureRefresh::FRAME_INTERVAL;
        refresh(machine, shown_at);
        if (!web_page::has_event()) write_recording_if_asked();
    }
}

// The PC's clock moves only here, as a headless run's does, paced to real
// time: to the deadline once real time has reached it, or to the moment the
// page's events are taken, at least a tick on from where it stood, so that
// a headless run of the script the recorder writes hands them over at the
// same point of the program. Between the two the page is only shown.
void WebHost::idle(machine::Machine& machine, machine::Ticks deadline, const machine::Wait& wait) {
    // Snapshots are taken here, where the machine has settled, as in a headless run.
    if (session_ && player_.take_due_snapshot(*session_, now_)) return;
    if (player_.has_due_event(now_)) return;  // input: the machine's next poll takes it

    // A program waiting for a key while nothing has hooked the timer (the
    // prompt, SHOW) need not be woken for each tick: the ticks that pass are
    // counted when it wakes for the next event that does something.
    const bool ticks_only_count = wait.for_key() && session_ && session_->pc().bios().timer_only_counts();
    if (ticks_only_count) deadline = std::max(now_, machine.next_event_but_the_timer());
    const machine::Ticks until = std::min(deadline, player_.time_of_next());
    // With interrupts off the foreground cannot be interrupted, and nothing
    // the person does reaches the PC before they are on again: the program
    // measures the pad's two axes one after the other, pausing in between,
    // and a puck lifted between them would give it half of each reading.
    const bool taking_input = machine.interrupts_enabled();
    // Input the puck holds back is handed over again a millisecond on (pad_puck.h).
    const machine::Ticks held_input_due =
        taking_input && input_.holding_input() ? now_ + machine::ticks_from_milliseconds(1) : machine::TICKS_NEVER;
    bool events_due = false;
    while (until > now_) {
        machine::Ticks shown_at = shown_time();
        refresh(machine, shown_at);
        next_refresh_check_ = shown_at + PictureRefresh::FRAME_INTERVAL;
        if (taking_input && web_page::has_event()) {
            now_ = std::clamp(shown_at, now_ + 1, until);
            events_due = true;
            break;
        }
        if (shown_at >= held_input_due) {
            now_ = std::min(shown_at, until);
            events_due = true;
            break;
        }
        write_recording_if_asked();
        if (shown_at >= until) {
            now_ = until;
            break;
        }
        machine::Ticks wake = std::min({until, next_refresh(shown_at, until), notes_.next_change(), held_input_due});
        // Rounded up, so the wait does not end just short of the deadline and come back for a sliver.
        machine::Ticks longest = machine::ticks_from_milliseconds(LONGEST_WAIT_MS);
        double ms = std::ceil(static_cast<double>(machine::microseconds_from_ticks(std::min(wake - shown_at, longest))) / 1000.0);
        yield(ms, taking_input);
    }
    if (ticks_only_count) session_->pc().bios().count_ticks_passed(now_);
    if (events_due) handle_page_events(machine);
}

// The picture, the note over it, and whether leaving the page may lose work,
// each told to the page when it changes.
void WebHost::refresh(machine::Machine& machine, machine::Ticks t) {
    refresh_.update(machine, *this, t, session_ && session_->at_prompt());
    notes_.place_shown(refresh_.place(), t);
    if (const std::string& note = notes_.at(t); note != note_shown_) {
        note_shown_ = note;
        std::string text;
        for (char c : note) text += machine::cp437_to_utf8(static_cast<std::uint8_t>(c));
        web_page::show_note(text);
    }
    if (work_.may_be_lost() != told_work_may_be_lost_) {
        told_work_may_be_lost_ = work_.may_be_lost();
        web_page::work_may_be_lost(told_work_may_be_lost_);
    }
    if (machine.game_port().times_fired() != told_pad_readings_) {
        told_pad_readings_ = machine.game_port().times_fired();
        web_page::pad_readings(told_pad_readings_);
    }
}

// A turn of the blink is shown at the machine's next event when that comes
// within a timer tick: the cursor blinks a little less evenly (by 55 ms at
// most), and an idle prompt wakes the page 18 times a second instead of 26.
machine::Ticks WebHost::next_refresh(machine::Ticks now, machine::Ticks deadline) const {
    machine::Ticks refresh = refresh_.next_update();
    if (refresh == next_blink_change(now) && deadline - now <= machine::TICKS_PER_TIMER_INTERRUPT) return std::max(refresh, deadline);
    return refresh;
}

void WebHost::yield(double milliseconds, bool until_an_event) {
    web_page::wait(milliseconds, until_an_event);
    last_yield_ms_ = web_page::now_milliseconds();
}

void WebHost::bell(machine::BellSource source) {
    web_page::ring_bell();
    if (session_) session_->bell_rang(source);
}

void WebHost::key_reached(machine::Machine&, machine::KeyNumber number, machine::KeyStage stage) {
    if (stage == machine::KeyStage::taken) key_wait_.keystroke_taken();
    keys_in_flight_.reached(number, stage);
    web_page::keys_in_flight(static_cast<int>(keys_in_flight_.count()));
}

void WebHost::file_done(machine::Machine& machine, const machine::FileDone& done) {
    work_.file_done(machine, done);
    if (done.kind == machine::FileDone::Kind::written) files_made_.insert(done.file.filename().string());
    if (done.kind == machine::FileDone::Kind::renamed) {
        files_made_.erase(done.file.filename().string());
        files_made_.insert(done.new_path.filename().string());
    }
    if (done.kind == machine::FileDone::Kind::printed) notes_.note("Printed " + done.file.filename().string(), shown_time());
}

void WebHost::key_wait_began(machine::Machine& machine) {
    refresh_.key_wait_began();
    if (auto place = key_wait_.found_none(place_of(machine, session_ && session_->at_prompt())))
        web_page::key_wait_began(*place);
}

// Only the area that changed goes to the page, which draws only that: a
// blinking cursor costs its cell, a column drawn down the picture a column.
void WebHost::show(const machine::Frame& frame) {
    web_page::FrameArea area = anything_shown_ ? area_that_changed(shown_, frame)
                                               : web_page::FrameArea{0, 0, machine::Frame::WIDTH, machine::Frame::HEIGHT};
    if (area.width == 0) return;
    rgba_.resize(static_cast<std::size_t>(area.width) * area.height * 4);
    std::uint8_t* out = rgba_.data();
    for (int y = area.y; y < area.y + area.height; ++y) {
        const machine::Rgb* in = &frame.pixels[static_cast<std::size_t>(y) * machine::Frame::WIDTH + area.x];
        for (int x = 0; x < area.width; ++x, ++in) {
            *out++ = in->r;
            *out++ = in->g;
            *out++ = in->b;
            *out++ = 0xFF;
        }
    }
    web_page::show_frame(rgba_.data(), area);
    const std::size_t first = static_cast<std::size_t>(area.y) * machine::Frame::WIDTH;
    const std::size_t end = first + static_cast<std::size_t>(area.height) * machine::Frame::WIDTH;
    std::copy(frame.pixels.begin() + first, frame.pixels.begin() + end, shown_.pixels.begin() + first);
    anything_shown_ = true;
}

void WebHost::show_place(const char* place) {
    key_wait_.place_shown(place);
    web_page::show_place(place);
}

void WebHost::handle_page_events(machine::Machine& machine) {
    for (web_page::PageEvent event = web_page::take_event(); event.kind != web_page::PageEvent::Kind::none;
         event = web_page::take_event()) {
        if (event.kind == web_page::PageEvent::Kind::file_changed) {
            note_changed_file(machine);
            continue;
        }
        machine::KeyNumber last_before = machine.keyboard().last_number();
        input_.handle(event, machine, session_);
        keys_in_flight_.sent(last_before, machine.keyboard().last_number(), now_);
    }
    input_.settle(keys_in_flight_.waiting(now_));
    web_page::keys_in_flight(static_cast<int>(keys_in_flight_.count()));
}

// The page wrote the file on drive A (or deleted it) while the PC waited:
// the PC sees it from now on, and so does a replay of the recording. A
// replay starts with none of the files drive A had before the run, so only
// a file the session made (put there, or written by DOS) is deleted in it:
// a delete of any other would stop the replay at its line.
void WebHost::note_changed_file(machine::Machine& machine) {
    const std::string name = web_page::take_changed_file();
    SessionRecorder* recorder = session_ ? session_->recorder() : nullptr;
    // Only a file of drive A's own folder, by a name DOS can give it.
    if (!recorder || !machine::dos_names::from_host_name(name)) return;
    std::ifstream in(drive_a_ / name, std::ios::binary);
    if (!in) {
        if (files_made_.erase(name) > 0) recorder->remove(machine.now(), name);
        return;
    }
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    recorder->upload(machine.now(), name, std::move(bytes));
    files_made_.insert(name);
}

// Written where the page asks, between two of the PC's services, at its
// time, once the PC has taken what the page sent before it asked.
void WebHost::write_recording_if_asked() {
    if (!session_ || !web_page::recording_asked()) return;
    std::string error;
    try {
        if (!record_file_ || !session_->recorder()) throw std::runtime_error("this run keeps no recording");
        session_->recorder()->write(*record_file_, now_);
    } catch (const std::exception& e) {
        error = e.what();
    }
    std::span<const std::uint8_t> frame_buffer = session_->machine().memory().frame_buffer();
    web_page::recording_written(error, frame_buffer.data(), frame_buffer.size());
}

}  // namespace frontend
