#include "frontend/web/web_host.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frontend/key_names.h"
#include "frontend/key_places.h"
#include "frontend/picture_geometry.h"
#include "frontend/session.h"
#include "frontend/web/web_page.h"
#include "machine/display/cga_renderer.h"
#include "state/edit_modes.h"

namespace frontend {

namespace {

// Nothing the machine waits for lies further off than this; the page's events end a wait sooner.
constexpr std::int64_t LONGEST_WAIT_MS = 60'000;

// A machine that is busy this long without waiting (a long fill, a page that
// has fallen behind real time) still lets the browser have a turn: the page
// would freeze otherwise.
constexpr double LONGEST_BUSY_MS = 100;

// The smallest rectangle of the frame outside which `after` is the same as
// `before`. Whole rows are compared as bytes: an unchanged row costs a memcmp.
web_page::FrameArea area_that_changed(const machine::Frame& before, const machine::Frame& after) {
    constexpr int W = machine::Frame::WIDTH, H = machine::Frame::HEIGHT;
    static_assert(sizeof(machine::Rgb) == 3, "a frame's row is its pixels' bytes");
    auto row_same = [&](int y) {
        const std::size_t at = static_cast<std::size_t>(y) * W;
        return std::memcmp(&before.pixels[at], &after.pixels[at], W * sizeof(machine::Rgb)) == 0;
    };
    int top = 0, bottom = H;
    while (top < H && row_same(top)) ++top;
    if (top == H) return {};
    while (row_same(bottom - 1)) --bottom;
    int left = W, right = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < left; ++x)
            if (before.at(x, y) != after.at(x, y)) left = x;
        for (int x = W - 1; x >= right; --x)
            if (before.at(x, y) != after.at(x, y)) right = x + 1;
    }
    return {left, top, right - left, bottom - top};
}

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
    machine::Ticks wake = std::min({deadline, player_.time_of_next(), next_refresh(t, deadline)});
    if (wake > t) {
        // Rounded up, so the wait does not end just short of the deadline and come back for a sliver.
        machine::Ticks longest = machine::ticks_from_milliseconds(LONGEST_WAIT_MS);
        double ms = std::ceil(static_cast<double>(machine::microseconds_from_ticks(std::min(wake - t, longest))) / 1000.0);
        yield(ms);
    }
    handle_page_events(machine);
    next_event_check_ = now() + EVENT_CHECK_INTERVAL;
}

// A turn of the blink is shown at the machine's next event when that comes
// within a timer tick: the cursor blinks a little less evenly (by 55 ms at
// most), and an idle prompt wakes the page 18 times a second instead of 26.
machine::Ticks WebHost::next_refresh(machine::Ticks now, machine::Ticks deadline) const {
    machine::Ticks refresh = refresh_.next_update();
    if (refresh == next_blink_change(now) && deadline - now <= machine::TICKS_PER_TIMER_INTERRUPT) return std::max(refresh, deadline);
    return refresh;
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

// Only the area that changed goes to the page, which draws only that: a
// blinking cursor costs its cell, a column drawn down the picture a column.
void WebHost::show(const machine::Frame& frame) {
    web_page::FrameArea area = anything_shown_ ? area_that_changed(shown_, frame)
                                               : web_page::FrameArea{0, 0, machine::Frame::WIDTH, machine::Frame::HEIGHT};
    if (area.width == 0) return;
    rgba_.resize(static_cast<std::size_t>(area.width) * area.height * 4);
    std::uint8_t* out = rgba_.data();
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x) {
            machine::Rgb p = frame.at(x, y);
            *out++ = p.r;
            *out++ = p.g;
            *out++ = p.b;
            *out++ = 0xFF;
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
    using Kind = web_page::PageEvent::Kind;
    for (web_page::PageEvent event = web_page::take_event(); event.kind != Kind::none; event = web_page::take_event()) {
        switch (event.kind) {
        case Kind::key_down:
        case Kind::key_up:
            if (event.kind == Kind::key_down) put_puck(machine, std::nullopt);
            send_keys(machine, [&] { deliver_key(machine, static_cast<std::uint8_t>(event.a), event.kind == Kind::key_down); });
            break;
        case Kind::character:
            put_puck(machine, std::nullopt);
            send_keys(machine, [&] { type_character(machine, static_cast<char>(event.a)); });
            break;
        case Kind::focus_lost: release_held_keys(machine); break;
        case Kind::pointer: put_puck(machine, point_of(event)); break;
        case Kind::pointer_off: put_puck(machine, std::nullopt); break;
        case Kind::button_down:
        case Kind::button_up: press_button(machine, event.kind == Kind::button_down); break;
        case Kind::touch_down: finger_down(machine, point_of(event)); break;
        case Kind::touch_up: finger_up(machine, event.a != 0); break;
        case Kind::none: break;
        }
    }
}

std::optional<FramePoint> WebHost::point_of(const web_page::PageEvent& event) {
    return frame_point_at(PictureRect{0, 0, event.c, event.d}, event.a, event.b);
}

void WebHost::send_keys(machine::Machine& machine, const std::function<void()>& send) {
    machine::KeyNumber last_before = machine.keyboard().last_number();
    send();
    keys_in_flight_.sent(last_before, machine.keyboard().last_number());
    web_page::keys_in_flight(static_cast<int>(keys_in_flight_.count()));
}

// As a script's `type` types it: the US key and Shift that make the
// character, pressed and released at once.
void WebHost::type_character(machine::Machine& machine, char character) {
    std::optional<TypedKey> key = key_for_character(character);
    if (!key) return;
    if (key->shifted) deliver_key(machine, scan::LEFT_SHIFT, true);
    deliver_key(machine, key->scan_code, true);
    deliver_key(machine, key->scan_code, false);
    if (key->shifted) deliver_key(machine, scan::LEFT_SHIFT, false);
}

void WebHost::put_puck(machine::Machine& machine, std::optional<FramePoint> at) {
    if (device_ == PointingDevice::pad) set_pad(machine.game_port(), pad_counts_at(at));
}

void WebHost::press_button(machine::Machine& machine, bool pressed) {
    if (device_ == PointingDevice::pad) machine.game_port().set_button(PEN_BUTTON, pressed);
}

// A finger puts the puck where it touches. In Dot mode it draws while it
// stays down (the button held); elsewhere it only moves the cursor, and a
// tap is a click.
void WebHost::finger_down(machine::Machine& machine, std::optional<FramePoint> at) {
    put_puck(machine, at);
    finger_holds_button_ = session_ && session_->edit_screen_mode() == chroma::MODE_DOT;
    if (finger_holds_button_) press_button(machine, true);
}

void WebHost::finger_up(machine::Machine& machine, bool tap) {
    if (finger_holds_button_ || tap) {
        if (!finger_holds_button_) press_button(machine, true);
        press_button(machine, false);
    }
    finger_holds_button_ = false;
}

}  // namespace frontend
