/*
 * Decides on each call whether the output needs a new frame, and renders only when the adapter's
 * state differs from both remembered ones. update reads that state into current_ and compares it
 * with shown_, then with the frame interval, then with before_state_, before it renders. The two
 * frames and their states trade places by swapping, so each frame must stay paired with the state
 * it was rendered from. Every path sets next_update_, the time by which the host should call
 * again.
 */
#include "frontend/picture_refresh.h"

#include <algorithm>
#include <cstring>

namespace frontend {

namespace {

constexpr std::int64_t ADAPTER_FRAMES_PER_SECOND = 60;
constexpr std::int64_t FRAMES_PER_BLINK_CHANGE = 8;

bool text_mode(std::uint8_t mode) { return !(mode & machine::cga_mode::GRAPHICS); }

}  // namespace

bool PictureRefresh::update(const machine::Machine& machine, PictureOutput& output, machine::Ticks now, bool at_prompt) {
    read_adapter(machine, now, current_);
    // Once set this is never cleared, so the place keeps being named after the prompt gives up the
    // machine.
    if (at_prompt) banner_over_ = true;
    place_ = banner_over_ ? place_of(machine, at_prompt) : "";
    output.show_place(place_);
    machine::Ticks blink = current_.blinking_shows ? next_blink_change(now) : machine::TICKS_NEVER;

    // The first call has no frame to compare with, so anything_shown_ lets it past all three early
    // returns.
    if (anything_shown_ && current_ == shown_) {
        next_update_ = blink;
        return false;
    }
    if (anything_shown_ && now < last_frame_at_ + FRAME_INTERVAL) {
        // The change is not stored: the next call reads the adapter afresh, so changes within one
        // interval merge into the latest.
        next_update_ = std::min(blink, last_frame_at_ + FRAME_INTERVAL);
        return false;
    }
    if (anything_shown_ && before_valid_ && current_ == before_state_) {
        output.show(before_);
        std::swap(frame_, before_);
        std::swap(shown_, before_state_);
        last_frame_at_ = now;
        next_update_ = blink;
        return true;
    }
    // Rendering overwrites the older frame, so before_state_ no longer describes before_ until the
    // swap below.
    machine::render_frame(machine.memory(), machine.cga(), current_.blink, before_);
    // A turn of the blink counters changes nothing when nothing blinks and the cursor is off.
    static_assert(sizeof(machine::Rgb) == 3, "a frame is its pixels' bytes");
    bool changed = !anything_shown_ ||
                   std::memcmp(before_.pixels.data(), frame_.pixels.data(), frame_.pixels.size() * sizeof(machine::Rgb)) != 0;
    // After the first frame before_ holds a picture that was never shown, and after an identical
    // render it holds a copy of frame_; neither may be brought back as the earlier frame.
    before_valid_ = changed && anything_shown_;
    if (changed) {
        output.show(before_);
        std::swap(frame_, before_);
        before_state_ = shown_;
        last_frame_at_ = now;
    }
    // The new state is kept even if the pixels came out the same, so the next call stops at the
    // first comparison.
    shown_ = current_;
    anything_shown_ = true;
    next_update_ = blink;
    return changed;
}

void PictureRefresh::read_adapter(const machine::Machine& machine, machine::Ticks now, AdapterState& state) const {
    auto frame_buffer = machine.memory().frame_buffer();
    std::copy(frame_buffer.begin(), frame_buffer.end(), state.frame_buffer.begin());
    for (std::uint8_t r = 0; r < state.crtc.size(); ++r) state.crtc[r] = machine.cga().crtc(r);
    state.mode = machine.cga().mode();
    state.colour = machine.cga().colour();
    // Where nothing blinks, the blink counters' turns change nothing to show.
    state.blinking_shows = machine::blinking_shows(machine.memory(), machine.cga());
    state.blink = state.blinking_shows ? machine::blink_phase_at(machine::microseconds_from_ticks(now)) : machine::BlinkPhase{};
    // Without a blinking character only the cursor's phase shows: a still
    // page with a cursor then has two frames, not four.
    if (state.blinking_shows && !machine::characters_blink(machine.memory(), machine.cga())) state.blink.characters_visible = true;
}

// The frame buffer, the largest part, is compared last, so a changed register settles the answer
// early.
bool PictureRefresh::AdapterState::operator==(const AdapterState& other) const {
    return mode == other.mode && colour == other.colour && crtc == other.crtc &&
           blink.characters_visible == other.blink.characters_visible &&
           blink.cursor_visible == other.blink.cursor_visible && frame_buffer == other.frame_buffer;
}

const char* place_of(const machine::Machine& machine, bool at_prompt) {
    if (at_prompt) return "prompt";
    return text_mode(machine.cga().mode()) ? "menu" : "edit screen";
}

machine::Ticks next_blink_change(machine::Ticks now) {
    std::int64_t frame = std::max<std::int64_t>(0, machine::microseconds_from_ticks(now)) * ADAPTER_FRAMES_PER_SECOND / 1'000'000;
    std::int64_t next_frame = (frame / FRAMES_PER_BLINK_CHANGE + 1) * FRAMES_PER_BLINK_CHANGE;
    // Both divisions round up so that the moment never falls before the turn. From 0 the next turn
    // is frame 8, at 133333.3 microseconds: 133333 would still count as frame 7, 133334 counts as
    // 8.
    std::int64_t microseconds = (next_frame * 1'000'000 + ADAPTER_FRAMES_PER_SECOND - 1) / ADAPTER_FRAMES_PER_SECOND;
    return (microseconds * machine::TIMER_HZ + 999'999) / 1'000'000;
}

}  // namespace frontend
