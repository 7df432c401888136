#pragma once
// A virtual X server (Xvfb) for the window's tests, on a display number the
// server picks itself, so that tests running side by side never share one.

#include <sys/types.h>

#include <string>

namespace window_tests {

// Whether an Xvfb program is on the PATH.
bool xvfb_installed();

class VirtualDisplay {
public:
    // Starts the server and waits until it takes connections; `running()` says whether it did.
    VirtualDisplay();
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
