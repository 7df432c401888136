/*
 * Drives the program through sessions of scripted input, either random ones or the replay of a
 * script, and reports the faults they show. Both ways use SessionRun and differ in the gesture
 * source and the gap function they hand it. While a session runs, the machine calls back into
 * poll, which checks the state, delivers the events that are due and sets the time of the next,
 * and into idle, which moves the virtual clock on. A session that the host ends leaves through an
 * exception, so callers ask stop() for the reason once run() is back. All random choices of a run
 * come from one generator in a fixed order; one more or one fewer draw changes what follows for
 * the same seed.
 */
#include "monkey/monkey_run.h"

#include <deque>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>

#include "frontend/programs.h"
#include "frontend/script.h"
#include "frontend/session.h"
#include "machine/host.h"
#include "monkey/checks.h"

#if defined(__has_include)
#if __has_include(<sanitizer/common_interface_defs.h>) && defined(CHROMA_MONKEY_SANITIZED)
#include <sanitizer/common_interface_defs.h>
// The header alone is not enough: it can be installed where the build does not link a sanitizer
// runtime, and the callback's setter would then be undefined at link time.
#define MONKEY_HAS_DEATH_CALLBACK 1
#endif
#endif

namespace monkey {

namespace fs = std::filesystem;

namespace {

// Where a session's gestures come from: the generator, or a script's lines.
// None when there are no more.
using GestureSource = std::function<std::optional<Gesture>(Screen)>;

// Why the host ended the session: used_up when the event limit or the source ran out, fault when
// poll found something wrong. It stays none when the session stopped by itself, and the RunOutcome
// then tells how.
enum class Stop { none, used_up, fault };

// The headless host of one session: a virtual clock that jumps to the next
// event when the machine has nothing to do, the events delivered at the
// service point where they fall due, and every check before each of them.
class SessionRun : public machine::Host {
public:
    // figures may be null, as in a replay, and then nothing is counted per screen.
    SessionRun(SessionKind kind, fs::path drive, GestureSource source, std::function<int()> gap, std::uint64_t max_events,
               MonkeyFigures* figures)
        : kind_(std::move(kind)), source_(std::move(source)), gap_(std::move(gap)), max_events_(max_events),
          figures_(figures) {
        options_.headless = true;
        options_.tail = kind_.tail;
        options_.device = kind_.device;
        options_.device_given = true;
        options_.drives[0] = std::move(drive);
    }

    // session_ is set after the Session is built, so a poll during its construction does nothing.
    // It points to a local and must not outlive this call.
    frontend::RunOutcome run() {
        frontend::Session session(*this, options_, frontend::programs_for(options_));
        session_ = &session;
        frontend::RunOutcome outcome = session.run();
        session_ = nullptr;
        return outcome;
    }

    machine::Ticks now() const override { return now_; }
    void poll(machine::Machine&) override;
    // Moves the clock to the deadline or the next event, whichever is sooner, and never backwards.
    // At 100 with a deadline of 500 and an event at 300 it goes to 300, so that poll can deliver
    // the event on time. An event already due holds the clock still.
    void idle(machine::Machine&, machine::Ticks deadline, const machine::Wait&) override {
        if (now_ >= next_at_) return;
        now_ = std::max(now_, std::min(deadline, next_at_));
    }

    Stop stop() const { return stop_; }
    const std::string& fault() const { return fault_; }
    std::uint64_t events() const { return events_; }
    std::uint64_t virtual_ms() const { return elapsed_ms_; }

    void write_script(std::ostream& out) const {
        out << "# session: tail=\"" << kind_.tail << "\" device=" << frontend::device_name(kind_.device) << '\n';
        for (const std::string& line : log_) out << line << '\n';
    }

private:
    // The reason is stored before the throw because the exception says host_ended for a fault and
    // for used-up events alike.
    [[noreturn]] void end(Stop why, std::string detail) {
        stop_ = why;
        fault_ = detail;
        throw machine::MachineStop{machine::MachineStop::Reason::host_ended, std::move(detail)};
    }

