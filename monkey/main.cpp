// chromatoscribe-monkey: the monkey run of the program in the headless
// runner, or the replay of one of its scripts. Exit status 0: no fault; 1: a
// fault was found; 2: bad usage.

#include <charconv>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "monkey/monkey_run.h"

namespace {

constexpr const char* USAGE =
    "usage: chromatoscribe-monkey [--events N] [--seed N] [--session-events N] [--max-faults N] [--work DIR]\n"
    "       chromatoscribe-monkey --replay SCRIPT [--work DIR]\n";

// Takes the text only if all of it is a decimal number: from_chars reads 12 from "12x" but stops
// at the x, so the end test refuses it. An empty text, a minus sign or a number too large for 64
// bits comes back as an error.
bool number(const std::string& text, std::uint64_t& out) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc{} && end == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    monkey::MonkeyOptions options;
    options.work_folder = std::filesystem::temp_directory_path() / "chromatoscribe-monkey";
    options.progress = &std::cerr;
    std::optional<std::filesystem::path> replay;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help") {
            std::cout << USAGE;
            return 0;
        }
        // Past --help each option takes a value, so an argument that stands last has none,
        // whatever its name.
        if (i + 1 >= args.size()) {
            std::cerr << "chromatoscribe-monkey: " << a << ": unknown option or missing value\n" << USAGE;
            return 2;
        }
        const std::string& value = args[++i];
        // --max-faults is read here first because number() fills a 64-bit integer and max_faults
        // is a size_t. Zero is refused for --session-events since sessions without events would
        // never bring run_monkey nearer its total.
        std::uint64_t n = 0;
        bool ok = true;
        if (a == "--events") ok = number(value, options.events);
        else if (a == "--seed") ok = number(value, options.seed);
        else if (a == "--session-events") ok = number(value, options.session_events) && options.session_events > 0;
        else if (a == "--max-faults") ok = number(value, n) && (options.max_faults = n, n > 0);
        else if (a == "--work") options.work_folder = value;
        else if (a == "--replay") replay = value;
        else ok = false;
        if (!ok) {
            std::cerr << "chromatoscribe-monkey: bad option " << a << ' ' << value << '\n' << USAGE;
            return 2;
        }
    }
    try {
        if (replay) {
            std::filesystem::create_directories(options.work_folder);
            // The tail and device come from the script's own header lines, so the replay starts
            // the program as the recorded session did.
            const auto fault = monkey::replay_script(*replay, monkey::session_kind_of_script(*replay),
                                                     options.work_folder / "drive-a");
            if (!fault) {
                std::cout << "no fault\n";
                return 0;
            }
            std::cout << "fault: " << *fault << '\n';
            return 1;
        }
        const monkey::MonkeyFigures figures = monkey::run_monkey(options);
        std::cout << monkey::describe(figures, options);
        return figures.faults.empty() ? 0 : 1;
    } catch (const std::exception& e) {
        // File system errors end here, and so does a wait without a number in a replayed script,
        // on which std::stoi throws.
        std::cerr << "chromatoscribe-monkey: " << e.what() << '\n';
        return 2;
    }
}
