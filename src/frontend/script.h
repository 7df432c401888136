#pragma once
// A script of input events and snapshots at virtual times, one line each (the
// format users and checks write by hand): parsed whole before the run, so that a
// bad line stops the run before anything happens.

#include <array>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontend/options.h"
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
        upload,      // `bytes` become drive A's file `dos_name`, replacing the file of that name
        remove,      // drive A's file `dos_name` goes (a script's `delete`)
    };

    machine::Ticks at = 0;
    int line = 0;
    Kind kind = Kind::key_down;
    std::uint8_t scan_code = 0;
    std::uint16_t x = 0, y = 0;
    machine::DateTime clock;
    std::filesystem::path file;
    std::string dos_name;                                     // as DOS shows it: "PIC.BSV"
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;  // an upload's, read when the script is

    bool is_snapshot() const {
        return kind == Kind::screenshot || kind == Kind::dump_vram || kind == Kind::dump_text;
    }
};

// What a script sets up before its first event, as the command line's options
// would: a recording's first lines, so that it replays with no options.
struct ScriptSetup {
    std::optional<std::string> tail;  // the command tail, blanks kept
    std::optional<PointingDevice> device;
    std::optional<DeviceBlock> device_block;
    std::optional<std::uint16_t> memory_kb;
    std::array<std::optional<std::uint64_t>, 26> disk_space{};  // A = 0
};

struct Script {
    std::string source;               // the script's name, for errors met while it plays
    ScriptSetup setup;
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
// The most an upload's file may hold, more than a DOS program of the PC's reads.
inline constexpr std::size_t LARGEST_UPLOAD_BYTES = std::size_t{16} << 20;

// Reads the whole script; throws ScriptError naming the first bad line. An
// upload's file is read from `folder` (the script's own), and never from
// outside it; without a folder a script cannot upload.
Script parse_script(std::istream& in, const std::string& source_name,
                    const std::optional<std::filesystem::path>& folder = std::nullopt);
// A file, a pipe or a FIFO, read to its end; throws ScriptError for a folder,
// for one longer than LARGEST_SCRIPT_BYTES, and for a bad line.
Script load_script(const std::filesystem::path& file);

// The options the run takes from the command line and the script's setup
// lines together. Throws UsageError where both set the same thing, or the
// script limits the space of a drive the command line did not map.
Options with_script_setup(Options options, const ScriptSetup& setup);

}  // namespace frontend