    std::optional<std::string> check();
    void deliver(const Step& step);

    SessionKind kind_;
    GestureSource source_;
    std::function<int()> gap_;
    std::uint64_t max_events_;
    MonkeyFigures* figures_;
    frontend::Options options_;
    frontend::Session* session_ = nullptr;

    machine::Ticks now_ = 0;
    // When the next event is due. Zero makes the first one due at the first poll of the session.
    machine::Ticks next_at_ = 0;
    // Sum of the waits set so far, counted when they are set, not when they have passed.
    std::uint64_t elapsed_ms_ = 0;
    // A wait that is set but not yet in the log. It is written in front of the next line, so a
    // script does not end in a wait that nothing follows.
    int pending_wait_ms_ = 0;
    std::deque<Step> queue_;
    // The screen seen when the queued gesture was chosen. All events of that gesture are counted
    // under it, even if its first key leads to another screen.
    Screen queue_screen_ = Screen::starting;
    std::vector<std::string> log_;
    MemoryWatch memory_;
    std::uint64_t events_ = 0;
    bool in_poll_ = false;
    Stop stop_ = Stop::none;
    std::string fault_;
};

// Does nothing outside a running session, before the next event is due, or when called from within
// itself, which would deliver events out of order.
void SessionRun::poll(machine::Machine&) {
    if (in_poll_ || session_ == nullptr || now_ < next_at_) return;
    in_poll_ = true;
    // Lowers the flag on the way out by exception too, as end() throws from inside the loop.
    struct Leave {
        bool& flag;
        ~Leave() { flag = false; }
    } leave{in_poll_};
    // A loop, since a wait of 0 makes the next event due at once and a late poll can find several
    // due.
    while (now_ >= next_at_) {
        // The check comes before the limit, so the effects of the last allowed event are still
        // examined: with a limit of 5, the sixth pass checks and then ends the session.
        if (std::optional<std::string> bad = check()) end(Stop::fault, *bad);
        if (events_ >= max_events_) end(Stop::used_up, "the session's events are used up");
        // The screen is read only between gestures; a gesture once begun is delivered to its end.
        if (queue_.empty()) {
            const std::vector<ChromaCopy> copies = chroma_copies(session_->pc());
            queue_screen_ = observe(session_->pc(), copies);
            std::optional<Gesture> gesture = source_(queue_screen_);
            if (!gesture) end(Stop::used_up, "the script is used up");
            queue_.assign(gesture->begin(), gesture->end());
            // Without this stop, front() below would be called on an empty queue.
            if (queue_.empty()) end(Stop::fault, "the monkey made a gesture of no events");
            // The gesture's first line follows the gap already waited.
            queue_.front().wait_ms = 0;
        }
        // A copy, because pop_front destroys the element.
        const Step step = queue_.front();
        queue_.pop_front();
        deliver(step);
        // The wait belongs to the line that comes next: its own wait_ms within a gesture, or the
        // gap when the gesture is done.
        const int wait = queue_.empty() ? gap_() : queue_.front().wait_ms;
        pending_wait_ms_ = wait;
        elapsed_ms_ += static_cast<std::uint64_t>(wait);
        // Counted from the time the event was due, not from now_, so late polls do not add up to a
        // drift. The 64-bit product holds waits beyond about 2,147 seconds, where an int of
        // microseconds would overflow.
        next_at_ += machine::ticks_from_microseconds(std::int64_t{wait} * 1000);
    }
}

// The line is logged before it is applied, so that a crash script written during the event
// contains the line that caused it.
void SessionRun::deliver(const Step& step) {
    if (pending_wait_ms_ > 0) log_.push_back("wait " + std::to_string(pending_wait_ms_) + "ms");
    pending_wait_ms_ = 0;
    log_.push_back(step.line);
    std::istringstream in(step.line);
    const frontend::Script script = frontend::parse_script(in, "monkey");
    // One line counts as one event below, however many script events it parses to.
    for (const frontend::ScriptEvent& event : script.events) session_->apply(event);
    ++events_;
    if (figures_) {
        ++figures_->events;
        ++figures_->events_on_screen[static_cast<std::size_t>(queue_screen_)];
    }
}

// Returns the first fault it meets: for each copy the state's ranges, then the stack, and after
// all copies the memory. The order decides which message a session with several faults is reported
// under.
std::optional<std::string> SessionRun::check() {
    machine::VirtualPc& pc = session_->pc();
    const std::vector<ChromaCopy> copies = chroma_copies(pc);
    for (const ChromaCopy& copy : copies) {
        const chroma::EditorState& s = state_of(pc, copy);
        std::optional<std::string> bad = state_out_of_range(s);
        if (!bad) bad = stack_out_of_range(pc.machine().cpu(), s);
        if (bad) {
            char where[48];
            std::snprintf(where, sizeof where, "CHROMA at %04X: ", copy.psp);
            return where + *bad;
        }
    }
    return memory_.check(pc, copies);
}

std::string kind_name(const SessionKind& kind) {
    return "tail \"" + kind.tail + "\", " + frontend::device_name(kind.device);
}

// The clock the session starts with: an ordinary morning, or just before
// midnight at the end of a month, a year or the years DOS keeps.
std::string clock_line(Rng& rng) {
    // The ordinary morning fills three of the seven entries, so it is drawn about three times in
    // seven. Adding an entry shifts these odds and changes the runs of existing seeds.
    constexpr std::string_view CLOCKS[] = {
        "clock 1986-04-01 09:00:00", "clock 1986-04-01 09:00:00", "clock 1986-04-01 09:00:00",
        "clock 1986-04-30 23:59:50", "clock 1999-12-31 23:59:45", "clock 2099-12-31 23:59:50",
        "clock 1988-02-29 23:59:55",
    };
    return std::string(CLOCKS[rng.below(std::size(CLOCKS))]);
}

// Deletes the folder with all it holds, so the path must be one that belongs to the monkey. Each
// session, replayed or not, thus begins with an empty drive.
void prepare_drive(const fs::path& drive) {
    fs::remove_all(drive);
    fs::create_directories(drive);
}

// Looks at the folder's direct entries only; what lies inside subfolders is not listed.
std::set<fs::path> entries_of(const fs::path& folder) {
    std::set<fs::path> out;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) out.insert(entry.path());
    return out;
}

// Nothing may appear in the work folder beside the drive's folder but the
// monkey's own scripts.
std::optional<std::string> stray_file(const fs::path& work_folder, const fs::path& drive,
                                      const std::set<fs::path>& there_before) {
    for (const fs::path& entry : entries_of(work_folder)) {
        if (entry == drive || entry.extension() == ".script" || there_before.contains(entry)) continue;
        return "a file outside the drive's folder: " + entry.filename().string();
    }
    return std::nullopt;
}

#ifdef MONKEY_HAS_DEATH_CALLBACK
// The sanitizers end the process at their first report; the session's events
// so far go to a script first. A C callback takes no argument, hence the pointer.
struct CrashRecord {
    const SessionRun* run = nullptr;
    fs::path script;
};
CrashRecord* crash_record() {
    static CrashRecord record;
    return &record;
}
void write_crash_script() {
    const CrashRecord* record = crash_record();
    // Null before the first session and after the run, when there is no log to write.
    if (record->run == nullptr) return;
    std::ofstream out(record->script);
    out << "# the sanitizer's report ended this session\n";
    record->run->write_script(out);
}
#endif

}  // namespace

