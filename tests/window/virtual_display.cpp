/*
 * Keeps an Xvfb process running for as long as a VirtualDisplay lives. The constructor forks, the
 * child becomes the server and writes its display number into a pipe, and the parent reads that
 * number to build the name. If a step fails the name stays empty, which is how callers learn that
 * no server is running. The destructor stops the process and waits for it.
 */
#include "virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace window_tests {

namespace {

constexpr int STARTUP_TIMEOUT_MS = 20'000;

// Xvfb writes the display number it took, and a newline, once it accepts connections.
std::string read_display_number(int fd) {
    std::string number;
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        // The limit applies to each wait for a character, not to the whole number.
        if (poll(&ready, 1, STARTUP_TIMEOUT_MS) <= 0) return {};
        char c;
        if (read(fd, &c, 1) != 1) return {};
        if (c == '\n') return number;
        number += c;
    }
}

}  // namespace

bool program_installed(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && access((std::filesystem::path(folder) / name).c_str(), X_OK) == 0) return true;
    return false;
}

VirtualDisplay::VirtualDisplay(int width, int height) {
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        close(pipe_fds[0]);
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        std::string fd = std::to_string(pipe_fds[1]);
        // -noreset: the keyboard a test sets (setxkbmap) stays when its last client goes.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent must close its copy of the write end. Otherwise, if Xvfb cannot start, the read
    // would not see the pipe's end and would wait out the whole timeout.
    close(pipe_fds[1]);
    std::string number = pid_ > 0 ? read_display_number(pipe_fds[0]) : std::string();
    close(pipe_fds[0]);
    if (!number.empty()) name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
    // Without a child there is nothing to stop, and kill with -1 would signal other processes.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

}  // namespace window_tests
