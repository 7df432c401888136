#pragma once
// A window as the X server holds it: where it is, its title properties and
// its pixels, read on a display with the X utilities (xwininfo and xprop from
// x11-utils, xwd from x11-apps) that tools/install-deps installs for the tests.

#include <string>
#include <vector>

#include "support/rgb_png.h"

namespace window_tests {

using testing_support::RgbImage;

// Whether xwininfo, xprop and xwd are on the PATH.
bool x_utilities_installed();

struct XWindow {
    unsigned long id = 0;
    int x = 0, y = 0, width = 0, height = 0;  // its place on the screen
};

// The windows of the display whose WM_CLASS instance is `instance`, as the server lists them now.
std::vector<XWindow> windows_of(const std::string& display, const std::string& instance);

// A text property such as WM_NAME or _NET_WM_NAME as xprop prints it, without
// the quotes (bytes it cannot print as octal escapes); empty when not set.
std::string text_property(const std::string& display, unsigned long window, const std::string& name);

// The window's pixels as the server holds them; throws std::runtime_error when xwd cannot read them.
RgbImage window_pixels(const std::string& display, unsigned long window);

}  // namespace window_tests