std::size_t MonkeyFigures::screens_reached() const {
    std::size_t n = 0;
    for (std::uint64_t e : events_on_screen) n += e != 0;
    return n;
}

// Runs sessions until the events or the faults reach their limit. The seed fixes the session
// kinds, clocks, gestures and gaps.
MonkeyFigures run_monkey(const MonkeyOptions& options) {
    MonkeyFigures figures;
    Rng rng(options.seed);
    const fs::path drive = options.work_folder / "drive-a";
    fs::create_directories(options.work_folder);
    // Taken before the first session, so files that the user already had in the folder are not
    // reported as strays.
    const std::set<fs::path> there_before = entries_of(options.work_folder);
#ifdef MONKEY_HAS_DEATH_CALLBACK
    __sanitizer_set_death_callback(write_crash_script);
#endif
    while (figures.events < options.events && figures.faults.size() < options.max_faults) {
        const SessionKind kind = pick_session_kind(rng);
        prepare_drive(drive);
        ++figures.sessions;
        ++figures.session_kinds[kind_name(kind)];
        // Set anew for each session: its first gesture is a clock line, which counts as an event,
        // and later ones suit the screen.
        bool clock_set = false;
        GestureSource source = [&](Screen screen) -> std::optional<Gesture> {
            if (!clock_set) {
                clock_set = true;
                return Gesture{{0, clock_line(rng)}};
            }
            return next_gesture(screen, kind, rng);
        };
        // The last session gets what is left: with 998,000 of 1,000,000 events done and 5,000 per
        // session, its limit is 2,000. The loop's condition keeps the subtraction from going below
        // zero.
        const std::uint64_t budget = std::min(options.session_events, options.events - figures.events);
        SessionRun run(kind, drive, source, [&] { return gap_ms(rng); }, budget, &figures);
#ifdef MONKEY_HAS_DEATH_CALLBACK
        *crash_record() = {&run, options.work_folder / ("crash-" + std::to_string(options.seed) + "-" +
                                                        std::to_string(figures.sessions) + ".script")};
#endif
        const std::uint64_t events_before = figures.events;
        const frontend::RunOutcome outcome = run.run();
        figures.virtual_ms += run.virtual_ms();
        // The quotients differ when the session crossed a multiple of the step, as from 49,000 (0)
        // to 52,000 (1). Comparing them avoids having to land on the multiple exactly.
        if (options.progress && figures.events / PROGRESS_STEP != events_before / PROGRESS_STEP)
            *options.progress << "chromatoscribe-monkey: " << figures.events << " events, " << figures.sessions
                              << " sessions, " << figures.faults.size() << " faults" << std::endl;
        std::optional<std::string> fault;
        // stop() is asked before the outcome, because a session ended by the host did not end as a
        // program does. What remains at the last branch is a machine that stopped for a reason of
        // its own.
        if (run.stop() == Stop::fault) fault = run.fault();
        else if (run.stop() == Stop::used_up) ++figures.endings["ended by the monkey after its events"];
        else if (outcome.kind == frontend::RunOutcome::Kind::program_ended) ++figures.endings["ended by the program"];
        else fault = "the run stopped: " + outcome.detail;
        // Looked for only if the session showed no fault yet, so one session adds at most one.
        if (!fault) fault = stray_file(options.work_folder, drive, there_before);
        if (fault) {
            Fault f{figures.sessions, run.events(), *fault, {}};
            f.script = options.work_folder /
                       ("fault-" + std::to_string(options.seed) + "-" + std::to_string(figures.sessions) + ".script");
            std::ofstream out(f.script);
            // This line starts with # so that a replay skips it and session_kind_of_script reads
            // on to the session line after it.
            out << "# chromatoscribe-monkey seed " << options.seed << ", session " << f.session << ", event " << f.event
                << ": " << f.what << '\n';
            run.write_script(out);
            figures.faults.push_back(std::move(f));
            ++figures.endings["fault"];
        }
    }
#ifdef MONKEY_HAS_DEATH_CALLBACK
    *crash_record() = {};
#endif
    return figures;
}

