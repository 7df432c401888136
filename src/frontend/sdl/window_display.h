#pragma once
// The window on the desktop and what it shows: the adapter's 640 x 200 frame
// scaled to 4:3 with black bars around it, full screen or not, a note over the
// picture's foot (window_notes.h) in the adapter's own characters, and a title
// that says where the program is.
//
// The picture is scaled here (../picture_scaling.h) and written into the
// window's own pixels, SDL's window surface, so the window shows the same
// pixels on any host. Where the host has a graphics processor SDL presents
// that surface through it; elsewhere it hands the pixels to the window system
// itself (MIT-SHM on X11), not through a software OpenGL that would take some
// 80 MB and a thread for each core to make the same copy.

#include <SDL.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "frontend/options.h"
#include "frontend/picture_geometry.h"
#include "frontend/picture_refresh.h"
#include "frontend/picture_scaling.h"
#include "machine/display/cga_renderer.h"

namespace frontend {

// The window could not be made; the text is SDL's reason.
class DisplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class WindowDisplay : public PictureOutput {
public:
    // Opens the window at the size `--scale` gives, or the largest that fits the
    // desktop, centred on it; full screen with `--fullscreen`.
    explicit WindowDisplay(const Options& options);
    ~WindowDisplay();
    WindowDisplay(const WindowDisplay&) = delete;
    WindowDisplay& operator=(const WindowDisplay&) = delete;

    // Shows this frame from now on; only the area that changed is scaled and drawn again.
    void show(const machine::Frame& frame) override;
    // Shows this note over the picture from now on (code page 437; "" for none).
    void show_note(const std::string& note);
    // Draws the whole window again at its size now: its pixels may have been
    // lost, or its size changed (uncovered, shown, restored, resized, full screen).
    void repaint();
    void toggle_fullscreen();
    // Once a window manager has put a frame around the window (which it does
    // after the window opens, and tells of no sooner), shrinks a window whose
    // frame does not fit the desktop to the largest 4:3 size whose frame does.
    // Called on the window's events until then.
    void fit_frame_on_desktop();
    // "Chromatoscribe - <place>", "Chromatoscribe" for no place; SDL is told only when it changes.
    void show_place_in_title(const char* place);
    void show_place(const char* place) override { show_place_in_title(place); }

    // The frame point under the mouse at window coordinates (x, y); none over the bars.
    std::optional<FramePoint> frame_point_at_window(int x, int y) const;

    SDL_Window* window() const { return window_; }

private:
    void set_fullscreen(bool fullscreen);
    // The window's pixels, when they hold the picture as last drawn at its place there.
    SDL_Surface* drawn_surface(PictureRect& place) const;
    // Copies an area of the picture into the window's pixels, the note over
    // it, and shows it.
    void present(SDL_Surface* surface, const PictureRect& place, Area area);
    // Where the note stands in the window; empty for none.
    SDL_Rect note_rect(const PictureRect& place) const;
    void draw_note(SDL_Surface* surface, const PictureRect& place) const;

    SDL_Window* window_ = nullptr;
    std::optional<int> scale_;
    PictureFilter filter_;
    bool frame_seen_ = false;
    machine::Frame frame_;
    ScaledPicture picture_;               // frame_ at the size it has in the window
    SDL_Surface* drawn_surface_ = nullptr;  // the window's pixels when they were last drawn whole
    SDL_Rect windowed_{};                 // where the window was before it went full screen
    bool covers_desktop_itself_ = false;  // for full screen, with no window manager to do it
    std::string title_;
    std::string note_;
};

}  // namespace frontend
