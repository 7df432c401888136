#pragma once
// When a new frame is shown: when what the adapter puts out has
// changed (the frame buffer, its registers, and in text mode its blink
// counters), and no more often than a monitor's 60 frames a second. A change
// that comes sooner is shown when the frame time has come. The window and the
// web page share it: each is a PictureOutput.

#include <array>
#include <cstdint>

#include "machine/display/cga_renderer.h"
#include "machine/machine.h"

namespace frontend {

// Where the frames go.
class PictureOutput {
public:
    virtual ~PictureOutput() = default;
    virtual void show(const machine::Frame& frame) = 0;
    // The place the person is at ("prompt", "menu", "edit screen"), for a
    // title; "" during the banner, which names no place.
    virtual void show_place(const char* place) = 0;
};

class PictureRefresh {
public:
    // Shows the adapter's picture at time `now` if it changed and a frame is due;
    // names the place (place_of) in the title, or none during the banner:
    // until the prompt has the machine or the program first asks for a key.
    // Returns whether it showed a new frame.
    bool update(const machine::Machine& machine, PictureOutput& output, machine::Ticks now, bool at_prompt = false);
    // The program asked for a key: the banner is over.
    void key_wait_began() { banner_over_ = true; }
    // The place `update` last named.
    const char* place() const { return place_; }

    // When `update` should run again to keep the window current, without any
    // further change: a change held back, or the next blink in text mode.
    machine::Ticks next_update() const { return next_update_; }

    static constexpr machine::Ticks FRAME_INTERVAL = machine::TIMER_HZ / 60;

private:
    // Everything the renderer reads, so that an unchanged picture costs one comparison.
    struct AdapterState {
        std::array<std::uint8_t, machine::FRAME_BUFFER_BYTES> frame_buffer{};
        std::array<std::uint8_t, 18> crtc{};
        std::uint8_t mode = 0, colour = 0;
        machine::BlinkPhase blink;
        bool blinking_shows = false;
        bool operator==(const AdapterState& other) const;
    };

    void read_adapter(const machine::Machine& machine, machine::Ticks now, AdapterState& state) const;

    AdapterState shown_;
    AdapterState current_;
    bool anything_shown_ = false;
    bool banner_over_ = false;
    const char* place_ = "";
    machine::Frame frame_;  // as last shown
    // The frame shown before that one, and what it was rendered from: a
    // blinking cursor on a still page alternates between the two, which are
    // then shown again without rendering. The next render goes into it.
    machine::Frame before_;
    AdapterState before_state_;
    bool before_valid_ = false;
    machine::Ticks last_frame_at_ = 0;
    machine::Ticks next_update_ = machine::TICKS_NEVER;
};

// The place the person is at: the prompt while the virtual DOS's command
// prompt (or a program run from it) has the machine, otherwise the editor's,
// where the text mode is the menu.
const char* place_of(const machine::Machine& machine, bool at_prompt);

// The first moment after `now` at which the adapter's blink counters turn
// (the cursor every 8 frames, blinking characters every 16).
machine::Ticks next_blink_change(machine::Ticks now);

}  // namespace frontend
