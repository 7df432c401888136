// The script format as --script reads it: the input is a script, parsed
// whole. A bad line is a ScriptError naming it; a script that parses has its
// events in time order and ends no earlier than its last event.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "frontend/script.h"
#include "support/fuzz_pc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    frontend::Script script;
    try {
        script = frontend::parse_script(in, "fuzz.txt");
    } catch (const frontend::ScriptError& error) {
        if (error.line() < 0) fuzzing::fault("an error on no line: " + std::string(error.what()));
        return 0;
    }
    machine::Ticks before = 0;
    int line = 0;
    for (const frontend::ScriptEvent& event : script.events) {
        if (event.at < before || event.line < line) fuzzing::fault("events out of order");
        before = event.at;
        line = event.line;
    }
    if (script.end < before) fuzzing::fault("the script ends before its last event");
    return 0;
}
