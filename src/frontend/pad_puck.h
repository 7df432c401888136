#pragma once
// The mouse as the absolute pad's puck. The program's poll reads the pad
// while it gives a reading and the keyboard only while it gives none, so a
// puck left lying on the pad would keep every key waiting. The puck is
// therefore lifted off the pad (no reading) when a key goes down, when the
// pointer leaves the picture and when the window loses the keyboard, and put
// back on the pad, at the point under the pointer, when the mouse moves or a
// button is pressed over the picture. The button is the pad's button wherever
// it is pressed. The window and the web page share it.
//
// The program reads the pad's axes and its button together and takes a point
// where its cursor already stands, so a press that came with the move that
// put the puck at a new place (a click with no motion before it, a touch, a
// tablet's pen) would take the point where the cursor was before. Such a
// press is held back until a reading of the pad has seen the puck where it
// lies, and handed to the port by `settle`, which the host calls each time
// it hands input over; a release meanwhile follows it at once, and the
// port's latch makes the pair one click.

#include <cstdint>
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
    // Hands a held press to the port once the pad has been read where the puck lies.
    void settle();

    bool lifted() const { return lifted_; }
    // A press waits for a reading: the host should hand input over again soon.
    bool holding_press() const { return press_held_ || release_held_; }

private:
    void put_down(FramePoint at);
    bool read_where_it_lies() const;
    void hand_held_press_over();

    machine::GamePort& port_;
    bool lifted_ = true;
    std::uint64_t fired_when_moved_ = 0;  // the port's firings when the puck last changed place
    bool press_held_ = false;
    bool release_held_ = false;
};

}  // namespace frontend
