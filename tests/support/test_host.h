#pragma once
// A host for unit tests of the virtual PC: a virtual clock that only the
// machine's own waits move, and input scheduled at virtual times. When the
// machine waits for a key and nothing more is scheduled, the run ends; with
// end_when_quiet_for set it also ends once nothing has happened for that long
// (the edit screen's loop pauses between passes but never waits for a key).

#include <functional>
#include <map>

#include "machine/host.h"
#include "machine/machine.h"

namespace testing_support {

class TestHost : public machine::Host {
public:
    machine::Ticks now() const override { return now_; }
    void idle(machine::Machine& m, machine::Ticks deadline, const machine::Wait& wait) override;
    void bell(machine::BellSource) override { ++bells; }
    void key_wait_began(machine::Machine&) override { ++key_waits; }

    // Runs `action` on the machine once the clock reaches `at`.
    void at(machine::Ticks at, std::function<void(machine::Machine&)> action);
    void after_ms(std::int64_t ms, std::function<void(machine::Machine&)> action) {
        at(now_ + machine::ticks_from_milliseconds(ms), std::move(action));
    }
    // Stops the run once the clock passes this time even if the machine never waits for a key.
    machine::Ticks end_at = machine::TICKS_NEVER;
    machine::Ticks end_when_quiet_for = machine::TICKS_NEVER;

    int bells = 0;
    int key_waits = 0;  // times the foreground asked for a key and found none

private:
    machine::Ticks now_ = 0;
    machine::Ticks last_event_ = 0;
    std::multimap<machine::Ticks, std::function<void(machine::Machine&)>> events_;
};

}  // namespace testing_support
