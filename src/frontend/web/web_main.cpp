// The program on a web page: the page calls main with the command line's
// arguments (the drive, the device, the command tail) when the person starts
// it from the bar, and hears from the run when it ends.

#include <exception>
#include <iostream>
#include <optional>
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
    frontend::WebHost host(std::move(*script), options.device);
    frontend::Session session(host, options, programs);
    host.attach(session);
    return frontend::run_to_end(session);
}

}  // namespace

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
