// chromatoscribe [options] [TAIL]: boots the virtual PC and runs the paint
// program in it, in a window or headless.

#include <exception>
#include <optional>
#include <iostream>
#include <string>
#include <vector>

#include "frontend/headless/headless_run.h"
#include "frontend/options.h"
#include "frontend/programs.h"
#include "frontend/session.h"
#include "frontend/sdl/window.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    frontend::Options options;
    try {
        options = frontend::parse_command_line(arguments);
    } catch (const frontend::UsageError& e) {
        std::cerr << "chromatoscribe: " << e.what() << "\nTry 'chromatoscribe --help'.\n";
        return 2;
    }
    if (options.help) {
        std::cout << frontend::usage_text();
        return 0;
    }
    if (options.version) {
        std::cout << frontend::version_text();
        return 0;
    }
    try {
        // The script's setup lines set the run up as options would, the device among them.
        std::optional<frontend::Script> script = frontend::script_for(options);
        if (!script) return 2;
        auto programs = frontend::programs_for(options);
        return options.headless ? frontend::run_headless(options, std::move(*script), programs)
                                : frontend::run_window(options, std::move(*script), programs);
    } catch (const std::exception& e) {
        std::cerr << "chromatoscribe: " << e.what() << '\n';
        return 1;
    }
}
