#pragma once
// The BIOS's video service for the colour adapter, INT 10h: modes 3 (80 x 25
// text), 4 (320 x 200, four colours) and 6 (640 x 200, two colours) with the
// registers the BIOS programs for each (and the 40-column and black-and-white
// variants 0, 1, 2 and 5), the cursor, characters with attributes (in the
// graphics modes drawn as 8x8 glyphs), colour select, pixels, scrolling and
// teletype output with the bell.
//
// All state lives where the PC keeps it: the BIOS data area at segment 0x40,
// the adapter's registers and the frame buffer. The service keeps none of its
// own, so a program that changes those bytes directly is seen at once.

#include <cstdint>

#include "machine/machine.h"

namespace machine {

class BiosVideo {
public:
    explicit BiosVideo(Machine& machine) : machine_(machine) {}

    // Registers the routine and points vector 0x10 at it.
    void install();

    // Function 0 as the INT 10h service performs it (also used at power-on):
    // modes 0 to 6; bit 7 of `mode` keeps the frame buffer as it is. Other
    // modes are ignored.
    void set_mode(std::uint8_t mode);

private:
    void on_video_service();  // INT 10h

    Machine& machine_;
};

}  // namespace machine
