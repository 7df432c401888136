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
    port_.set_button(PEN_BUTTON, pressed);
}

void PadPuck::lift() {
    // A puck that is off the pad leaves the port alone: a macro's own pad events may stand there.
    if (lifted_) return;
    set_pad(port_, pad_counts_at(std::nullopt));
    lifted_ = true;
}

void PadPuck::put_down(FramePoint at) {
    set_pad(port_, pad_counts_at(at));
    lifted_ = false;
}

}  // namespace frontend
