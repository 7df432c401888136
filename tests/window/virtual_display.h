#pragma once
// A virtual X server (Xvfb) for the window's tests, on a display number the
// server picks itself, so that tests running side by side never share one.

#include <sys/types.h>

#include <string>

namespace window_tests {

// Whether a program of this name is on the PATH.
bool program_installed(const std::string& name);
inline bool xvfb_installed() { return program_installed("Xvfb"); }

class VirtualDisplay {
public:
    // Starts the server with a screen of this many pixels, without a window
    // manager, and waits until it takes connections; `running()` says whether
    // it did. It keeps what its clients set (a keyboard) after the last one goes.
    explicit VirtualDisplay(int width = 1600, int height = 1200);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool running() const { return !name_.empty(); }
    // ":N", the value for DISPLAY.
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

}  // namespace window_tests
