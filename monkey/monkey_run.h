#pragma once
// The monkey run: sessions of the program in the headless runner's machinery,
// fed seed-fixed random gestures on the virtual clock, with every check of
// checks.h after every event. A session that ends is followed by a new one; a
// fault ends its session, and the session's events are kept as a script that
// shows it again.

#include <array>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "monkey/gestures.h"
#include "monkey/screens.h"

namespace monkey {

struct MonkeyOptions {
    std::uint64_t events = 1'000'000;
    std::uint64_t seed = 1;
    // A session that has not ended after this many events is ended by the monkey.
    std::uint64_t session_events = 5'000;
    // Drive A of every session, emptied at its start; fault scripts go beside it.
    std::filesystem::path work_folder;
    std::size_t max_faults = 20;
    // Where to say how far the run has got, every PROGRESS_STEP events; none: nowhere.
    std::ostream* progress = nullptr;
};

inline constexpr std::uint64_t PROGRESS_STEP = 50'000;

struct Fault {
    std::uint64_t session = 0;
    std::uint64_t event = 0;  // of the session
    std::string what;
    std::filesystem::path script;  // the session's events up to the fault
};

struct MonkeyFigures {
    std::uint64_t events = 0;
    std::uint64_t sessions = 0;
    std::uint64_t virtual_ms = 0;
    std::array<std::uint64_t, SCREEN_COUNT> events_on_screen{};
    std::map<std::string, std::uint64_t> session_kinds;  // "tail, device"
    std::map<std::string, std::uint64_t> endings;        // how sessions ended
    std::vector<Fault> faults;

    std::size_t screens_reached() const;
};

MonkeyFigures run_monkey(const MonkeyOptions& options);

// One session from a script of earlier events (a fault's), with every check;
// the fault it shows, if any.
std::optional<std::string> replay_script(const std::filesystem::path& script, const SessionKind& kind,
                                         const std::filesystem::path& drive_folder);

// The session kind a monkey script names in its first lines ("# session: tail=.. device=..").
SessionKind session_kind_of_script(const std::filesystem::path& script);

std::string describe(const MonkeyFigures& figures, const MonkeyOptions& options);

}  // namespace monkey
