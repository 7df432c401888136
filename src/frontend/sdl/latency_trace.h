#pragma once
// --trace-latency FILE: how long each key the window hands the PC's keyboard
// takes to show on the screen. For each key going down or up, one line: when
// it arrived (the window took it from the window system), when the
// foreground first read its code from port 0x60, when it took the keystroke
// the BIOS made of it from the buffer, when the foreground next settled
// after taking it (paused, or waited for a key: the pass that used the key
// was done), and when the window presented the first frame that showed its
// effect.
//
// The foreground takes a key when it takes its keystroke from the BIOS's
// buffer, or, for a code the BIOS makes no keystroke of (a release, a shift
// key, a code a handler swallows), when it reads the code from port 0x60.
// The key's effect is what the foreground changes in the picture from that
// moment on: the frame that shows it is the first frame presented afterwards
// whose picture differs from the picture at that moment (the adapter's own
// blinking aside), provided the picture still differs once the foreground has
// settled. A key after which the settled picture is the same changed nothing
// on the screen: "none". A run that ends first leaves "-".
//
// The file is written as the run goes, a line at a time, so that it can be
// read while the window runs: a key's line once the key is done with (its
// frame presented, or "none"), the keys still on their way when the run ends
// (the window closed, the program ended). Between them, a line
// `ready PLACE TIME` when the program began to wait for a key on the screen
// PLACE ("menu", "edit-screen", "prompt"): the first time the foreground
// asked for a key and found none since the run began, since it took a
// keystroke, or since the screen changed. A key typed after it is taken on
// that screen.

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "machine/display/cga_renderer.h"
#include "machine/host.h"
#include "machine/machine.h"

namespace frontend {

// The trace file cannot be created or written; the text says which and why.
class TraceFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class LatencyTrace {
public:
    // Makes sure the file can be created, leaving one that is there as it is
    // until the run starts; throws TraceFileError.
    explicit LatencyTrace(const std::filesystem::path& file);
    // A file this trace created and never started is removed again.
    ~LatencyTrace();
    LatencyTrace(const LatencyTrace&) = delete;
    LatencyTrace& operator=(const LatencyTrace&) = delete;

    // The window handed the keyboard these codes (numbered on from
    // `last_before`) for a host key at this place going down or up, now.
    void keys_sent(SDL_Scancode scancode, bool down, const std::vector<std::uint8_t>& codes,
                   machine::KeyNumber last_before, machine::Ticks now);
    void key_reached(const machine::Machine& machine, machine::KeyNumber number, machine::KeyStage stage,
                     machine::Ticks now);
    // The foreground paused or began to wait for a key at `since`; frames
    // presented since then are known already.
    void settled(const machine::Machine& machine, machine::Ticks since);
    // The window presented a new frame of the adapter's picture as it stands now.
    void frame_presented(const machine::Machine& machine, machine::Ticks now);
    // The program began to wait for a key on the screen `place`, now.
    void ready(const std::string& place, machine::Ticks now);

    // The run begins: the file is emptied and gets its header.
    void start();
    // The run has ended: the lines of the keys not done with yet, then the
    // file is closed; throws TraceFileError when any writing failed.
    void write();

    static constexpr const char* HEADER = "number event key code arrived_us read_us taken_us settled_us presented_us";

private:
    enum class Progress {
        on_its_way,   // not yet taken
        taken,        // taken; the foreground has not settled since
        shows,        // settled with the picture changed; its frame not yet presented
        done,
    };
    struct Key {
        machine::KeyNumber number = 0;
        bool down = true;
        std::string name;
        std::uint8_t code = 0;
        machine::Ticks arrived = 0;
        std::optional<machine::Ticks> read, taken, settled, presented;
        std::size_t line_number = 0;  // its place in the trace, from 1
        bool no_effect = false;
        Progress progress = Progress::on_its_way;
        std::optional<machine::Ticks> first_change_shown;  // before it settled
        std::vector<machine::Rgb> picture_when_taken;
    };

    Key* find(machine::KeyNumber number);
    void take(Key& key, const machine::Machine& machine, machine::Ticks now);
    void finish(Key& key);
    void put_line(const std::string& line);
    std::string line_for(const Key& key) const;

    std::filesystem::path file_;
    bool existed_ = false;
    std::ofstream out_;
    bool written_ = false;
    std::vector<Key> keys_;
};

}  // namespace frontend
