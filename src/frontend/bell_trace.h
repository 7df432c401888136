#pragma once
// --trace-bell FILE: a line per time the PC's speaker rang, `MS SOURCE`: the
// run's clock when it rang, in whole milliseconds from the start of the run
// (in the window, from when it opened), and what rang it: `teletype` (the
// BIOS's teletype writing character 07h, which is how the program beeps) or
// `keyboard` (a keystroke that found the BIOS's buffer full). So a script can
// hear the bells of a headless run. Written when the run ends, as every file
// of a run is: whole, or not at all.

#include <filesystem>
#include <string>
#include <vector>

#include "machine/host.h"
#include "machine/types.h"

namespace frontend {

class BellTrace {
public:
    void rang(machine::Ticks at, machine::BellSource source);
    std::string text() const;
    // Throws std::runtime_error naming the file when it cannot be written.
    void write(const std::filesystem::path& file) const;

private:
    struct Bell {
        machine::Ticks at;
        machine::BellSource source;
    };
    std::vector<Bell> bells_;
};

}  // namespace frontend
