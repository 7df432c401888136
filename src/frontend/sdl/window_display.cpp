#include "frontend/sdl/window_display.h"

namespace frontend {

namespace {

constexpr const char* TITLE = "Chromatoscribe";
constexpr int MINIMUM_WIDTH = 320, MINIMUM_HEIGHT = 240;
static_assert(sizeof(machine::Rgb) == 3, "a frame's pixels are packed RGB bytes");

[[noreturn]] void fail(const char* what) { throw DisplayError(std::string(what) + ": " + SDL_GetError()); }

}  // namespace

WindowDisplay::WindowDisplay(const Options& options) : title_(TITLE) {
    WindowSize size = window_size_for(options.scale);
    Uint32 flags = SDL_WINDOW_RESIZABLE | (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window_ = SDL_CreateWindow(TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height, flags);
    if (window_ == nullptr) fail("cannot open a window");
    SDL_SetWindowMinimumSize(window_, MINIMUM_WIDTH, MINIMUM_HEIGHT);
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) {
        SDL_DestroyWindow(window_);
        fail("cannot draw in the window");
    }
    // Each of the adapter's pixels becomes a block of whole screen pixels, unblurred.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, machine::Frame::WIDTH,
                                 machine::Frame::HEIGHT);
    if (texture_ == nullptr) {
        SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
        fail("cannot make the picture's texture");
    }
    show(machine::Frame{});
}

WindowDisplay::~WindowDisplay() {
    SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
}

void WindowDisplay::show(const machine::Frame& frame) {
    SDL_UpdateTexture(texture_, nullptr, frame.pixels.data(), machine::Frame::WIDTH * sizeof(machine::Rgb));
    repaint();
}

void WindowDisplay::repaint() {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    PictureRect picture = picture_rect(width, height);
    SDL_Rect target{picture.x, picture.y, picture.width, picture.height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
}

void WindowDisplay::toggle_fullscreen() {
    bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    repaint();
}

void WindowDisplay::show_place_in_title(const char* place) {
    std::string title = std::string(TITLE) + " \u2014 " + place;
    if (title == title_) return;
    title_ = title;
    SDL_SetWindowTitle(window_, title_.c_str());
}

std::optional<FramePoint> WindowDisplay::frame_point_at_window(int x, int y) const {
    // Mouse positions come in window coordinates; the picture is placed in output pixels.
    int window_width = 0, window_height = 0, output_width = 0, output_height = 0;
    SDL_GetWindowSize(window_, &window_width, &window_height);
    SDL_GetRendererOutputSize(renderer_, &output_width, &output_height);
    if (window_width <= 0 || window_height <= 0) return std::nullopt;
    return frame_point_at(picture_rect(output_width, output_height), x * output_width / window_width,
                          y * output_height / window_height);
}

}  // namespace frontend
