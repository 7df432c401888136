// The window's own handling of events, on a real window of a virtual X
// server without a window manager: its keys (F12 screenshot, F11 and
// Alt+Enter full screen) stay out of the PC, full screen on and off leaves the
// picture in the window, the mouse over the picture is the pad, and the title
// the X server holds follows the adapter's mode.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend/game_port_calibration.h"
#include "frontend/options.h"
#include "frontend/picture_refresh.h"
#include "frontend/sdl/pointing_devices.h"
#include "frontend/sdl/window_display.h"
#include "frontend/sdl/window_events.h"
#include "frontend/session_recorder.h"
#include "machine/machine.h"
#include "support/rgb_png.h"
#include "support/test_host.h"
#include "virtual_display.h"
#include "window_picture.h"
#include "x_window.h"

namespace {

namespace fs = std::filesystem;

// Builds a key event by hand. The event never goes through SDL's queue, so SDL's own modifier
// state does not follow it: a modifier held with the key has to come in `mod`. Only the scancode
// is filled in; keysym.sym stays 0.
SDL_Event key_event(Uint32 type, SDL_Scancode scancode, Uint16 mod = KMOD_NONE) {
    SDL_Event event{};
    event.type = type;
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    return event;
}

SDL_Event mouse_motion(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// The button's x and y stay 0. Tests that send this check the button bit afterwards, not the
// position.
SDL_Event mouse_button(Uint32 type) {
    SDL_Event event{};
    event.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    return event;
}

SDL_Event window_event(SDL_WindowEventID id) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = id;
    return event;
}

// The window's id on the X server, for tools that look at it from outside SDL. Gives 0, which is
// no window in X, when SDL cannot tell or runs on another video driver.
unsigned long x_window_of(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo reads this version first and fails when it is not filled in.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
}

// Each test gets its own X server, window, pad and machine. Events go straight into WindowEvents
// through handle(); the results are read from the machine's ports and keyboard, from notes_, or
// back from the X server. The order in SetUp matters: server, DISPLAY, SDL, window, then the
// handler that is given them.
class WindowEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here still runs TearDown, with the pointers below not yet made.
        if (!window_tests::xvfb_installed()) GTEST_SKIP() << "Xvfb is not installed";
        if (!window_tests::x_utilities_installed()) GTEST_SKIP() << "xwininfo, xprop or xwd is not installed";
        x_server_ = std::make_unique<window_tests::VirtualDisplay>();
        ASSERT_TRUE(x_server_->running()) << "Xvfb did not start";
        const char* display = std::getenv("DISPLAY");
        // Copied into a string at once, for the setenv below may invalidate what getenv returned.
        if (display) saved_display_ = display;
        // SDL connects to the server DISPLAY names when its video starts, so this has to come
        // before SDL_Init.
        setenv("DISPLAY", x_server_->name().c_str(), 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        options_ = frontend::parse_command_line({"--device", "pad", "--scale", "2"});
        display_ = std::make_unique<frontend::WindowDisplay>(options_);
        pointing_ = std::make_unique<frontend::PointingDevices>(options_.device);
        events_ = std::make_unique<frontend::WindowEvents>(*display_, *pointing_, options_.keys, work_, notes_);
        pointing_->plug_into(m_);
    }
    void TearDown() override {
        // Taken down in reverse: the handler before the display and pointing devices it was given,
        // the window before SDL_Quit. The X server is a member and goes after TearDown, so SDL can
        // still close its connection to it.
        events_.reset();
        pointing_.reset();
        display_.reset();
        if (x_server_) SDL_Quit();
        if (saved_display_)
            setenv("DISPLAY", saved_display_->c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

    void handle(const SDL_Event& event) { events_->handle(event, m_); }

    // Presses and releases a key, then lets the window take in what the X server says back.
    void press(SDL_Scancode scancode, Uint16 mod = KMOD_NONE) {
        handle(key_event(SDL_KEYDOWN, scancode, mod));
        handle(key_event(SDL_KEYUP, scancode, mod));
        // SDL_PollEvent also fetches what has come in from the X server, such as a new window
        // size. Handing these on to handle() does what a running program's event loop would do.
        SDL_Event event;
        while (SDL_PollEvent(&event)) handle(event);
    }

    // The window as the X server holds it.
    testing_support::RgbImage window_pixels() {
        // Read back from the X server, not from SDL, so a picture that was drawn but did not
        // arrive shows as a difference.
        return window_tests::window_pixels(x_server_->name(), x_window_of(display_->window()));
    }
    std::string x_title(const char* property) {
        return window_tests::text_property(x_server_->name(), x_window_of(display_->window()), property);
    }

    // Empties the keyboard's output as it reads: a second call returns just the codes sent since
    // the first.
    std::vector<std::uint8_t> codes_sent() {
        std::vector<std::uint8_t> codes;
        while (m_.keyboard().has_output()) codes.push_back(m_.keyboard().take_output());
        return codes;
    }

    std::unique_ptr<window_tests::VirtualDisplay> x_server_;
    std::optional<std::string> saved_display_;
    // Stands before m_, which is constructed with it and destroyed before it.
    testing_support::TestHost host_;
    machine::Machine m_{host_};
    frontend::Options options_;
    std::unique_ptr<frontend::WindowDisplay> display_;
    std::unique_ptr<frontend::PointingDevices> pointing_;
    frontend::UnsavedWork work_;
    frontend::WindowNotes notes_{true};
    std::unique_ptr<frontend::WindowEvents> events_;
};

TEST_F(WindowEventsTest, AltEnterAndF11ToggleFullScreenAndNeverReachThePc) {
    // SDL_WINDOW_FULLSCREEN_DESKTOP includes the bit of SDL_WINDOW_FULLSCREEN, so this is true for
    // either kind of full screen.
    auto fullscreen = [&] { return (SDL_GetWindowFlags(display_->window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; };
    ASSERT_FALSE(fullscreen());
    handle(key_event(SDL_KEYDOWN, SDL_SCANCODE_LALT));
    handle(key_event(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT));
    handle(key_event(SDL_KEYUP, SDL_SCANCODE_RETURN, KMOD_LALT));
    handle(key_event(SDL_KEYUP, SDL_SCANCODE_LALT));
    EXPECT_TRUE(fullscreen());
    handle(key_event(SDL_KEYDOWN, SDL_SCANCODE_F11));
    handle(key_event(SDL_KEYUP, SDL_SCANCODE_F11));
    EXPECT_FALSE(fullscreen());
    // A plain Enter after the toggles shows that the key is held back with Alt alone. It gives the
    // last two codes expected below, 0x1C down and 0x9C (0x1C + 0x80) up.
    handle(key_event(SDL_KEYDOWN, SDL_SCANCODE_RETURN));
    handle(key_event(SDL_KEYUP, SDL_SCANCODE_RETURN));
    // Alt itself is the PC's; the Enter of Alt+Enter and F11 are not.
    EXPECT_EQ(codes_sent(), (std::vector<std::uint8_t>{0x38, 0xB8, 0x1C, 0x9C}));
}

TEST_F(WindowEventsTest, F12WritesTheAdaptersFrameIntoTheCurrentFolderUnderANewName) {
    // The process id keeps test programs that run at the same time out of each other's folders.
    fs::path folder = fs::temp_directory_path() / ("chroma-f12-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::path previous = fs::current_path();
    // The current folder belongs to the whole process. It is put back before the checks, so an
    // ASSERT that returns early does not leave the following tests in this folder.
    fs::current_path(folder);
    // A white character in the top-left cell of the text page.
    m_.cga().write_mode(machine::cga_mode::TEXT_80_COLUMNS | machine::cga_mode::VIDEO_ON);
    // 0xDB is the solid block of the PC's character set and 0x0F its attribute, bright white on
    // black, so every pixel of the cell is lit.
    m_.memory().write8(0xB8000, 0xDB);
    m_.memory().write8(0xB8001, 0x0F);
    handle(key_event(SDL_KEYDOWN, SDL_SCANCODE_F12));
    handle(key_event(SDL_KEYUP, SDL_SCANCODE_F12));
    // A second shot straight after the first must get a name of its own and not overwrite it.
    handle(key_event(SDL_KEYDOWN, SDL_SCANCODE_F12));
    fs::current_path(previous);

    std::vector<fs::path> shots;
    for (const auto& entry : fs::directory_iterator(folder)) shots.push_back(entry.path());
    ASSERT_EQ(shots.size(), 2u);
    // The window's note names the file written last.
    std::string note = notes_.at(m_.now());
    // rfind with position 0 finds the text at the very start or not at all: it tests a prefix. The
    // file's name is what follows the note's first space.
    EXPECT_EQ(note.rfind("Screenshot chromatoscribe-", 0), 0u) << note;
    EXPECT_TRUE(fs::exists(folder / note.substr(note.find(' ') + 1))) << note;
    for (const fs::path& shot : shots) {
        EXPECT_EQ(shot.filename().string().rfind("chromatoscribe-", 0), 0u) << shot;
        auto png = testing_support::read_png(shot);
        EXPECT_EQ(png.width, 640);
        EXPECT_EQ(png.height, 200);
        EXPECT_EQ(png.rgb[0], 0xFF);                        // the block at the corner
        // Three bytes a pixel: column 320 of row 100 has its red at 3 * 64320 = 192960.
        EXPECT_EQ(png.rgb[3 * (100 * 640 + 320)], 0x00);    // the blank middle
    }
    EXPECT_TRUE(codes_sent().empty());
    fs::remove_all(folder);
}

TEST_F(WindowEventsTest, ShiftF12WritesTheRecordingSoFarIntoTheCurrentFolderUnderANewNameAndNeverReachesThePc) {
    fs::path folder = fs::temp_directory_path() / ("chroma-shift-f12-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    frontend::SessionRecorder recorder(options_, machine::DateTime{2026, 12, 25, 14, 0, 0, 0});
    // Scan code 0x1E is the A key. Going down 100 ms after the start, it becomes the lines "wait
    // 100ms" and "down a" expected below.
    recorder.key(machine::ticks_from_milliseconds(100), 0x1E, true);
    events_->record_with(recorder);
    fs::path previous = fs::current_path();
    fs::current_path(folder);
    for (int twice = 0; twice < 2; ++twice) {
        handle(key_event(SDL_KEYDOWN, SDL_SCANCODE_F12, KMOD_LSHIFT));
        handle(key_event(SDL_KEYUP, SDL_SCANCODE_F12, KMOD_LSHIFT));
    }
    fs::current_path(previous);

    std::vector<fs::path> recordings;
    for (const auto& entry : fs::directory_iterator(folder)) recordings.push_back(entry.path());
    std::sort(recordings.begin(), recordings.end());
    ASSERT_EQ(recordings.size(), 2u) << "a new name each time";
    const std::string note = notes_.at(m_.now());
    EXPECT_EQ(note.rfind("Recording chromatoscribe-", 0), 0u) << note;
    EXPECT_TRUE(fs::exists(folder / note.substr(note.find(' ') + 1))) << note;
    for (const fs::path& file : recordings) {
        EXPECT_EQ(file.extension(), ".script") << file;
        std::ifstream in(file);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        // Nothing here runs the machine, so m_.now() is still the time at which both files were
        // written, and the recorder gives the same text again.
        EXPECT_EQ(text, recorder.script_text(m_.now())) << file;
        EXPECT_EQ(text.rfind("clock 2026-12-25 14:00:00\ndevice pad\nwait 100ms\ndown a\n", 0), 0u) << text;
    }
    EXPECT_TRUE(codes_sent().empty());
    fs::remove_all(folder);
}

TEST_F(WindowEventsTest, AScreenshotThatCannotBeWrittenSaysSoInTheWindowsNote) {
    // The current folder is gone: nothing can be written in it.
    fs::path folder = fs::temp_directory_path() / ("chroma-f12-gone-" + std::to_string(getpid()));
    fs::create_directories(folder);
    // Has to be read before the folder is removed: afterwards asking for the current folder fails.
    fs::path previous = fs::current_path();
    fs::current_path(folder);
    fs::remove(folder);
    handle(key_event(SDL_KEYDOWN, SDL_SCANCODE_F12));
    fs::current_path(previous);
    std::string note = notes_.at(m_.now());
    EXPECT_EQ(note.rfind("No screenshot: ", 0), 0u) << note;
}

TEST_F(WindowEventsTest, MouseOverThePictureIsThePadsPen) {
    // The 640 x 480 window shows the 640 x 200 frame 2.4 times as high.
    handle(mouse_motion(320, 240));
    // The pad has 320 x 200 points: 320 / 2 = 160 across and 240 / 2.4 = 100 down. The far corner
    // below rounds down: 639 / 2 gives 319, 479 / 2.4 gives 199.
    EXPECT_EQ(m_.game_port().axis(0), frontend::pad_x_count(160));
    EXPECT_EQ(m_.game_port().axis(1), frontend::pad_y_count(100));
    handle(mouse_motion(639, 479));
    EXPECT_EQ(m_.game_port().axis(0), frontend::pad_x_count(319));
    EXPECT_EQ(m_.game_port().axis(1), frontend::pad_y_count(199));

    handle(mouse_button(SDL_MOUSEBUTTONDOWN));
    EXPECT_EQ(m_.game_port().read() & 0x10, 0) << "button 0 reads 0 while pressed";
    handle(mouse_button(SDL_MOUSEBUTTONUP));
    EXPECT_NE(m_.game_port().read() & 0x10, 0);

    // With the mouse outside the window the pen is off the pad, which both axes report with the
    // same count.
    handle(window_event(SDL_WINDOWEVENT_LEAVE));
    EXPECT_EQ(m_.game_port().axis(0), frontend::PAD_OFF_COUNT);
    EXPECT_EQ(m_.game_port().axis(1), frontend::PAD_OFF_COUNT);
}

TEST_F(WindowEventsTest, TitleTheXServerHoldsNamesNoScreenDuringTheBannerThenTheMenuInTextModeAndTheEditScreenInGraphics) {
    struct Case {
        std::uint8_t mode;
        bool at_prompt;
        const char* title;
        bool key_wait_began = true;  // before the case
    };
    // The order counts, as one PictureRefresh serves all the cases: once key_wait_began() has been
    // called the banner is over, so its two cases come first. The case with VIDEO_ON alone is
    // 40-column text, neither graphics nor 80 columns.
    const Case cases[] = {
        // The banner: on the graphics screen stand-alone, on the text screen resident.
        {machine::cga_mode::GRAPHICS | machine::cga_mode::VIDEO_ON, false, "Chromatoscribe", false},
        {machine::cga_mode::TEXT_80_COLUMNS | machine::cga_mode::VIDEO_ON, false, "Chromatoscribe", false},
        {machine::cga_mode::TEXT_80_COLUMNS | machine::cga_mode::VIDEO_ON, false, "Chromatoscribe - menu"},
        {machine::cga_mode::GRAPHICS | machine::cga_mode::VIDEO_ON, false, "Chromatoscribe - edit screen"},
        {machine::cga_mode::VIDEO_ON, false, "Chromatoscribe - menu"},
        {machine::cga_mode::TEXT_80_COLUMNS | machine::cga_mode::VIDEO_ON, true, "Chromatoscribe - prompt"},
        {machine::cga_mode::GRAPHICS | machine::cga_mode::VIDEO_ON, true, "Chromatoscribe - prompt"},
    };
    frontend::PictureRefresh refresh;
    machine::Ticks now = 0;
    for (const Case& c : cases) {
        if (c.key_wait_began) refresh.key_wait_began();
        m_.cga().write_mode(c.mode);
        // Time moves on by a whole frame interval for each case, so every update has a new frame
        // due.
        refresh.update(m_, *display_, now += frontend::PictureRefresh::FRAME_INTERVAL, c.at_prompt);
        // What a window manager reads: the old Latin-1 name and the UTF-8 one.
        EXPECT_EQ(x_title("WM_NAME"), c.title);
        EXPECT_EQ(x_title("_NET_WM_NAME"), c.title);
    }
}

// Fine stripes across and down, which any misplacement of the picture shows.
machine::Frame striped_frame() {
    machine::Frame frame;
    // The pixel at x 17, y 3 gets colour (2 + 3) % 16 = 5. A shift by one row or by eight columns
    // changes every pixel's colour number by one.
    for (int y = 0; y < machine::Frame::HEIGHT; ++y)
        for (int x = 0; x < machine::Frame::WIDTH; ++x)
            frame.pixels[y * machine::Frame::WIDTH + x] = machine::CGA_COLOURS[(x / 8 + y) % 16];
    return frame;
}

TEST_F(WindowEventsTest, AFrameThatChangesInAFewRowsLeavesTheWindowShowingItWhole) {
    machine::Frame frame = striped_frame();
    display_->show(frame);
    // A cursor's two scan lines turn white, then the cursor blinks off again.
    for (int y : {102, 103})
        for (int x = 80; x < 88; ++x) frame.pixels[y * machine::Frame::WIDTH + x] = machine::CGA_COLOURS[15];
    // Differs from the frame shown before in two rows alone, at the width of one character. The
    // stripes there were colours 0 and 1, so turning white is a real change in both.
    display_->show(frame);
    EXPECT_TRUE(window_pixels() == window_tests::window_showing(frame, 640, 480)) << "the cursor's rows";
    // Compared with a fresh frame, so white left over from the cursor would show.
    display_->show(striped_frame());
    EXPECT_TRUE(window_pixels() == window_tests::window_showing(striped_frame(), 640, 480)) << "the cursor gone";
}

TEST_F(WindowEventsTest, WithoutAWindowManagerFullScreenOnAndOffShowsThePictureAtTheWindowsNewSize) {
    machine::Frame frame = striped_frame();
    display_->show(frame);
    ASSERT_EQ(window_pixels(), window_tests::window_showing(frame, 640, 480));

    press(SDL_SCANCODE_F11);
    testing_support::RgbImage full = window_pixels();
    // The size of the virtual screen. It has the window's 4:3 shape, but the frame is now scaled
    // 2.5 times across and 6 times down.
    EXPECT_EQ(full.width, 1600);
    EXPECT_EQ(full.height, 1200);
    EXPECT_TRUE(full == window_tests::window_showing(frame, 1600, 1200)) << "full screen does not show the picture";

    // No event for Alt itself is sent: the modifier in the Enter event is enough to switch back.
    press(SDL_SCANCODE_RETURN, KMOD_LALT);
    testing_support::RgbImage windowed = window_pixels();
    EXPECT_EQ(windowed.width, 640);
    EXPECT_EQ(windowed.height, 480);
    EXPECT_TRUE(windowed == window_tests::window_showing(frame, 640, 480)) << "the window back from full screen does not show the picture";
}

}  // namespace