// Reads the leading # lines and stops at the first other one. A script without a session line, or
// one that cannot be opened, gives the default kind: no tail, keyboard.
SessionKind session_kind_of_script(const fs::path& script) {
    std::ifstream in(script);
    std::string line;
    SessionKind kind;
    while (std::getline(in, line) && line.starts_with("#")) {
        const std::size_t at = line.find("# session: tail=\"");
        if (at == std::string::npos) continue;
        const std::size_t open = line.find('"'), close = line.find('"', open + 1);
        kind.tail = line.substr(open + 1, close - open - 1);
        // Searched for behind the closing quote, so that "device=" within the tail does not
        // mislead; 7 is the length of that word. Names other than pad and joystick mean the
        // keyboard.
        const std::string device = line.substr(line.find("device=", close) + 7);
        kind.device = device == "pad"        ? frontend::PointingDevice::pad
                      : device == "joystick" ? frontend::PointingDevice::joystick
                                             : frontend::PointingDevice::keyboard;
    }
    return kind;
}

// Returns the fault's text, or none if the script ran through or the program ended. A script that
// cannot be read is also reported as a text.
std::optional<std::string> replay_script(const fs::path& script, const SessionKind& kind, const fs::path& drive_folder) {
    // The script's lines as gestures of one line, each after the waits before it.
    std::ifstream in(script);
    if (!in) return "cannot open " + script.string();
    std::vector<Step> steps;
    // Waits in a row add up: "wait 200ms" and "wait 1s" put 1200 before the next line.
    int wait = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line.starts_with("#")) continue;
        if (line.starts_with("wait ")) {
            // Whole milliseconds or seconds, as the monkey writes them.
            std::size_t unit = 0;
            // unit receives the number of characters read: in "wait 250ms" it is 3, so the suffix
            // starts at 5 + 3 and is "ms".
            const int amount = std::stoi(line.substr(5), &unit);
            const std::string suffix = line.substr(5 + unit);
            if (suffix != "ms" && suffix != "s") return script.string() + ": a wait in whole ms or s: " + line;
            wait += suffix == "s" ? amount * 1000 : amount;
            continue;
        }
        steps.push_back({wait, line});
        wait = 0;
    }
    std::size_t next = 0;
    GestureSource source = [&](Screen) -> std::optional<Gesture> {
        // Running out of lines ends the session as used_up, which is no fault. The gap of 1000
        // after the last line gives the program a virtual second to react before the final check.
        if (next >= steps.size()) return std::nullopt;
        return Gesture{{0, steps[next++].line}};
    };
    // The wait after a line is the one before the next.
    auto gap = [&] { return next < steps.size() ? steps[next].wait_ms : 1000; };
    prepare_drive(drive_folder);
    // One more than the lines, so that the source ends the session and not the limit. No figures
    // are kept for a replay.
    SessionRun run(kind, drive_folder, source, gap, steps.size() + 1, nullptr);
    const frontend::RunOutcome outcome = run.run();
    if (run.stop() == Stop::fault) return run.fault();
    if (run.stop() == Stop::none && outcome.kind != frontend::RunOutcome::Kind::program_ended)
        return "the run stopped: " + outcome.detail;
    return std::nullopt;
}

