#include "frontend/pad_puck.h"

namespace frontend {

PadPuck::PadPuck(machine::GamePort& port) : port_(port) {
    set_pad(port_, pad_counts_at(std::nullopt));
}

void PadPuck::pointer_moved(std::optional<FramePoint> at) { add({Step::Kind::move, at}); }

// A press over the picture puts the puck there first; off the picture the
// button works as it is, the puck staying where it is.
void PadPuck::button(bool pressed, std::optional<FramePoint> at) {
    if (!pressed) {
        add({Step::Kind::release, std::nullopt});
        return;
    }
    if (at) add({Step::Kind::move, at});
    add({Step::Kind::press, std::nullopt});
}

void PadPuck::key_went_down() {
    lift();
    kept_off_by_keys_ = true;
}

// Off the pad at once: the moves that waited are dropped, and the next move
// waits for no reading of a press; the button's steps still go in their turn.
void PadPuck::lift() {
    std::erase_if(waiting_, [](const Step& step) { return step.kind == Step::Kind::move; });
    fired_when_pressed_.reset();
    take_off();
}

void PadPuck::settle(bool keys_waiting) {
    if (kept_off_by_keys_) {
        if (keys_waiting) return;
        kept_off_by_keys_ = false;
    }
    // The moves up to the button's next step, and that step, so that a press
    // and its release are never given at one hand-over.
    while (!waiting_.empty() && may_go(waiting_.front())) {
        const Step step = waiting_.front();
        waiting_.pop_front();
        apply(step);
        if (step.kind != Step::Kind::move) break;
    }
}

// A step goes at once when nothing waits before it and it may go; moves in a
// row are one move, to the last of them.
void PadPuck::add(Step step) {
    if (waiting_.empty() && !kept_off_by_keys_ && may_go(step)) {
        apply(step);
        return;
    }
    if (step.kind == Step::Kind::move && !waiting_.empty() && waiting_.back().kind == Step::Kind::move)
        waiting_.back() = step;
    else
        waiting_.push_back(step);
}

bool PadPuck::may_go(const Step& step) const {
    switch (step.kind) {
    case Step::Kind::move: return !fired_when_pressed_ || read_since(*fired_when_pressed_);
    case Step::Kind::press: return lifted_ || read_since(fired_when_moved_);
    case Step::Kind::release: return true;
    }
    return true;
}

void PadPuck::apply(const Step& step) {
    switch (step.kind) {
    case Step::Kind::move: move_to(step.at); break;
    case Step::Kind::press:
        port_.set_button(PEN_BUTTON, true);
        fired_when_pressed_ = port_.times_fired();
        break;
    case Step::Kind::release:
        port_.set_button(PEN_BUTTON, false);
        break;
    }
}

void PadPuck::move_to(std::optional<FramePoint> at) {
    if (at)
        put_down(*at);
    else
        take_off();
}

void PadPuck::put_down(FramePoint at) {
    const PadCounts counts = pad_counts_at(at);
    if (lifted_ || port_.axis(STICK_X_AXIS) != counts.x || port_.axis(STICK_Y_AXIS) != counts.y)
        fired_when_moved_ = port_.times_fired();
    set_pad(port_, counts);
    lifted_ = false;
}

// A puck that is off the pad leaves the port alone: a macro's own pad events may stand there.
void PadPuck::take_off() {
    if (lifted_) return;
    set_pad(port_, pad_counts_at(std::nullopt));
    lifted_ = true;
}

}  // namespace frontend
