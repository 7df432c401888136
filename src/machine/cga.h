#pragma once
// The colour adapter's registers: the 6845 CRT controller behind ports
// 0x3D4/0x3D5, the mode control register 0x3D8, the colour select register
// 0x3D9 and the status register 0x3DA. The frame buffer itself is ordinary
// memory at segment 0xB800.

#include <array>
#include <cstdint>

namespace machine {

namespace cga_mode {  // bits of the mode control register, port 0x3D8
inline constexpr std::uint8_t TEXT_80_COLUMNS = 0x01;
inline constexpr std::uint8_t GRAPHICS = 0x02;
inline constexpr std::uint8_t BLACK_AND_WHITE = 0x04;
inline constexpr std::uint8_t VIDEO_ON = 0x08;
inline constexpr std::uint8_t GRAPHICS_640 = 0x10;
inline constexpr std::uint8_t BLINK = 0x20;
}  // namespace cga_mode

namespace crtc {  // the 6845 registers the BIOS and programs use
inline constexpr std::uint8_t START_ADDRESS_HIGH = 0x0C;
inline constexpr std::uint8_t START_ADDRESS_LOW = 0x0D;
inline constexpr std::uint8_t CURSOR_START = 0x0A;
inline constexpr std::uint8_t CURSOR_END = 0x0B;
inline constexpr std::uint8_t CURSOR_HIGH = 0x0E;
inline constexpr std::uint8_t CURSOR_LOW = 0x0F;
}  // namespace crtc

class Cga {
public:
    void write_index(std::uint8_t v) { index_ = v & 0x1F; }
    std::uint8_t read_index() const { return index_; }
    void write_data(std::uint8_t v) {
        if (index_ < registers_.size()) registers_[index_] = v;
    }
    std::uint8_t read_data() const;
    std::uint8_t crtc(std::uint8_t reg) const { return reg < registers_.size() ? registers_[reg] : 0; }
    void set_crtc(std::uint8_t reg, std::uint8_t v) {
        if (reg < registers_.size()) registers_[reg] = v;
    }

    void write_mode(std::uint8_t v) { mode_ = v; }
    std::uint8_t mode() const { return mode_; }
    void write_colour(std::uint8_t v) { colour_ = v; }
    std::uint8_t colour() const { return colour_; }
    std::uint8_t read_status();

    std::uint16_t cursor_location() const {
        return static_cast<std::uint16_t>((crtc(crtc::CURSOR_HIGH) << 8) | crtc(crtc::CURSOR_LOW));
    }
    std::uint16_t start_address() const {
        return static_cast<std::uint16_t>((crtc(crtc::START_ADDRESS_HIGH) << 8) | crtc(crtc::START_ADDRESS_LOW));
    }

private:
    std::array<std::uint8_t, 18> registers_{};
    std::uint8_t index_ = 0;
    std::uint8_t mode_ = 0;
    std::uint8_t colour_ = 0;
    std::uint8_t status_phase_ = 0;
};

}  // namespace machine
