#include "frontend/web/web_host.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iostream>

#include "frontend/key_places.h"
#include "frontend/picture_geometry.h"
#include "frontend/session.h"
#include "frontend/web/web_page.h"
#include "machine/display/cga_renderer.h"
#include "machine/display/snapshots.h"

namespace frontend {

namespace {

// Nothing the machine waits for lies further off than this; the page's events end a wait sooner.
constexpr std::int64_t LONGEST_WAIT_MS = 60'000;

// A machine that is busy this long without waiting (a long fill, a page that
// has fallen behind real time) still lets the browser have a turn: the page
// would freeze otherwise.
constexpr double LONGEST_BUSY_MS = 100;

}  // namespace

WebHost::WebHost(Script script, PointingDevice device)
    : start_ms_(web_page::now_milliseconds()), last_yield_ms_(start_ms_), player_(std::move(script)), device_(device) {
    web_page::learn_key_places();
}

void WebHost::attach(Session& session) {
    session_ = &session;
    if (device_ == PointingDevice::pad) set_pad(session.machine().game_port(), pad_counts_at(std::nullopt));
}

machine::Ticks WebHost::now() const {
    double elapsed_ms = web_page::now_milliseconds() - start_ms_;
    return machine::ticks_from_microseconds(static_cast<std::int64_t>(elapsed_ms * 1000.0));
}

// Called at every service point of the foreground, so the costly parts only
// run every few milliseconds.
void WebHost::poll(machine::Machine& machine) {
    if (web_page::now_milliseconds() - last_yield_ms_ > LONGEST_BUSY_MS) yield(0);
    machine::Ticks t = now();
    if (t >= next_event_check_) {
        next_event_check_ = t + EVENT_CHECK_INTERVAL;
        handle_page_events(machine);
    }
    if (session_) player_.deliver_due_input(*session_, t);
    if (t >= next_refresh_check_) {
        next_refresh_check_ = t + PictureRefresh::FRAME_INTERVAL;
        refresh_.update(machine, *this, t, session_ && session_->at_prompt());
    }
}

void WebHost::idle(machine::Machine& machine, machine::Ticks deadline, const machine::Wait&) {
    machine::Ticks t = now();
    // Snapshots are taken here, where the machine has settled, as in a headless run.
    if (session_ && player_.take_due_snapshot(*session_, t)) return;
    if (player_.has_due_event(t)) return;  // input: the machine's next poll takes it

    refresh_.update(machine, *this, t, session_ && session_->at_prompt());
    next_refresh_check_ = t + PictureRefresh::FRAME_INTERVAL;
    machine::Ticks wake = std::min({deadline, player_.time_of_next(), refresh_.next_update()});
    if (wake > t) {
        // Rounded up, so the wait does not end just short of the deadline and come back for a sliver.
        machine::Ticks longest = machine::ticks_from_milliseconds(LONGEST_WAIT_MS);
        double ms = std::ceil(static_cast<double>(machine::microseconds_from_ticks(std::min(wake - t, longest))) / 1000.0);
        yield(ms);
    }
    handle_page_events(machine);
    next_event_check_ = now() + EVENT_CHECK_INTERVAL;
}

void WebHost::yield(double milliseconds) {
    web_page::wait(milliseconds);
    last_yield_ms_ = web_page::now_milliseconds();
}

void WebHost::bell(machine::BellSource) { web_page::ring_bell(); }

void WebHost::key_reached(machine::Machine&, machine::KeyNumber number, machine::KeyStage stage) {
    if (stage == machine::KeyStage::taken) key_wait_.keystroke_taken();
    keys_in_flight_.reached(number, stage);
    web_page::keys_in_flight(static_cast<int>(keys_in_flight_.count()));
}

void WebHost::key_wait_began(machine::Machine& machine) {
    refresh_.key_wait_began();
    if (auto place = key_wait_.found_none(place_of(machine, session_ && session_->at_prompt())))
        web_page::key_wait_began(*place);
}

void WebHost::show(const machine::Frame& frame) {
    rgba_.resize(frame.pixels.size() * 4);
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
        rgba_[4 * i] = frame.pixels[i].r;
        rgba_[4 * i + 1] = frame.pixels[i].g;
        rgba_[4 * i + 2] = frame.pixels[i].b;
        rgba_[4 * i + 3] = 0xFF;
    }
    web_page::show_frame(rgba_.data(), machine::Frame::WIDTH, machine::Frame::HEIGHT);
}

void WebHost::show_place(const char* place) { web_page::show_place(place); }

void WebHost::handle_page_events(machine::Machine& machine) {
    using Kind = web_page::PageEvent::Kind;
    for (web_page::PageEvent event = web_page::take_event(); event.kind != Kind::none; event = web_page::take_event()) {
        switch (event.kind) {
        case Kind::key_down:
        case Kind::key_up: {
            machine::KeyNumber last_before = machine.keyboard().last_number();
            deliver_key(machine, static_cast<std::uint8_t>(event.a), event.kind == Kind::key_down);
            keys_in_flight_.sent(last_before, machine.keyboard().last_number());
            web_page::keys_in_flight(static_cast<int>(keys_in_flight_.count()));
            break;
        }
        case Kind::focus_lost: release_held_keys(machine); break;
        case Kind::pointer:
            if (device_ == PointingDevice::pad)
                set_pad(machine.game_port(), pad_counts_at(frame_point_at(PictureRect{0, 0, event.c, event.d}, event.a, event.b)));
            break;
        case Kind::pointer_off:
            if (device_ == PointingDevice::pad) set_pad(machine.game_port(), pad_counts_at(std::nullopt));
            break;
        case Kind::button_down:
        case Kind::button_up:
            if (device_ == PointingDevice::pad) machine.game_port().set_button(PEN_BUTTON, event.kind == Kind::button_down);
            break;
        case Kind::screenshot: write_screenshot(machine); break;
        case Kind::none: break;
        }
    }
}

// The same PNG as --screenshot writes: the adapter's 640 x 200 frame.
void WebHost::write_screenshot(machine::Machine& machine) {
    try {
        machine::write_png(machine::render_frame(machine.memory(), machine.cga()), SCREENSHOT_PATH);
        web_page::offer_download(SCREENSHOT_PATH, "CHROMA.PNG");
    } catch (const std::exception& e) {
        std::cerr << "chromatoscribe: no screenshot: " << e.what() << '\n';
    }
}

}  // namespace frontend
