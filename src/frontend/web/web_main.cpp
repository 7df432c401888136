// The program on a web page: the page calls main with the command line's
// arguments (the drive, the device, the command tail) when the person starts
// it, and hears from the run when it ends.

#include <emscripten.h>

#include <exception>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/options.h"
#include "frontend/programs.h"
#include "frontend/session.h"
#include "frontend/web/web_host.h"
#include "frontend/web/web_page.h"

namespace {

int run(const frontend::Options& options) {
    std::optional<frontend::Script> script = frontend::script_for(options);
    if (!script) return 2;
    auto programs = frontend::programs_for(options);
    frontend::WebHost host(std::move(*script), options);
    frontend::Session session(host, options, programs);
    host.attach(session);
    return frontend::run_to_end(session);
}

}  // namespace

// The page's clock parameter (?clock=YYYY-MM-DD HH:MM:SS), before the page
// makes a script's clock line of it: a date and time the script's own clock
// line takes, that line alone.
extern "C" EMSCRIPTEN_KEEPALIVE int chroma_clock_is_valid(const char* text) {
    std::string value(text);
    if (value.find_first_of("\r\n#") != std::string::npos) return 0;
    std::istringstream line("clock " + value + "\n");
    try {
        frontend::Script script = frontend::parse_script(line, "the page's clock");
        return script.events.size() == 1 && script.events[0].kind == frontend::ScriptEvent::Kind::clock ? 1 : 0;
    } catch (const frontend::ScriptError&) {
        return 0;
    }
}

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    int status = 1;
    std::string message;
    try {
        status = run(frontend::parse_command_line(arguments));
    } catch (const frontend::UsageError& e) {
        message = e.what();
        status = 2;
    } catch (const std::exception& e) {
        message = e.what();
        status = 1;
    }
    if (!message.empty()) std::cerr << "chromatoscribe: " << message << '\n';
    frontend::web_page::run_ended(status, message);
    return status;
}
