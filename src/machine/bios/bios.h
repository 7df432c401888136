#pragma once
// The PC's BIOS: at power-on it fills the interrupt vector table and the data
// area and puts the colour adapter in 80 x 25 text; then it serves the timer
// tick (INT 8 -> INT 1Ch), the keyboard (INT 9, INT 16h) and the video (INT 10h).

#include <memory>

#include "machine/machine.h"
#include "machine/types.h"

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

    // While nothing has hooked the timer (INT 8 and INT 1Ch are the BIOS's
    // own), a tick does nothing but count. A host that lets several such
    // ticks pass in one step, instead of waking for each, has them counted
    // here, as INT 8 would have counted them, so that none is lost: all but
    // the last, whose interrupt comes as usual.
    bool timer_only_counts() const;
    void count_ticks_passed(Ticks now);

private:
    void install_timer();
    void on_timer_interrupt();
    void count_tick();

    Machine& machine_;
    std::unique_ptr<BiosKeyboard> keyboard_;
    std::unique_ptr<BiosVideo> video_;
};

// The equipment word of the PC at power-on: one diskette drive, a game adapter,
// the colour adapter in 80 x 25 (bits 4-5 = 10).
inline constexpr std::uint16_t POWER_ON_EQUIPMENT_WORD = 0x102D;

}  // namespace machine