std::string describe(const MonkeyFigures& f, const MonkeyOptions& options) {
    std::ostringstream out;
    out << "monkey run, seed " << options.seed << "\n";
    out << "  events:          " << f.events << "\n";
    out << "  sessions:        " << f.sessions << "\n";
    // Whole hours, then the minutes left over: 9,000,000 ms are 9,000 s, shown as 2 h 30 min.
    out << "  virtual time:    " << f.virtual_ms / 1000 / 3600 << " h " << f.virtual_ms / 1000 / 60 % 60 << " min\n";
    out << "  screens reached: " << f.screens_reached() << " of " << SCREEN_COUNT << "\n";
    for (std::size_t i = 0; i < SCREEN_COUNT; ++i)
        out << "    " << SCREEN_NAMES[i] << ": " << f.events_on_screen[i] << " events\n";
    out << "  sessions by kind:\n";
    for (const auto& [kind, n] : f.session_kinds) out << "    " << kind << ": " << n << "\n";
    out << "  endings:\n";
    for (const auto& [ending, n] : f.endings) out << "    " << ending << ": " << n << "\n";
    out << "  faults found:    " << f.faults.size() << "\n";
    for (const Fault& fault : f.faults)
        out << "    session " << fault.session << ", event " << fault.event << ": " << fault.what << "\n      "
            << fault.script.string() << "\n";
    return out.str();
}

}  // namespace monkey
