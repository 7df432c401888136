#include "frontend/sdl/window_events.h"

#include <cctype>
#include <ctime>
#include <functional>
#include <exception>
#include <filesystem>
#include <iostream>

#include "frontend/sdl/keyboard_mapping.h"
#include "frontend/sdl/screenshot_name.h"
#include "machine/display/cga_renderer.h"
#include "machine/display/snapshots.h"
#include "machine/stop.h"

namespace frontend {

namespace {

enum QuitChoice { CANCEL = 0, QUIT = 1, NO_DIALOG = 2 };

// The picture exists only in the virtual PC's memory: closing loses what was not saved.
QuitChoice ask_before_quitting(SDL_Window* parent, const std::string& question) {
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, QUIT, "Quit"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, CANCEL, "Cancel"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_WARNING | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = parent;
    box.title = "Chromatoscribe";
    box.message = question.c_str();
    box.numbuttons = SDL_arraysize(buttons);
    box.buttons = buttons;
    int choice = CANCEL;
    if (SDL_ShowMessageBox(&box, &choice) < 0) return NO_DIALOG;
    return choice == QUIT ? QUIT : CANCEL;
}

bool alt_held(const SDL_KeyboardEvent& key) { return (key.keysym.mod & KMOD_ALT) != 0; }

// What a pointing device's event did, as work.
std::optional<UnsavedWork::Input> work_of(const SDL_Event& event) {
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_CONTROLLERBUTTONDOWN: return UnsavedWork::Input::button_down;
    case SDL_MOUSEBUTTONUP:
    case SDL_CONTROLLERBUTTONUP: return UnsavedWork::Input::button_up;
    case SDL_MOUSEMOTION:
    case SDL_CONTROLLERAXISMOTION: return UnsavedWork::Input::moved;
    default: return std::nullopt;
    }
}

}  // namespace

void WindowEvents::handle(const SDL_Event& event, machine::Machine& machine) {
    // A key waiting for its text goes before anything that comes after it.
    if (event.type != SDL_TEXTINPUT) keys_.finish(machine);
    switch (event.type) {
    case SDL_QUIT: close_if_confirmed(); return;
    case SDL_WINDOWEVENT: handle_window_event(event.window, machine); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (handle_window_key(event.key, machine)) return;
        if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
            pointing_.key_went_down();
            if (auto make = make_code_for(event.key.keysym.scancode)) work_.key_pressed(*make);
            notes_.key_pressed();
        }
        [[fallthrough]];
    case SDL_TEXTINPUT: keys_.handle(event, machine); return;
    default: break;
    }
    if (!pointing_.handle(event, machine, display_)) return;
    if (auto work = work_of(event)) work_.input(*work);
}

// The window's own keys never reach the PC, and neither does the Enter of
// Alt+Enter (its release finds the PC's Enter up and is dropped too).
bool WindowEvents::handle_window_key(const SDL_KeyboardEvent& key, machine::Machine& machine) {
    SDL_Scancode scancode = key.keysym.scancode;
    bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
    bool window_key = scancode == SDL_SCANCODE_F11 || scancode == SDL_SCANCODE_F12 || (enter && alt_held(key));
    if (!window_key) return false;
    if (key.type != SDL_KEYDOWN || key.repeat != 0) return true;
    if (scancode == SDL_SCANCODE_F12 && (key.keysym.mod & KMOD_SHIFT) != 0)
        write_recording(machine);
    else if (scancode == SDL_SCANCODE_F12)
        write_screenshot(machine);
    else
        display_.toggle_fullscreen();
    return true;
}

void WindowEvents::handle_window_event(const SDL_WindowEvent& window, machine::Machine& machine) {
    display_.fit_frame_on_desktop();
    switch (window.event) {
    // The window's pixels may be gone, or the picture's place in it has moved.
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: display_.repaint(); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: keys_.release_all(machine); break;
    default: break;
    }
}

void WindowEvents::script_event_applied(const ScriptEvent& event) {
    if (event.kind == ScriptEvent::Kind::key_down) pointing_.key_went_down();
    work_.script_event(event);
}

void WindowEvents::close_if_confirmed() {
    QuitChoice choice = work_.may_be_lost() ? ask_before_quitting(display_.window(), work_.question()) : QUIT;
    if (choice == NO_DIALOG) {
        // Without a way to ask, a second close is the answer.
        if (!closing_without_dialog_) {
            std::cerr << "chromatoscribe: cannot ask before closing (" << SDL_GetError() << "). " << work_.what_is_lost()
                      << " Close the window again to quit.\n";
            closing_without_dialog_ = true;
            return;
        }
        choice = QUIT;
    }
    if (choice == QUIT) throw machine::MachineStop{machine::MachineStop::Reason::host_ended, "the window was closed"};
}

namespace {

// One of the window's own files: in the current folder under a new name
// stamped with the time, said on standard output and in a note, or why not.
void write_new_file(WindowNotes& notes, machine::Ticks now, const std::string& what, const std::string& extension,
                    const std::function<void(const std::filesystem::path&)>& write) {
    std::time_t clock = std::time(nullptr);
    std::tm local{};
    localtime_r(&clock, &local);
    std::string lower = what;
    lower.front() = static_cast<char>(std::tolower(static_cast<unsigned char>(lower.front())));
    try {
        std::filesystem::path file = free_screenshot_path(std::filesystem::current_path(), local, extension);
        write(file);
        std::cout << "chromatoscribe: " << lower << ' ' << file.filename().string() << '\n' << std::flush;
        notes.note(what + " " + file.filename().string(), now);
    } catch (const std::exception& e) {
        std::cerr << "chromatoscribe: no " << lower << ": " << e.what() << '\n';
        notes.note("No " + lower + ": " + e.what(), now);
    }
}

}  // namespace

// The input from boot to now.
void WindowEvents::write_recording(machine::Machine& machine) {
    if (!recorder_) return;
    write_new_file(notes_, machine.now(), "Recording", ".script",
                   [&](const std::filesystem::path& file) { recorder_->write(file, machine.now()); });
}

void WindowEvents::write_screenshot(machine::Machine& machine) {
    write_new_file(notes_, machine.now(), "Screenshot", ".png", [&](const std::filesystem::path& file) {
        machine::write_png(machine::render_frame(machine.memory(), machine.cga()), file);
    });
}

}  // namespace frontend
