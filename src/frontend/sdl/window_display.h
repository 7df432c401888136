#pragma once
// The window on the desktop and what it shows: the adapter's 640 x 200 frame
// stretched to 4:3 with black bars around it, full screen or not, and a title
// that says where the program is.

#include <SDL.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "frontend/options.h"
#include "frontend/sdl/picture_geometry.h"
#include "machine/display/cga_renderer.h"

namespace frontend {

// The window could not be made; the text is SDL's reason.
class DisplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class WindowDisplay {
public:
    // Opens the window at the size `--scale` gives, full screen with `--fullscreen`.
    explicit WindowDisplay(const Options& options);
    ~WindowDisplay();
    WindowDisplay(const WindowDisplay&) = delete;
    WindowDisplay& operator=(const WindowDisplay&) = delete;

    // Shows this frame from now on.
    void show(const machine::Frame& frame);
    // Paints the frame shown last again (the window was uncovered or resized).
    void repaint();
    void toggle_fullscreen();
    // "Chromatoscribe — <place>"; SDL is told only when it changes.
    void show_place_in_title(const char* place);

    // The frame point under the mouse at window coordinates (x, y); none over the bars.
    std::optional<FramePoint> frame_point_at_window(int x, int y) const;

    SDL_Window* window() const { return window_; }

private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::string title_;
};

}  // namespace frontend
