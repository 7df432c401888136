#pragma once
// A script of input events and snapshots at virtual times, one line each (the
// format users and checks write by hand): parsed whole before the run, so that a
// bad line stops the run before anything happens.

#include <cstdint>
#include <filesystem>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

#include "machine/dos/dos.h"
#include "machine/types.h"

namespace frontend {

struct ScriptEvent {
    enum class Kind {
        key_down,    // make code of `scan_code`
        key_up,      // break code of `scan_code`
        pad,         // absolute pad counts x, y
        pad_off,     // the pad reports no position
        stick,       // joystick counts x, y
        button_down,
        button_up,
        clock,       // the virtual date and time become `clock`
        screenshot,  // snapshots of the display, the frame buffer, the text page into `file`
        dump_vram,
        dump_text,
    };

    machine::Ticks at = 0;
    int line = 0;
    Kind kind = Kind::key_down;
    std::uint8_t scan_code = 0;
    std::uint16_t x = 0, y = 0;
    machine::DateTime clock;
    std::filesystem::path file;

    bool is_snapshot() const {
        return kind == Kind::screenshot || kind == Kind::dump_vram || kind == Kind::dump_text;
    }
};

struct Script {
    std::vector<ScriptEvent> events;  // in time order, and in line order at the same time
    machine::Ticks end = 0;           // the time of the last line, trailing waits included
};

class ScriptError : public std::runtime_error {
public:
    ScriptError(std::string source, int line, const std::string& what);
    int line() const { return line_; }

private:
    int line_;
};

// The most a script file may hold, 16 MiB: about a million lines of events.
inline constexpr std::size_t LARGEST_SCRIPT_BYTES = std::size_t{16} << 20;

// Reads the whole script; throws ScriptError naming the first bad line.
Script parse_script(std::istream& in, const std::string& source_name);
// A file, a pipe or a FIFO, read to its end; throws ScriptError for a folder,
// for one longer than LARGEST_SCRIPT_BYTES, and for a bad line.
Script load_script(const std::filesystem::path& file);

}  // namespace frontend
