#pragma once
// The game adapter at port 0x201. A write fires the four one-shots; each axis
// bit (0 to 3) then reads 1 for as many reads as that axis's count and 0 after.
// An axis with nothing connected never times out. Bits 4 to 7 are the buttons,
// 0 while pressed.

#include <array>
#include <cstdint>
#include <optional>

namespace machine {

class GamePort {
public:
    static constexpr int AXES = 4;

    // Counts of axes 0 (stick A x) and 1 (stick A y); nullopt: nothing connected.
    // An axis connected while its one-shot runs times out after its count from then.
    void set_axis(int axis, std::optional<std::uint16_t> count);
    std::optional<std::uint16_t> axis(int axis) const { return counts_[axis]; }
    void set_button(int button, bool pressed);

    void write();
    std::uint8_t read();
    // The reads a polling loop makes until every bit of `mask` reads 0, at most
    // `limit`, with the port left as after those reads; nullopt when the bits
    // had not fallen by then. The buttons cannot change meanwhile.
    std::optional<std::uint32_t> reads_until_clear(std::uint8_t mask, std::uint32_t limit);

private:
    void advance(std::uint32_t reads);

    std::array<std::optional<std::uint16_t>, AXES> counts_{};
    std::array<std::uint32_t, AXES> remaining_{};
    std::array<bool, AXES> running_{};
    std::uint8_t buttons_released_ = 0xF0;
};

}  // namespace machine
