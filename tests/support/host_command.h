#pragma once
// A program of the host run as a user runs it, for the tests that need the
// real binaries in processes of their own: what it printed, and how it
// ended. A program that does not end within the time limit is killed.

#include <chrono>
#include <string>
#include <vector>

namespace testing_support {

struct CommandOutcome {
    int status = -1;  // the exit status; 128 + n when a signal n ended it
    std::string out;
    std::string errors;
    bool killed() const { return status > 128; }
};

// `command`: the program (found on PATH when it has no '/') and its
// arguments; `environment`: NAME=VALUE settings added to this process's.
CommandOutcome run_command(const std::vector<std::string>& command, const std::vector<std::string>& environment = {},
                           std::chrono::seconds time_limit = std::chrono::seconds(120));

// Whether a program of that name is on PATH.
bool command_exists(const std::string& name);

// The setting for a program run under strace: AddressSanitizer's options as
// this process has them, without the leak check, which cannot work in a
// traced process (a build without the sanitizers takes no notice).
std::string sanitizer_options_for_a_traced_run();

}  // namespace testing_support
