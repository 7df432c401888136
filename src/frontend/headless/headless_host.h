#pragma once
// The host of a headless run: a virtual clock that only the machine's waits
// move, so a pause costs nothing and a wait for a key skips ahead to the next
// scripted event. The run ends when the script is used up and the program
// waits for a key, or one virtual second after the script's last line (a
// pause begun before then runs to its end: the banner's pause is one).

#include <cstdint>
#include <optional>

#include "frontend/script_player.h"
#include "frontend/timelapse.h"
#include "machine/host.h"

namespace frontend {

class HeadlessHost : public machine::Host {
public:
    explicit HeadlessHost(Script script) : player_(std::move(script)) {}

    // The session whose machine this host runs; events go to it.
    void attach(Session& session) { session_ = &session; }
    // The time-lapse of the run: told of every input and of every rest.
    void follow(Timelapse& timelapse) { timelapse_ = &timelapse; }

    machine::Ticks now() const override { return now_; }
    void poll(machine::Machine&) override;
    void idle(machine::Machine&, machine::Ticks deadline, const machine::Wait& wait) override;
    void bell(machine::BellSource source) override;

    std::uint64_t bells() const { return bells_; }

private:
    ScriptPlayer player_;
    Session* session_ = nullptr;
    Timelapse* timelapse_ = nullptr;
    machine::Ticks now_ = 0;
    std::uint64_t bells_ = 0;
};

}  // namespace frontend
