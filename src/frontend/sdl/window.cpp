#include "frontend/sdl/window.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "frontend/sdl/bell_sound.h"
#include "frontend/sdl/latency_trace.h"
#include "frontend/sdl/pointing_devices.h"
#include "frontend/sdl/window_display.h"
#include "frontend/sdl/window_events.h"
#include "frontend/sdl/window_host.h"
#include "frontend/session.h"

namespace frontend {

namespace {

// For tests only: with CHROMA_WINDOW_EXIT_WHEN_SCRIPT_DONE=1 the window ends
// the run when its script is used up, as a headless run does (when the program
// then waits for a key, or one second after the script's last line), so that a
// test can start the real window with a script and compare its snapshots with
// a headless run's. Without it a script is a macro and the person carries on.
constexpr const char* EXIT_WHEN_SCRIPT_DONE = "CHROMA_WINDOW_EXIT_WHEN_SCRIPT_DONE";

bool environment_says_yes(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && std::strcmp(value, "1") == 0;
}

bool set_in_environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

int no_display(const std::string& why) {
    std::cerr << "chromatoscribe: no display to open a window on (" << why
              << "). Run it without a window: chromatoscribe --headless [--script FILE] [--screenshot FILE] ...\n";
    return 2;
}

// Why there is no desktop to open a window on, if there is none. A video
// driver chosen by name (SDL_VIDEODRIVER) may need neither variable.
std::optional<std::string> missing_desktop() {
    if (set_in_environment("SDL_VIDEODRIVER") || set_in_environment("DISPLAY") || set_in_environment("WAYLAND_DISPLAY"))
        return std::nullopt;
    return "neither DISPLAY nor WAYLAND_DISPLAY is set";
}

// SDL's drivers that draw nowhere a person can see. SDL falls back on one of
// them when no window system answers (DISPLAY names a server that is not
// there); only someone who asks for one by name gets it.
bool draws_nowhere(const char* driver) {
    for (const char* invisible : {"offscreen", "dummy", "evdev"})
        if (SDL_strcasecmp(driver, invisible) == 0) return true;
    return false;
}

// SDL_VIDEODRIVER is a driver's name, or several separated by commas.
bool asked_for(const char* driver) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    std::istringstream names(asked != nullptr ? asked : "");
    for (std::string name; std::getline(names, name, ',');)
        if (SDL_strcasecmp(name.c_str(), driver) == 0) return true;
    return false;
}

std::string nowhere_to_draw(const char* driver) {
    const char* display = std::getenv("DISPLAY");
    std::string where = display != nullptr && *display != '\0' ? std::string(" at DISPLAY ") + display : "";
    return "no window system answers" + where + "; SDL found only its " + driver + " driver";
}

// SDL for the length of the run. Its own signal handlers stay out: Ctrl+C in
// the terminal ends the process as it ends any other, and closing the window is
// the one way that asks first.
class SdlVideo {
public:
    SdlVideo() {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        started_ = SDL_Init(SDL_INIT_VIDEO) == 0;
    }
    ~SdlVideo() { SDL_Quit(); }
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
    bool started() const { return started_; }

private:
    bool started_ = false;
};

int run_in(WindowDisplay& display, Script script, const Options& options,
           const std::vector<platform::ProgramDefinition>& programs, LatencyTrace* trace) {
    BellSound bell;
    PointingDevices pointing(options.device);
    UnsavedWork work;
    WindowNotes notes(options.hints);
    WindowEvents events(display, pointing, options.keys, work, notes);
    WindowHost host(std::move(script), display, events, bell, work, notes, environment_says_yes(EXIT_WHEN_SCRIPT_DONE),
                    trace);
    Session session(host, options, programs);
    host.attach(session);
    // Every window session is recorded from boot, for Shift+F12 and --record.
    SessionRecorder& recorder = session.record_from_boot();
    events.record_with(recorder);
    pointing.plug_into(session.machine());
    recorder.game_port(session.machine().now(), session.machine().game_port());
    if (trace) trace->start();
    int status = run_to_end(session);
    if (trace) trace->write();
    return status;
}

}  // namespace

int run_window(const Options& options, Script script, const std::vector<platform::ProgramDefinition>& programs) {
    std::optional<LatencyTrace> trace;
    try {
        if (options.trace_latency) trace.emplace(*options.trace_latency);
    } catch (const TraceFileError& e) {
        std::cerr << "chromatoscribe: " << e.what() << '\n';
        return 2;
    }
    if (auto why = missing_desktop()) return no_display(*why);
    SdlVideo sdl;
    if (!sdl.started()) return no_display(SDL_GetError());
    const char* driver = SDL_GetCurrentVideoDriver();
    if (draws_nowhere(driver) && !asked_for(driver))
        return no_display(nowhere_to_draw(driver));
    try {
        WindowDisplay display(options);
        return run_in(display, std::move(script), options, programs, trace ? &*trace : nullptr);
    } catch (const DisplayError& e) {
        return no_display(e.what());
    }
}

}  // namespace frontend
