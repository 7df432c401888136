#pragma once
// The mouse as the absolute pad's puck. The program's poll reads the pad
// while it gives a reading and the keyboard only while it gives none, so a
// puck left lying on the pad would keep every key waiting. The puck is
// therefore lifted off the pad (no reading) when a key goes down, when the
// pointer leaves the picture and when the window loses the keyboard, and put
// back on the pad, at the point under the pointer, when the mouse moves or a
// button is pressed over the picture. The button is the pad's button wherever
// it is pressed. The window and the web page share it.

#include <optional>

#include "frontend/picture_geometry.h"
#include "machine/game_port.h"

namespace frontend {

class PadPuck {
public:
    // Plugs the pad in with its puck lifted.
    explicit PadPuck(machine::GamePort& port);

    // The pointer is now over this point of the frame, or off the picture.
    void pointer_moved(std::optional<FramePoint> at);
    // The mouse's button went down or up with the pointer there.
    void button(bool pressed, std::optional<FramePoint> at);
    // A key went down, the pointer left the window, the window lost the keyboard.
    // A puck already lifted leaves the pad's counts alone.
    void lift();

    bool lifted() const { return lifted_; }

private:
    void put_down(FramePoint at);

    machine::GamePort& port_;
    bool lifted_ = true;
};

}  // namespace frontend
