#include "frontend/sdl/window_display.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "machine/cga_font.h"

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

// The note's colours: the adapter's bright white on its blue.
constexpr std::uint8_t NOTE_INK = 0xFF, NOTE_PAPER_BLUE = 0xAA;
constexpr int GLYPH_SIZE = 8;

// Copies an area of the picture into its place in the window's pixels, in whatever layout those have.
void copy_area(const ScaledPicture& picture, Area area, SDL_Surface* surface, const PictureRect& place) {
    auto width = static_cast<std::size_t>(picture.width);
    auto* target = static_cast<std::uint8_t*>(surface->pixels) + (place.y + area.rows.first) * surface->pitch +
                   (place.x + area.columns.first) * surface->format->BytesPerPixel;
    SDL_ConvertPixels(area.columns.size(), area.rows.size(), PICTURE_FORMAT,
                      &picture.pixels[area.rows.first * width + area.columns.first],
                      picture.width * static_cast<int>(sizeof(std::uint32_t)), surface->format->format, target,
                      surface->pitch);
}

Area whole(const ScaledPicture& picture) { return {{0, picture.height}, {0, picture.width}}; }

SDL_Rect window_rect(const PictureRect& place, Area area) {
    return {place.x + area.columns.first, place.y + area.rows.first, area.columns.size(), area.rows.size()};
}

Area picture_area(const PictureRect& place, const SDL_Rect& rect) {
    return {{rect.y - place.y, rect.y - place.y + rect.h}, {rect.x - place.x, rect.x - place.x + rect.w}};
}

// A glyph point is this many window pixels across and down: about as large
// as the adapter's characters on a 640 x 480 screen.
int note_scale(const PictureRect& place) { return std::max(1, place.height / 480); }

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
    Area changed = area_that_differs(frame_, frame);
    // Outside the area the frames are the same already.
    auto row = [](int y) { return static_cast<std::ptrdiff_t>(y) * machine::Frame::WIDTH; };
    std::copy(frame.pixels.begin() + row(changed.rows.first), frame.pixels.begin() + row(changed.rows.end),
              frame_.pixels.begin() + row(changed.rows.first));
    PictureRect place;
    SDL_Surface* surface = drawn_surface(place);
    if (surface == nullptr) {
        picture_ = {};
        repaint();
        return;
    }
    Area area = rescale_area(frame_, changed, filter_, picture_);
    if (!area.empty()) present(surface, place, area);
}

void WindowDisplay::show_note(const std::string& note) {
    if (note == note_) return;
    PictureRect place;
    SDL_Surface* surface = drawn_surface(place);
    if (surface == nullptr) {
        note_ = note;  // drawn with the picture when the window is drawn whole
        return;
    }
    SDL_Rect old = note_rect(place);
    note_ = note;
    if (old.w > 0) present(surface, place, picture_area(place, old));
    SDL_Rect now = note_rect(place);
    if (now.w > 0) present(surface, place, picture_area(place, now));
}

SDL_Surface* WindowDisplay::drawn_surface(PictureRect& place) const {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr || surface != drawn_surface_) return nullptr;
    place = picture_rect(surface->w, surface->h);
    // A new surface (the window was resized) holds nothing of the picture yet.
    if (place.width != picture_.width || place.height != picture_.height) return nullptr;
    return surface;
}

void WindowDisplay::present(SDL_Surface* surface, const PictureRect& place, Area area) {
    copy_area(picture_, area, surface, place);
    SDL_Rect rects[2] = {window_rect(place, area), note_rect(place)};
    bool under_note = SDL_HasIntersection(&rects[0], &rects[1]);
    if (under_note) draw_note(surface, place);
    SDL_UpdateWindowSurfaceRects(window_, rects, under_note ? 2 : 1);
}

SDL_Rect WindowDisplay::note_rect(const PictureRect& place) const {
    if (note_.empty()) return {};
    int scale = note_scale(place), glyph = GLYPH_SIZE * scale;
    int width = static_cast<int>(note_.size()) * glyph + glyph, height = 2 * glyph;
    SDL_Rect box{place.x + glyph, place.y + place.height - glyph - height, width, height};
    SDL_Rect picture{place.x, place.y, place.width, place.height}, shown{};
    if (!SDL_IntersectRect(&box, &picture, &shown)) return {};
    return shown;
}

// The note in the adapter's 8 x 8 characters on a band of its blue, cut off
// at the picture's edge.
void WindowDisplay::draw_note(SDL_Surface* surface, const PictureRect& place) const {
    SDL_Rect box = note_rect(place);
    if (box.w <= 0) return;
    int scale = note_scale(place), glyph = GLYPH_SIZE * scale;
    SDL_SetClipRect(surface, &box);
    SDL_FillRect(surface, &box, SDL_MapRGB(surface->format, 0, 0, NOTE_PAPER_BLUE));
    Uint32 ink = SDL_MapRGB(surface->format, NOTE_INK, NOTE_INK, NOTE_INK);
    int left = box.x + glyph / 2, top = box.y + glyph / 2;
    for (std::size_t i = 0; i < note_.size(); ++i) {
        auto rows = machine::glyph(static_cast<std::uint8_t>(note_[i]));
        for (int row = 0; row < GLYPH_SIZE; ++row)
            for (int column = 0; column < GLYPH_SIZE; ++column) {
                if ((rows[row] & (0x80 >> column)) == 0) continue;
                SDL_Rect point{left + static_cast<int>(i) * glyph + column * scale, top + row * scale, scale, scale};
                SDL_FillRect(surface, &point, ink);
            }
    }
    SDL_SetClipRect(surface, nullptr);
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
        copy_area(picture_, whole(picture_), surface, place);
        draw_note(surface, place);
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
