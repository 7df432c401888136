#include "frontend/pad_puck.h"

namespace frontend {

PadPuck::PadPuck(machine::GamePort& port) : port_(port) {
    set_pad(port_, pad_counts_at(std::nullopt));
}

void PadPuck::pointer_moved(std::optional<FramePoint> at) {
    if (at)
        put_down(*at);
    else
        lift();
}

void PadPuck::button(bool pressed, std::optional<FramePoint> at) {
    if (pressed && at) put_down(*at);
    if (pressed && !lifted_ && !read_where_it_lies()) {
        press_held_ = true;
        return;
    }
    if (!pressed && (press_held_ || release_held_)) {
        release_held_ = true;
        return;
    }
    port_.set_button(PEN_BUTTON, pressed);
}

void PadPuck::settle() {
    if (press_held_) {
        if (read_where_it_lies()) hand_held_press_over();
        return;
    }
    // The release comes at the hand-over after its press, so that each is input of its own moment.
    if (release_held_) {
        port_.set_button(PEN_BUTTON, false);
        release_held_ = false;
    }
}

void PadPuck::lift() {
    // A press held for the reading goes now: with the puck lifted no reading will place it.
    if (press_held_) hand_held_press_over();
    // A puck that is off the pad leaves the port alone: a macro's own pad events may stand there.
    if (lifted_) return;
    set_pad(port_, pad_counts_at(std::nullopt));
    lifted_ = true;
}

void PadPuck::put_down(FramePoint at) {
    const PadCounts counts = pad_counts_at(at);
    if (lifted_ || port_.axis(STICK_X_AXIS) != counts.x || port_.axis(STICK_Y_AXIS) != counts.y)
        fired_when_moved_ = port_.times_fired();
    set_pad(port_, counts);
    lifted_ = false;
}

// A reading fires the one-shots twice, for x and then for y; the input is
// handed over between readings, so two firings since the move are a whole
// reading of the new place.
bool PadPuck::read_where_it_lies() const { return port_.times_fired() >= fired_when_moved_ + 2; }

void PadPuck::hand_held_press_over() {
    port_.set_button(PEN_BUTTON, true);
    press_held_ = false;
}

}  // namespace frontend
