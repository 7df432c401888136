#include "machine/display/cga_renderer.h"

namespace machine {

const std::array<Rgb, 16> CGA_COLOURS = {};
BlinkPhase blink_phase_at(std::int64_t) { return {}; }
Frame render_frame(const Memory&, const Cga&, BlinkPhase) { return {}; }

}  // namespace machine
