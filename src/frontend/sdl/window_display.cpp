#include "frontend/sdl/window_display.h"

#include <filesystem>
#include <iostream>
#include <system_error>

namespace frontend {

namespace {

// Plain ASCII: in the C locale SDL's X11 backend puts anything else into
// WM_NAME as mangled bytes and leaves _NET_WM_NAME without the place.
constexpr const char* TITLE = "Chromatoscribe";
constexpr const char* TITLE_SEPARATOR = " - ";
constexpr Uint32 PICTURE_FORMAT = SDL_PIXELFORMAT_RGB888;  // 0x00RRGGBB, as ScaledPicture holds it

[[noreturn]] void fail(const char* what) { throw DisplayError(std::string(what) + ": " + SDL_GetError()); }

// The device a program renders on a graphics processor through, one per processor.
bool host_has_render_node() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
        if (entry.path().filename().string().starts_with("renderD")) return true;
    return false;
}

// Left to itself SDL presents the window's pixels through OpenGL, which on a
// host without a graphics processor is a software OpenGL. SDL_FRAMEBUFFER_ACCELERATION
// in the environment still has the last word.
void present_without_software_opengl() {
    if (!host_has_render_node()) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

// The part of the first display that windows may take, without its panels.
SDL_Rect usable_desktop() {
    SDL_Rect room{};
    if (SDL_GetDisplayUsableBounds(0, &room) != 0) SDL_GetDisplayBounds(0, &room);
    return room;
}

// Copies rows of the picture into its place in the window's pixels, in whatever layout those have.
void copy_rows(const ScaledPicture& picture, RowSpan rows, SDL_Surface* surface, const PictureRect& place) {
    auto width = static_cast<std::size_t>(picture.width);
    auto* target = static_cast<std::uint8_t*>(surface->pixels) + (place.y + rows.first) * surface->pitch +
                   place.x * surface->format->BytesPerPixel;
    SDL_ConvertPixels(picture.width, rows.end - rows.first, PICTURE_FORMAT, &picture.pixels[rows.first * width],
                      picture.width * static_cast<int>(sizeof(std::uint32_t)), surface->format->format, target,
                      surface->pitch);
}

}  // namespace

WindowDisplay::WindowDisplay(const Options& options) : scale_(options.scale), filter_(options.filter), title_(TITLE) {
    present_without_software_opengl();
    SDL_Rect room = usable_desktop();
    WindowSize size = window_size_for(scale_, {room.w, room.h});
    window_ = SDL_CreateWindow(TITLE, room.x + (room.w - size.width) / 2, room.y + (room.h - size.height) / 2,
                               size.width, size.height, SDL_WINDOW_RESIZABLE);
    if (window_ == nullptr) fail("cannot open a window");
    SDL_SetWindowMinimumSize(window_, MINIMUM_WINDOW_SIZE.width, MINIMUM_WINDOW_SIZE.height);
    if (SDL_GetWindowSurface(window_) == nullptr) {
        SDL_DestroyWindow(window_);
        fail("cannot draw in the window");
    }
    if (options.fullscreen)
        set_fullscreen(true);
    else
        repaint();
}

WindowDisplay::~WindowDisplay() { SDL_DestroyWindow(window_); }

void WindowDisplay::show(const machine::Frame& frame) {
    RowSpan changed = rows_that_differ(frame_, frame);
    frame_ = frame;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    PictureRect place = surface != nullptr ? picture_rect(surface->w, surface->h) : PictureRect{};
    // A new surface (the window was resized) holds nothing of the picture yet.
    bool drawn = surface != nullptr && surface == drawn_surface_ && place.width == picture_.width &&
                 place.height == picture_.height;
    if (!drawn) {
        picture_ = {};
        repaint();
        return;
    }
    RowSpan rows = rescale_rows(frame_, changed, filter_, picture_);
    if (rows.empty()) return;
    copy_rows(picture_, rows, surface, place);
    SDL_Rect band{place.x, place.y + rows.first, place.width, rows.end - rows.first};
    SDL_UpdateWindowSurfaceRects(window_, &band, 1);
}

void WindowDisplay::repaint() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    drawn_surface_ = surface;
    if (surface == nullptr) {
        std::cerr << "chromatoscribe: cannot draw in the window: " << SDL_GetError() << '\n';
        return;
    }
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    PictureRect place = picture_rect(surface->w, surface->h);
    if (place.width > 0 && place.height > 0) {
        // The picture is kept scaled to the frame shown; only a new size needs it scaled again.
        if (place.width != picture_.width || place.height != picture_.height)
            picture_ = scale_frame(frame_, place.width, place.height, filter_);
        copy_rows(picture_, {0, place.height}, surface, place);
    }
    SDL_UpdateWindowSurface(window_);
}

void WindowDisplay::fit_frame_on_desktop() {
    int top = 0, left = 0, bottom = 0, right = 0;
    if (frame_seen_ || SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) return;
    if (top == 0 && left == 0 && bottom == 0 && right == 0) return;
    frame_seen_ = true;
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return;
    SDL_Rect room = usable_desktop();
    room = {room.x + left, room.y + top, room.w - left - right, room.h - top - bottom};
    WindowSize size = window_size_for(scale_, {room.w, room.h});
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    if (width <= size.width && height <= size.height) return;
    SDL_SetWindowSize(window_, size.width, size.height);
    SDL_SetWindowPosition(window_, room.x + (room.w - size.width) / 2, room.y + (room.h - size.height) / 2);
}

void WindowDisplay::toggle_fullscreen() {
    set_fullscreen((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == 0);
}

// SDL asks the window manager to make the window full screen and takes it for
// the size of the desktop at once. Without a window manager nobody does it,
// and SDL and the X server would disagree on the window's size, the picture
// drawn for one size into a window of another. A window without a frame has
// no window manager looking after it (or one that lets it place itself), so
// such a window covers the desktop itself first and takes back its place and
// size afterwards; a window manager keeps and restores a framed one's.
void WindowDisplay::set_fullscreen(bool fullscreen) {
    if (fullscreen) {
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        int top = 0, left = 0, bottom = 0, right = 0;
        SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right);
        covers_desktop_itself_ = top == 0 && left == 0 && bottom == 0 && right == 0;
        if (covers_desktop_itself_) {
            SDL_Rect desktop{};
            SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &desktop);
            SDL_SetWindowPosition(window_, desktop.x, desktop.y);
            SDL_SetWindowSize(window_, desktop.w, desktop.h);
        }
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(window_, 0);
        if (covers_desktop_itself_) {
            SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
            SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        }
    }
    repaint();
}

void WindowDisplay::show_place_in_title(const char* place) {
    std::string title = *place != '\0' ? std::string(TITLE) + TITLE_SEPARATOR + place : std::string(TITLE);
    if (title == title_) return;
    title_ = title;
    SDL_SetWindowTitle(window_, title_.c_str());
}

std::optional<FramePoint> WindowDisplay::frame_point_at_window(int x, int y) const {
    // Mouse positions come in window coordinates; the picture is placed in the window's pixels.
    int window_width = 0, window_height = 0, pixel_width = 0, pixel_height = 0;
    SDL_GetWindowSize(window_, &window_width, &window_height);
    SDL_GetWindowSizeInPixels(window_, &pixel_width, &pixel_height);
    if (window_width <= 0 || window_height <= 0) return std::nullopt;
    return frame_point_at(picture_rect(pixel_width, pixel_height), x * pixel_width / window_width,
                          y * pixel_height / window_height);
}

}  // namespace frontend
