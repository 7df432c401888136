#pragma once
// The monkey's input: a seed-fixed generator, and the gestures it makes on
// each screen, weighted towards the keys that screen takes. A gesture is a
// few script lines (the format of --script) with the milliseconds before each.

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/options.h"
#include "monkey/screens.h"

namespace monkey {

// splitmix64: the same numbers from the same seed on every machine.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    // 0 .. n-1
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(next() % n); }
    int between(int low, int high) { return low + static_cast<int>(below(static_cast<std::uint32_t>(high - low + 1))); }
    bool chance(double p) { return static_cast<double>(next() >> 11) * 0x1.0p-53 < p; }

private:
    std::uint64_t state_;
};

struct Step {
    int wait_ms = 0;   // before the line
    std::string line;  // one script line
};
using Gesture = std::vector<Step>;

// How a session runs the program: its command tail and its pointing device.
struct SessionKind {
    std::string tail;
    frontend::PointingDevice device = frontend::PointingDevice::keyboard;
};

SessionKind pick_session_kind(Rng& rng);
Gesture next_gesture(Screen screen, const SessionKind& kind, Rng& rng);
// The pause between two gestures.
int gap_ms(Rng& rng);


}  // namespace monkey
