#pragma once
// The game adapter at port 0x201. A write fires the four one-shots; each axis
// bit (0 to 3) then reads 1 for as many reads as that axis's count and 0 after.
// An axis with nothing connected never times out. Bits 4 to 7 are the buttons,
// 0 while pressed.
//
// A button latches its press: pressed and let go before any read of the port
// has reported it, it reads pressed until one read has, so that a program
// that looks at its buttons only now and then sees the shortest click, once.
// A click that no read takes within UNSEEN_CLICK_KEPT of its release is
// forgotten: it was made while nothing was reading the buttons.

#include <array>
#include <cstdint>
#include <optional>

#include "machine/types.h"

namespace machine {

inline constexpr Ticks UNSEEN_CLICK_KEPT = ticks_from_milliseconds(500);

class GamePort {
public:
    static constexpr int AXES = 4;
    static constexpr int BUTTONS = 4;

    // Counts of axes 0 (stick A x) and 1 (stick A y); nullopt: nothing connected.
    // An axis connected while its one-shot runs times out after its count from then.
    void set_axis(int axis, std::optional<std::uint16_t> count);
    std::optional<std::uint16_t> axis(int axis) const { return counts_[axis]; }
    void set_button(int button, bool pressed);
    bool button_held(int button) const { return (held_ & button_bit(button)) != 0; }
    // Time passing: a click let go longer than UNSEEN_CLICK_KEPT ago and not
    // yet read is forgotten.
    void advance(Ticks now);

    void write();
    std::uint8_t read();
    // How often a write has fired the one-shots: each reading of the axes begins so.
    std::uint64_t times_fired() const { return times_fired_; }
    // The reads a polling loop makes until every bit of `mask` reads 0, at most
    // `limit`, with the port left as after those reads; nullopt when the bits
    // had not fallen by then. The buttons cannot change meanwhile; a latched
    // click in `mask` reads pressed at the loop's first read only.
    std::optional<std::uint32_t> reads_until_clear(std::uint8_t mask, std::uint32_t limit);

private:
    static constexpr std::uint8_t BUTTON_BITS = 0xF0;

    static std::uint8_t button_bit(int button) { return static_cast<std::uint8_t>(0x10 << button); }
    std::uint8_t pressed() const { return static_cast<std::uint8_t>(held_ | latched_); }
    void advance_reads(std::uint32_t reads);

    std::array<std::optional<std::uint16_t>, AXES> counts_{};
    std::array<std::uint32_t, AXES> remaining_{};
    std::array<bool, AXES> running_{};
    std::uint8_t held_ = 0;               // button bits held down now
    std::uint8_t latched_ = 0;            // button bits pressed since a read last reported them
    std::uint8_t let_go_unstamped_ = 0;   // latched bits let go since the last advance
    std::array<Ticks, BUTTONS> forget_at_{};
    std::uint64_t times_fired_ = 0;
};

}  // namespace machine
