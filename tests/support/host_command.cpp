/*
 * Starts a host program in a forked child, with its output streams sent to temporary files and its
 * input empty, and waits for it to end. The parent then turns the wait status into one number,
 * reads both files back and removes them. Files rather than pipes mean that a program printing a
 * great deal cannot block while the parent waits. The other functions look only at this process's
 * own environment.
 */
#include "support/host_command.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

namespace fs = std::filesystem;

namespace {

std::string contents_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A file of its own in the tests' temporary folder, for a stream to go to.
fs::path fresh_file(const char* what) {
    std::string name = (fs::path(::testing::TempDir()) / (std::string("command-") + what + "-XXXXXX")).string();
    // mkstemp writes the unique name over the X's in place and creates the file, which is why the
    // string must be writable and the descriptor is closed at once.
    const int fd = ::mkstemp(name.data());
    if (fd >= 0) ::close(fd);
    return name;
}

}  // namespace

CommandOutcome run_command(const std::vector<std::string>& command, const std::vector<std::string>& environment,
                           std::chrono::seconds time_limit) {
    const fs::path out_file = fresh_file("out"), error_file = fresh_file("errors");
    // The time limit is the host's own `timeout`, which kills what outlives it.
    std::vector<std::string> argv{"timeout", "--signal=KILL", std::to_string(time_limit.count())};
    argv.insert(argv.end(), command.begin(), command.end());
    const pid_t child = ::fork();
    if (child == 0) {
        // A child that cannot set up its streams leaves by _exit, which runs none of the test
        // process's exit handlers and flushes none of its copied buffers.
        if (std::freopen(out_file.c_str(), "w", stdout) == nullptr || std::freopen(error_file.c_str(), "w", stderr) == nullptr ||
            std::freopen("/dev/null", "r", stdin) == nullptr)
            ::_exit(127);
        for (const std::string& setting : environment) ::putenv(const_cast<char*>(setting.c_str()));
        std::vector<char*> arguments;
        for (const std::string& a : argv) arguments.push_back(const_cast<char*>(a.c_str()));
        arguments.push_back(nullptr);
        ::execvp(arguments[0], arguments.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    CommandOutcome outcome;
    // A time-out counts as killed however it arrives: timeout's own exit status after KILL is 137,
    // and death by signal 9 gives 128 + 9 = 137 too.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.out = contents_of(out_file);
    outcome.errors = contents_of(error_file);
    std::error_code ec;
    fs::remove(out_file, ec);
    fs::remove(error_file, ec);
    return outcome;
}

std::string sanitizer_options_for_a_traced_run() {
    const char* options = std::getenv("ASAN_OPTIONS");
    // The leak setting goes last because a later option overrides an earlier one: "a=1" becomes
    // "ASAN_OPTIONS=a=1:detect_leaks=0".
    return std::string("ASAN_OPTIONS=") + (options != nullptr && *options != '\0' ? std::string(options) + ":" : "") +
           "detect_leaks=0";
}

bool command_exists(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path == nullptr ? "" : path);
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && ::access((fs::path(folder) / name).c_str(), X_OK) == 0) return true;
    return false;
}

}  // namespace testing_support
