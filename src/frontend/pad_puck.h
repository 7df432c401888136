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
// The mouse's events reach the pad in the order they came, but no faster
// than the program reads the pad, which takes a point where its cursor
// already stands and reads the axes and the button together:
// - a press waits until a reading has seen the puck where it was pressed (a
//   click with no motion before it, a touch, a tablet's pen would otherwise
//   take the point where the cursor stood before);
// - a move that follows a press waits until a reading has seen the press,
//   even if it was let go (the port's latch keeps a click until it is read);
// - a key lifts the puck until the program has taken the keys sent (a mouse
//   moved straight after a mode letter would otherwise put the puck back
//   before the program read the letter, and the letter would wait for as
//   long as the mouse lies on the picture).
// What waits is handed to the port by `settle`, which the host calls each
// time it hands input over, a step of the button at a time, so that a press
// and its release are input of moments of their own.

#include <cstdint>
#include <deque>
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
    // A key went down: the puck is lifted until the program has taken the keys.
    void key_went_down();
    // The pointer left the window, the window lost the keyboard.
    // A puck already lifted leaves the pad's counts alone.
    void lift();
    // Hands over what may go now (`keys_waiting`: keys the program has not taken yet).
    void settle(bool keys_waiting);

    bool lifted() const { return lifted_; }
    // Input waits for a later hand-over: the host should hand input over again soon.
    bool holding_input() const { return !waiting_.empty(); }

private:
    struct Step {
        enum class Kind { move, press, release } kind;
        std::optional<FramePoint> at;  // a move's point; none: off the picture
    };
    // A reading fires the one-shots twice, for x and then for y; the input is
    // handed over between readings, so two firings since a change are a
    // whole reading after it.
    static constexpr std::uint64_t FIRINGS_A_READING = 2;

    void add(Step step);
    bool may_go(const Step& step) const;
    void apply(const Step& step);
    void move_to(std::optional<FramePoint> at);
    void put_down(FramePoint at);
    void take_off();
    bool read_since(std::uint64_t fired) const { return port_.times_fired() >= fired + FIRINGS_A_READING; }

    machine::GamePort& port_;
    bool lifted_ = true;
    bool kept_off_by_keys_ = false;
    std::deque<Step> waiting_;
    std::uint64_t fired_when_moved_ = 0;  // the port's firings when the puck last changed place
    std::optional<std::uint64_t> fired_when_pressed_;  // when the last press was handed over
};

}  // namespace frontend
