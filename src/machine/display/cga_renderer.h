#pragma once
// What the colour adapter puts on the monitor: the frame buffer and the
// adapter's registers turned into a 640 x 200 RGB frame, the adapter's own
// resolution (the 320-point modes show each point as two device pixels).

#include <array>
#include <cstdint>
#include <vector>

#include "machine/cga.h"
#include "machine/memory.h"

namespace machine {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// The adapter's 16 colours (RGBI, colour 6 brown).
extern const std::array<Rgb, 16> CGA_COLOURS;

struct Frame {
    static constexpr int WIDTH = 640;
    static constexpr int HEIGHT = 200;
    std::vector<Rgb> pixels = std::vector<Rgb>(WIDTH * HEIGHT);
    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * WIDTH + x]; }
};

// Where the adapter's blink counters stand: characters with the blink bit and the
// cursor are shown in their "on" phase when true.
struct BlinkPhase {
    bool characters_visible = true;
    bool cursor_visible = true;
};

// The phase at a moment of the run: the cursor blinks every 16 frames, blinking
// characters every 32, at the adapter's 60 frames a second.
BlinkPhase blink_phase_at(std::int64_t microseconds);

Frame render_frame(const Memory& memory, const Cga& cga, BlinkPhase phase = {});
// The same into a frame at hand, every pixel of it, for a caller that renders often.
void render_frame(const Memory& memory, const Cga& cga, BlinkPhase phase, Frame& frame);

// Whether the blink counters can change what the text page shows: a cursor
// on the page that is switched on, or, with blinking on, a character with the
// blink bit (characters_blink). In graphics nothing blinks.
bool blinking_shows(const Memory& memory, const Cga& cga);
bool characters_blink(const Memory& memory, const Cga& cga);

// The colours a graphics mode's pixel values show in, for these values of the
// mode control and colour select registers: in 320 x 200 the four colour
// codes; in 640 x 200 a pixel's two values, dark and lit (entries 2 and 3
// repeat the lit colour).
std::array<Rgb, 4> graphics_colours(std::uint8_t mode_control, std::uint8_t colour_select);

}  // namespace machine
