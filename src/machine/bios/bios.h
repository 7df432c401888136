#pragma once
// The PC's BIOS: at power-on it fills the interrupt vector table and the data
// area and puts the colour adapter in 80 x 25 text; then it serves the timer
// tick (INT 8 -> INT 1Ch), the keyboard (INT 9, INT 16h) and the video (INT 10h).

#include <memory>

#include "machine/machine.h"

namespace machine {

class BiosKeyboard;
class BiosVideo;

class Bios {
public:
    explicit Bios(Machine& machine);
    ~Bios();

    void power_on();

    BiosKeyboard& keyboard() { return *keyboard_; }
    BiosVideo& video() { return *video_; }

private:
    void install_timer();
    void on_timer_interrupt();

    Machine& machine_;
    std::unique_ptr<BiosKeyboard> keyboard_;
    std::unique_ptr<BiosVideo> video_;
};

// The equipment word of the PC at power-on: one diskette drive, a game adapter,
// the colour adapter in 80 x 25 (bits 4-5 = 10).
inline constexpr std::uint16_t POWER_ON_EQUIPMENT_WORD = 0x102D;

}  // namespace machine
