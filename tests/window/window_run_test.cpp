// The real window, started on a virtual X server without a window manager:
// with a script and the command line's snapshots it shows what a headless run
// of the same script shows (the same pixels, the same frame buffer bytes);
// full screen it shows the picture; it fits the screen whatever the scale;
// keys typed on the virtual server's keyboard are traced to the frames that
// show them; the mouse and the keys work together on any keyboard layout,
// with a hot key the X server leaves alone, and notes show in the window
// only; and without a display to open it on it says so.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/rgb_png.h"
#include "virtual_display.h"
#include "window_picture.h"
#include "x_window.h"

namespace {

namespace fs = std::filesystem;
using testing_support::read_png;

constexpr int RUN_TIMEOUT_SECONDS = 60;
constexpr int SCREEN_WIDTH = 1280, SCREEN_HEIGHT = 1024;
constexpr auto LOOK_INTERVAL = std::chrono::milliseconds(50);

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string file_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The real window running in the background while a test looks at it; ended when the test is done.
class RunningWindow {
public:
    RunningWindow(const fs::path& folder, const std::string& display, const std::vector<std::string>& arguments) {
        std::vector<std::string> words{CHROMATOSCRIBE_BINARY};
        words.insert(words.end(), arguments.begin(), arguments.end());
        pid_ = fork();
        if (pid_ != 0) return;
        int output = open((folder / "output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
        if (chdir(folder.c_str()) != 0) _exit(127);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ~RunningWindow() {
        if (!running()) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    RunningWindow(const RunningWindow&) = delete;
    RunningWindow& operator=(const RunningWindow&) = delete;

    bool running() const {
        if (pid_ > 0 && !ended_ && waitpid(pid_, nullptr, WNOHANG) != 0) ended_ = true;
        return pid_ > 0 && !ended_;
    }

private:
    pid_t pid_ = -1;
    mutable bool ended_ = false;  // and its status collected
};

// Looks again and again, while the window runs, until what it sees is right; gives up after a while.
bool eventually(const RunningWindow& window, const std::function<bool()>& seen) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(RUN_TIMEOUT_SECONDS);
    while (window.running() && std::chrono::steady_clock::now() < deadline) {
        if (seen()) return true;
        std::this_thread::sleep_for(LOOK_INTERVAL);
    }
    return false;
}

// Waits for the run to end by itself; false when it still runs at the time-out.
bool ends(const RunningWindow& window) {
    eventually(window, [] { return false; });
    return !window.running();
}

class WindowRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!window_tests::xvfb_installed()) GTEST_SKIP() << "Xvfb is not installed";
        if (!window_tests::x_utilities_installed()) GTEST_SKIP() << "xwininfo, xprop or xwd is not installed";
        display_ = std::make_unique<window_tests::VirtualDisplay>(SCREEN_WIDTH, SCREEN_HEIGHT);
        ASSERT_TRUE(display_->running()) << "Xvfb did not start";
        root_ = fs::temp_directory_path() /
                ("chroma-window-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "window");
        fs::create_directories(root_ / "headless");
    }
    void TearDown() override {
        if (!root_.empty()) fs::remove_all(root_);
    }

    // Writes the script into both folders.
    void write_script(const std::string& text) {
        for (const char* folder : {"window", "headless"}) std::ofstream(root_ / folder / "script.txt") << text;
    }

    // Runs chromatoscribe in the folder with these arguments; returns its exit status.
    int run(const char* folder, const std::vector<std::string>& arguments) {
        std::ostringstream command;
        command << "cd " << quoted((root_ / folder).string()) << " && env DISPLAY=" << display_->name()
                << " CHROMA_WINDOW_EXIT_WHEN_SCRIPT_DONE=1 SDL_AUDIODRIVER=dummy timeout " << RUN_TIMEOUT_SECONDS << ' '
                << quoted(CHROMATOSCRIBE_BINARY);
        for (const std::string& a : arguments) command << ' ' << quoted(a);
        command << " >output.txt 2>&1";
        int status = std::system(command.str().c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Runs the window and the headless runner with the same arguments.
    void run_both(std::vector<std::string> arguments) {
        ASSERT_EQ(run("window", arguments), 0) << file_text(root_ / "window" / "output.txt");
        arguments.insert(arguments.begin(), "--headless");
        ASSERT_EQ(run("headless", arguments), 0) << file_text(root_ / "headless" / "output.txt");
    }

    void expect_same_png(const std::string& name) {
        auto window = read_png(root_ / "window" / name), headless = read_png(root_ / "headless" / name);
        EXPECT_EQ(window.width, 640);
        EXPECT_EQ(window.height, 200);
        EXPECT_TRUE(window == headless) << name << " differs between the window and the headless run";
    }

    void expect_same_file(const std::string& name) {
        ASSERT_TRUE(fs::exists(root_ / "window" / name)) << name;
        EXPECT_EQ(file_text(root_ / "window" / name), file_text(root_ / "headless" / name)) << name;
    }

    bool shows_something(const std::string& name) { return window_tests::shows_something(read_png(root_ / "window" / name)); }

    // The program's window, once the X server has it.
    std::optional<window_tests::XWindow> our_window() {
        auto windows = window_tests::windows_of(display_->name(), "chromatoscribe");
        if (windows.empty()) return std::nullopt;
        return windows.front();
    }

    // The edit screen as a headless run of `script` shows it at the end.
    machine::Frame headless_edit_screen(const std::string& script) {
        std::ofstream(root_ / "headless" / "edit.txt") << script;
        EXPECT_EQ(run("headless", {"--headless", "--script", "edit.txt", "--screenshot", "edit.png"}), 0);
        return window_tests::frame_of(read_png(root_ / "headless" / "edit.png"));
    }

    std::unique_ptr<window_tests::VirtualDisplay> display_;
    fs::path root_;
};

TEST_F(WindowRunTest, BannerSnapshotsOfTheMacroMatchTheHeadlessRun) {
    write_script("# during the banner's pause\nwait 1s\nscreenshot banner.png\ndump-vram banner.bin\n");
    run_both({"--script", "script.txt", "--screenshot", "end.png", "--dump-vram", "end.bin"});
    expect_same_png("banner.png");
    expect_same_file("banner.bin");
    EXPECT_TRUE(shows_something("banner.png")) << "the banner's snapshot is blank";
    expect_same_png("end.png");
    expect_same_file("end.bin");
}

TEST_F(WindowRunTest, TextScreenOfTheResidentInstallMatchesTheHeadlessRun) {
    write_script("wait 100ms\n");
    run_both({"--script", "script.txt", "--screenshot", "text.png", "--dump-vram", "text.bin", "--dump-text", "text.txt",
              "/b"});
    expect_same_png("text.png");
    expect_same_file("text.bin");
    expect_same_file("text.txt");
    EXPECT_TRUE(shows_something("text.png")) << "the text screen is blank";
}

TEST_F(WindowRunTest, FullScreenWithoutAWindowManagerShowsTheEditScreenUnderItsTitle) {
    // Typed ahead, the Plus waits in the keyboard's buffer for the menu; the
    // edit screen then stays as it is, however long the window takes to show it.
    const std::string script = "type +\n";
    testing_support::RgbImage expected =
        window_tests::window_showing(headless_edit_screen(script), SCREEN_WIDTH, SCREEN_HEIGHT);
    ASSERT_TRUE(window_tests::shows_something(expected));
    std::ofstream(root_ / "window" / "edit.txt") << script;
    // Without the hint, which the window draws over the first edit screen; with
    // the keyboard alone, as headless, for the pointer rests on the picture,
    // where the pad's puck would bring the cursor once the window hands the PC
    // its first events, after the macro's Plus.
    RunningWindow window(root_ / "window", display_->name(),
                         {"--fullscreen", "--no-hints", "--device", "keyboard", "--script", "edit.txt"});

    std::string wm_name, net_wm_name;
    bool shown = eventually(window, [&] {
        auto ours = our_window();
        if (!ours) return false;
        try {
            if (window_tests::window_pixels(display_->name(), ours->id) != expected) return false;
        } catch (const std::exception&) {
            return false;  // not mapped yet
        }
        // The title reaches the X server on its own way: it may follow the pixels by a moment.
        wm_name = window_tests::text_property(display_->name(), ours->id, "WM_NAME");
        net_wm_name = window_tests::text_property(display_->name(), ours->id, "_NET_WM_NAME");
        return wm_name == "Chromatoscribe - edit screen" && net_wm_name == wm_name;
    });
    EXPECT_TRUE(shown) << "the full-screen window never showed the edit screen under its title; "
                       << file_text(root_ / "window" / "output.txt");
    EXPECT_EQ(wm_name, "Chromatoscribe - edit screen");
    EXPECT_EQ(net_wm_name, "Chromatoscribe - edit screen");
}

TEST_F(WindowRunTest, WindowFitsTheScreenWhateverTheScale) {
    struct Case {
        const char* scale;
        int width, height;
    };
    const Case cases[] = {{"8", 1280, 960}, {"6", 1280, 960}, {"4", 1280, 960}, {"2", 640, 480}};
    for (const Case& c : cases) {
        RunningWindow window(root_ / "window", display_->name(), {"--scale", c.scale});
        std::optional<window_tests::XWindow> seen;
        eventually(window, [&] { return (seen = our_window()).has_value(); });
        ASSERT_TRUE(seen) << "--scale " << c.scale << ": no window; " << file_text(root_ / "window" / "output.txt");
        EXPECT_EQ(seen->width, c.width) << "--scale " << c.scale;
        EXPECT_EQ(seen->height, c.height) << "--scale " << c.scale;
        EXPECT_EQ(seen->x, (SCREEN_WIDTH - c.width) / 2) << "--scale " << c.scale << ": not centred";
        EXPECT_EQ(seen->y, (SCREEN_HEIGHT - c.height) / 2) << "--scale " << c.scale << ": not centred";
    }
}

// A line of --trace-latency's file: times in microseconds, none where the file has "-".
struct TracedKey {
    int number = 0;
    std::string event, key, code, presented;
    std::optional<std::int64_t> arrived, read, taken, settled;
};

std::optional<std::int64_t> time_in(const std::string& word) {
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stoll(word);
}

std::vector<TracedKey> traced_keys(const std::vector<std::string>& lines) {
    std::vector<TracedKey> keys;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::istringstream words(lines[i]);
        TracedKey k;
        std::string arrived, read, taken, settled, rest;
        words >> k.number >> k.event >> k.key >> k.code >> arrived >> read >> taken >> settled >> k.presented;
        EXPECT_TRUE(words && !(words >> rest)) << "not nine columns: " << lines[i];
        k.arrived = time_in(arrived);
        k.read = time_in(read);
        k.taken = time_in(taken);
        k.settled = time_in(settled);
        keys.push_back(k);
    }
    return keys;
}

std::vector<std::string> lines_of(const fs::path& file) {
    std::istringstream in(file_text(file));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The header and the keys' lines by their numbers: a key's line is written
// once it is done with, and the ready lines stand between them.
std::vector<std::string> key_lines_in_order(const std::vector<std::string>& lines) {
    std::vector<std::pair<int, std::string>> keys;
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (lines[i].rfind("ready ", 0) != 0) keys.emplace_back(std::atoi(lines[i].c_str()), lines[i]);
    std::sort(keys.begin(), keys.end());
    std::vector<std::string> ordered{lines.front()};
    for (auto& [number, line] : keys) ordered.push_back(std::move(line));
    return ordered;
}

// xdotool, on the test's X server.
bool xdotool(const std::string& display, const std::string& arguments) {
    std::string command = "env DISPLAY=" + display + " xdotool " + arguments + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The trace's ready lines, read as the window writes them: each wait asked
// for is a ready line later than the last one taken.
class ReadyLines {
public:
    explicit ReadyLines(fs::path trace) : trace_(std::move(trace)) {}

    // Waits until the program waits for a key at `place` ("menu", "edit-screen").
    bool wait_for(const RunningWindow& window, const std::string& place) {
        return eventually(window, [&] {
            std::vector<std::string> lines = lines_of(trace_);
            for (; seen_ < lines.size(); ++seen_) {
                std::istringstream words(lines[seen_]);
                std::string kind, where;
                words >> kind >> where;
                if (kind == "ready" && where == place) {
                    ++seen_;
                    return true;
                }
            }
            return false;
        });
    }

private:
    fs::path trace_;
    std::size_t seen_ = 0;
};

TEST_F(WindowRunTest, KeysTypedOnTheEditScreenAreTracedToTheFramesThatShowThem) {
    if (!window_tests::program_installed("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    RunningWindow window(root_ / "window", display_->name(), {"--trace-latency", "trace.txt"});
    ReadyLines ready(root_ / "window" / "trace.txt");
    // Each key is typed once the program waits for it on the screen it is meant for.
    auto type_at = [&](const std::string& key, const std::string& place) {
        ASSERT_TRUE(ready.wait_for(window, place)) << "the program never waited for a key at the " << place << "; "
                                                   << file_text(root_ / "window" / "output.txt");
        ASSERT_TRUE(xdotool(display_->name(), "key " + key)) << key;
    };
    ASSERT_TRUE(ready.wait_for(window, "menu")) << file_text(root_ / "window" / "output.txt");
    auto ours = our_window();
    ASSERT_TRUE(ours);
    ASSERT_TRUE(xdotool(display_->name(), "windowfocus --sync " + std::to_string(ours->id)));
    ASSERT_TRUE(xdotool(display_->name(), "key plus"));

    // The cursor moves, the palette changes.
    const std::vector<std::string> edit_keys{"Right", "Down", "Left", "Up", "minus", "Right"};
    for (const std::string& key : edit_keys) type_at(key, "edit-screen");
    // To the menu, End, Yes: the program ends and the trace is finished.
    type_at("plus", "edit-screen");
    type_at("Escape", "menu");
    type_at("y", "menu");
    ASSERT_TRUE(ends(window)) << "the run did not end; the title: "
                                   << window_tests::text_property(display_->name(), ours->id, "WM_NAME");

    std::vector<std::string> lines = lines_of(root_ / "window" / "trace.txt");
    ASSERT_FALSE(lines.empty()) << file_text(root_ / "window" / "output.txt");
    EXPECT_EQ(lines[0], "number event key code arrived_us read_us taken_us settled_us presented_us");
    lines = key_lines_in_order(lines);
    std::vector<TracedKey> keys = traced_keys(lines);
    // Each key goes down and comes up (plus is Shift and =), but for the last Yes, which ends the run.
    ASSERT_GE(keys.size(), 2 * edit_keys.size() + 11);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const TracedKey& k = keys[i];
        EXPECT_EQ(k.number, static_cast<int>(i + 1));
        EXPECT_TRUE(k.event == "down" || k.event == "up") << lines[i + 1];
        EXPECT_TRUE(k.code.size() == 2 && k.code.find_first_not_of("0123456789ABCDEF") == std::string::npos) << lines[i + 1];
        ASSERT_TRUE(k.arrived) << lines[i + 1];
        // In order, as far as the key got before the run ended.
        if (k.read) {
            EXPECT_LE(*k.arrived, *k.read) << lines[i + 1];
        }
        if (k.taken) {
            EXPECT_LE(*k.read, *k.taken) << lines[i + 1];
        }
        if (k.settled) {
            EXPECT_LE(*k.taken, *k.settled) << lines[i + 1];
        }
        if (auto presented = time_in(k.presented)) {
            ASSERT_TRUE(k.settled) << lines[i + 1];
            // On the virtual clock the work between taking a key and showing its frame takes no time.
            EXPECT_GE(*presented, *k.taken) << "shown before it was taken: " << lines[i + 1];
        } else if (k.presented != "none") {
            EXPECT_EQ(k.presented, "-") << lines[i + 1];
        }
    }
    // The edit screen's keys were all taken, and every direction key going
    // down moved the cursor. The frame that shows a pass's work is presented
    // within that pass's pause, so before the edit loop takes the next
    // keystroke from the buffer.
    // The first four are the menu's +: Shift and = going down and up.
    const std::size_t first_on_edit_screen = 4, on_edit_screen = first_on_edit_screen + 2 * edit_keys.size();
    ASSERT_GE(keys.size(), on_edit_screen);
    for (std::size_t i = first_on_edit_screen; i < on_edit_screen; ++i) {
        const TracedKey& k = keys[i];
        ASSERT_TRUE(k.settled) << lines[i + 1];
        auto presented = time_in(k.presented);
        if (k.event == "down" && k.key != "-") {
            EXPECT_TRUE(presented) << "no move shown: " << lines[i + 1];
        }
        if (!presented) continue;
        for (std::size_t j = first_on_edit_screen; j < on_edit_screen; ++j) {
            bool a_later_pass_took_it = keys[j].event == "down" && *keys[j].taken > *k.settled;
            if (a_later_pass_took_it) {
                EXPECT_LT(*presented, *keys[j].taken) << lines[i + 1] << " shown after the next pass took " << lines[j + 1];
            }
        }
    }
}

// The window as a person at a desktop uses it, with no options: the mouse
// and the keys together, keys of other layouts, the hot key an X server
// leaves alone, the notes. The window runs with its latency trace, whose
// ready lines say when the program waits for a key where the test means to
// type; the test types only then.
class DesktopTest : public WindowRunTest {
protected:
    // Sets the virtual X server's keyboard (setxkbmap's arguments) before the
    // window starts; true once setxkbmap -query says `shown` ("layout: de").
    bool set_keyboard(const std::string& arguments, const std::string& shown) {
        std::string command = "env DISPLAY=" + display_->name() + " setxkbmap " + arguments + " >/dev/null 2>&1";
        int status = std::system(command.c_str());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
        FILE* query = popen(("env DISPLAY=" + display_->name() + " setxkbmap -query").c_str(), "r");
        if (query == nullptr) return false;
        std::string said;
        char buffer[1024];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, query)) > 0;) said.append(buffer, n);
        pclose(query);
        std::string squeezed;
        for (char c : said)
            if (c != ' ' || (!squeezed.empty() && squeezed.back() != ' ')) squeezed += c;
        return squeezed.find(shown) != std::string::npos;
    }

    // Starts the window with these arguments and its trace, waits until the
    // program first waits for a key at `place`, and gives the window the
    // keyboard: the first key is typed then, the others with type_at.
    bool start(const std::vector<std::string>& arguments, const std::string& place) {
        std::vector<std::string> all = arguments;
        all.insert(all.end(), {"--trace-latency", "trace.txt"});
        // A trace of an earlier run must not be read as this one's.
        fs::remove(root_ / "window" / "trace.txt");
        window_.emplace(root_ / "window", display_->name(), all);
        ready_.emplace(root_ / "window" / "trace.txt");
        if (!wait_for(place)) return false;
        auto ours = our_window();
        if (!ours) return false;
        window_id_ = ours->id;
        return x("windowfocus --sync " + std::to_string(window_id_));
    }
    bool wait_for(const std::string& place) { return ready_->wait_for(*window_, place); }
    // Types `keys` (xdotool's names) once the program waits for a key at `place`.
    bool type_at(const std::string& keys, const std::string& place) { return wait_for(place) && x("key " + keys); }
    bool x(const std::string& arguments) { return xdotool(display_->name(), arguments); }

    std::string output() { return file_text(root_ / "window" / "output.txt"); }
    std::string title() { return window_tests::text_property(display_->name(), window_id_, "WM_NAME"); }
    bool eventually(const std::function<bool()>& seen) { return ::eventually(*window_, seen); }

    // The window at 1280 x 960 shows a point of the 320 x 200 picture as 4 x 4.8 pixels; its middle.
    static int window_x(int point_x) { return point_x * 4 + 2; }
    static int window_y(int point_y) { return point_y * 960 / 200 + 2; }
    std::string mouse_to(int point_x, int point_y) {
        return "mousemove --window " + std::to_string(window_id_) + " " + std::to_string(window_x(point_x)) + " " +
               std::to_string(window_y(point_y));
    }

    // The window's pixel at a point of the picture, black when the window cannot be read.
    std::array<std::uint8_t, 3> pixel_at(const testing_support::RgbImage& pixels, int x, int y) {
        if (x < 0 || y < 0 || x >= pixels.width || y >= pixels.height) return {};
        auto at = pixels.rgb.begin() + 3 * (static_cast<std::ptrdiff_t>(y) * pixels.width + x);
        return {at[0], at[1], at[2]};
    }
    testing_support::RgbImage window_pixels() {
        try {
            return window_tests::window_pixels(display_->name(), window_id_);
        } catch (const std::exception&) {
            return {};
        }
    }
    // A stroke of the mouse with its button held, from the first point through
    // the others: down once the cursor shows at the first and a pass has seen
    // the button (the cross-hair leaves its centre alone: the first dot shows
    // there), on to each point once the cursor shows at the one before.
    ::testing::AssertionResult stroke(const std::vector<std::pair<int, int>>& points) {
        const std::pair<int, int> first = points.front();
        if (!x(mouse_to(first.first, first.second)) || !eventually([&] { return cursor_at(first.first, first.second); }))
            return ::testing::AssertionFailure() << "the cursor never came to the mouse";
        if (!x("mousedown 1") || !eventually([&] { return point_drawn(window_pixels(), first.first, first.second); }))
            return ::testing::AssertionFailure() << "no dot under the button";
        for (const std::pair<int, int>& point : points)
            if (!x(mouse_to(point.first, point.second)) || !eventually([&] { return cursor_at(point.first, point.second); }))
                return ::testing::AssertionFailure() << "the cursor never came to " << point.first << ", " << point.second;
        if (!x("mouseup 1")) return ::testing::AssertionFailure() << "the button did not come up";
        return ::testing::AssertionSuccess();
    }

    // The window started, `+` typed at the menu, and the mouse at the point once the cursor shows there.
    bool on_the_edit_screen_with_the_mouse_at(int point_x, int point_y) {
        return start({}, "menu") && x("key plus") && wait_for("edit-screen") && x(mouse_to(point_x, point_y)) &&
               eventually([&] { return cursor_at(point_x, point_y); });
    }

    // The point is not black.
    bool point_drawn(const testing_support::RgbImage& pixels, int point_x, int point_y) {
        return pixel_at(pixels, window_x(point_x), window_y(point_y)) != std::array<std::uint8_t, 3>{};
    }
    // The cross-hair stands at the point: a point of its arm, four out, is lit.
    bool cursor_at(int point_x, int point_y) { return point_drawn(window_pixels(), point_x + 4, point_y); }
    // A note stands over the picture's foot: the adapter's blue at the corner of its band.
    bool note_shows() { return pixel_at(window_pixels(), 20, 914) == std::array<std::uint8_t, 3>{0x00, 0x00, 0xAA}; }

    std::vector<fs::path> screenshots() {
        std::vector<fs::path> shots;
        for (const auto& entry : fs::directory_iterator(root_ / "window"))
            if (entry.path().filename().string().rfind("chromatoscribe-", 0) == 0) shots.push_back(entry.path());
        std::sort(shots.begin(), shots.end());
        return shots;
    }

    std::optional<RunningWindow> window_;
    std::optional<ReadyLines> ready_;
    unsigned long window_id_ = 0;
};

TEST_F(DesktopTest, TheTitleNamesNoScreenDuringTheBanner) {
    RunningWindow window(root_ / "window", display_->name(), {});
    std::vector<std::string> titles;
    // Every title the window has had, until the menu's.
    bool menu = ::eventually(window, [&] {
        auto ours = our_window();
        if (!ours) return false;
        std::string now = window_tests::text_property(display_->name(), ours->id, "WM_NAME");
        if (!now.empty() && (titles.empty() || titles.back() != now)) titles.push_back(now);
        return now == "Chromatoscribe - menu";
    });
    ASSERT_TRUE(menu) << file_text(root_ / "window" / "output.txt");
    EXPECT_EQ(titles, (std::vector<std::string>{"Chromatoscribe", "Chromatoscribe - menu"}));
}

TEST_F(DesktopTest, TheMouseDraggedOverThePictureDrawsInDotMode) {
    ASSERT_TRUE(start({}, "menu")) << output();
    ASSERT_TRUE(x("key plus"));
    ASSERT_TRUE(wait_for("edit-screen")) << output();
    // Down at the first point, then along a row: each point once the cursor shows there.
    std::vector<std::pair<int, int>> row;
    for (int point_x = 100; point_x <= 220; point_x += 20) row.emplace_back(point_x, 60);
    ASSERT_TRUE(stroke(row));
    // The stroke joins the points: the row is drawn from the first to beyond the cursor's arm at the last.
    testing_support::RgbImage pixels = window_pixels();
    int drawn = 0;
    for (int point_x = 100; point_x < 212; ++point_x) drawn += point_drawn(pixels, point_x, 60);
    EXPECT_EQ(drawn, 112) << "points drawn along the stroke";
}

TEST_F(DesktopTest, PlusTypedWithThePointerRestingOnThePictureGoesToTheMenu) {
    // The pad reads the mouse: the cursor follows it, and the keys wait while it does.
    ASSERT_TRUE(on_the_edit_screen_with_the_mouse_at(60, 50)) << output();
    ASSERT_TRUE(x("key plus"));
    EXPECT_TRUE(wait_for("menu")) << "the + never reached the program; the title: " << title();
}

// A mode letter, and at once the mouse off to click the figure's two points,
// as one hand types while the other clicks: the letter is taken before the
// puck goes down again, and each click takes its point where it was made,
// though no motion came before it.
TEST_F(DesktopTest, AModeLetterAndClicksAtOnceDrawTheFigureBetweenThePointsClicked) {
    ASSERT_TRUE(on_the_edit_screen_with_the_mouse_at(200, 150)) << output();
    ASSERT_TRUE(x("key b " + mouse_to(50, 40) + " click 1 " + mouse_to(150, 120) + " click 1"));
    // The box's edges, away from both corners and from the cursor's arms.
    EXPECT_TRUE(eventually([&] {
        testing_support::RgbImage pixels = window_pixels();
        return point_drawn(pixels, 100, 40) && point_drawn(pixels, 50, 80) && point_drawn(pixels, 100, 120) &&
               point_drawn(pixels, 150, 70);
    })) << "no box between the points clicked; the title: " << title();
}

TEST_F(DesktopTest, CtrlAltAndTheEqualsKeyOrTheKeypadPlusWhereTheServerLetsItThroughOpenTheEditorOverDemo) {
    struct Case {
        const char* keyboard;  // setxkbmap's arguments, and what its query then says
        const char* shown;
        const char* hot_key;
    };
    const Case cases[] = {{"us", "layout: us", "ctrl+alt+equal"},
                          {"-option srvrkeys:none", "options: srvrkeys:none", "ctrl+alt+KP_Add"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(set_keyboard(c.keyboard, c.shown)) << c.keyboard;
        ASSERT_TRUE(start({"/b"}, "prompt")) << output();
        ASSERT_TRUE(x("key d"));
        for (const char* key : {"e", "m", "o", "Return"}) ASSERT_TRUE(type_at(key, "prompt")) << key;
        // DEMO looks for Esc between its columns.
        ASSERT_TRUE(type_at(c.hot_key, "prompt"));
        ASSERT_TRUE(wait_for("edit-screen")) << c.hot_key << " did not open the editor over DEMO; " << output();
        // To the menu, End, Yes: DEMO goes on, then Esc ends it.
        ASSERT_TRUE(x("key plus"));
        ASSERT_TRUE(type_at("Escape", "menu"));
        ASSERT_TRUE(type_at("y", "menu"));
        testing_support::RgbImage back = window_pixels();
        ASSERT_TRUE(eventually([&] { return title() == "Chromatoscribe - prompt" && window_pixels() != back; }))
            << "DEMO did not go on after the editor; the title: " << title();
        ASSERT_TRUE(type_at("Escape", "prompt"));
        ASSERT_TRUE(type_at("e x i t Return", "prompt"));
        EXPECT_TRUE(ends(*window_)) << c.hot_key;
        window_.reset();
    }
}

TEST_F(DesktopTest, OnAGermanKeyboardThePlusKeyGoesToTheMenuAndBack) {
    ASSERT_TRUE(set_keyboard("de", "layout: de"));
    ASSERT_TRUE(start({}, "menu")) << output();
    ASSERT_TRUE(x("key plus"));  // where the US ] is
    ASSERT_TRUE(wait_for("edit-screen")) << output();
    ASSERT_TRUE(x("key plus"));
    EXPECT_TRUE(wait_for("menu")) << "the German + never reached the program; the title: " << title();
}

TEST_F(DesktopTest, OnAFrenchKeyboardANameTypedAtTheFileNameEntryHasTheLettersTyped) {
    ASSERT_TRUE(set_keyboard("fr", "layout: fr"));
    ASSERT_TRUE(start({}, "menu")) << output();
    // I/O, Save Picture, a new name: A, Z, Q, W and M stand elsewhere than on a US keyboard.
    ASSERT_TRUE(x("key i"));
    for (const char* key : {"s", "n", "a", "z", "q", "w", "m", "Return"}) ASSERT_TRUE(type_at(key, "menu")) << key;
    ASSERT_TRUE(eventually([&] { return fs::exists(root_ / "window" / "AZQWM.BSV"); }))
        << "no AZQWM.BSV saved; the folder holds " << [&] {
               std::string names;
               for (const auto& entry : fs::directory_iterator(root_ / "window")) names += entry.path().filename().string() + " ";
               return names;
           }();
}

// A session drawn in the window with the mouse and the keys, the menu visited
// and a picture saved, recorded; its recording replayed headless with no
// options gives the same frame buffer and the same saved file, byte for byte.
TEST_F(DesktopTest, ASessionRecordedInTheWindowReplaysHeadlessToTheSameFrameBufferAndSavedFile) {
    ASSERT_TRUE(start({"--record", "session.script", "--dump-vram", "end.bin"}, "menu")) << output();
    ASSERT_TRUE(x("key plus"));
    ASSERT_TRUE(wait_for("edit-screen")) << output();
    // A stroke of the mouse in Dot mode, down and to the right.
    ASSERT_TRUE(stroke({{80, 60}, {150, 70}, {170, 90}, {200, 120}}));
    // Keys: Box mode (its key lifts the puck: the pad, which the program reads
    // while it has a position, gives none), two corners set by the arrows and Space.
    ASSERT_TRUE(x("key b"));
    for (const char* key : {"Right", "Right", "space", "Down", "Down", "Right", "space"})
        ASSERT_TRUE(type_at(key, "edit-screen")) << key;
    // The menu: the width changed, then the picture saved as PIC.
    ASSERT_TRUE(type_at("plus", "edit-screen"));
    for (const char* key : {"w", "i", "s", "n", "p", "i", "c", "Return"}) ASSERT_TRUE(type_at(key, "menu")) << key;
    ASSERT_TRUE(eventually([&] { return fs::exists(root_ / "window" / "PIC.BSV"); })) << output();
    ASSERT_TRUE(type_at("Escape", "menu"));
    ASSERT_TRUE(type_at("y", "menu"));
    ASSERT_TRUE(ends(*window_)) << "the run did not end; the title: " << title();

    fs::copy_file(root_ / "window" / "session.script", root_ / "headless" / "session.script");
    ASSERT_EQ(run("headless", {"--headless", "--script", "session.script", "--dump-vram", "end.bin"}), 0)
        << file_text(root_ / "headless" / "output.txt");
    const std::string recording = file_text(root_ / "window" / "session.script");
    EXPECT_NE(recording.find("device pad\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find("button down\n"), std::string::npos) << recording;
    expect_same_file("PIC.BSV");
    expect_same_file("end.bin");
}

TEST_F(DesktopTest, F12AndPrintShowTheirNotesInTheWindowAndNeverInTheFrame) {
    machine::Frame edit_screen = headless_edit_screen("type +\n");
    std::ofstream(root_ / "headless" / "menu.txt") << "wait 4s\nscreenshot menu.png\n";
    ASSERT_EQ(run("headless", {"--headless", "--script", "menu.txt"}), 0);
    machine::Frame menu = window_tests::frame_of(read_png(root_ / "headless" / "menu.png"));

    ASSERT_TRUE(start({}, "menu")) << output();
    ASSERT_TRUE(x("key plus"));
    ASSERT_TRUE(wait_for("edit-screen")) << output();
    // The first screenshot, then a second while the first one's note stands.
    ASSERT_TRUE(x("key F12"));
    ASSERT_TRUE(eventually([&] { return screenshots().size() == 1 && note_shows(); })) << output();
    ASSERT_TRUE(x("key F12"));
    ASSERT_TRUE(eventually([&] { return screenshots().size() == 2; })) << output();
    for (const fs::path& shot : screenshots())
        EXPECT_TRUE(window_tests::frame_of(read_png(shot)).pixels == edit_screen.pixels) << shot.filename();

    // Print, once the screenshot's note has gone: its note, and the frame without it.
    ASSERT_TRUE(x("key plus"));
    ASSERT_TRUE(wait_for("menu")) << output();
    ASSERT_TRUE(eventually([&] { return !note_shows(); }));
    ASSERT_TRUE(x("key question"));
    ASSERT_TRUE(eventually([&] { return fs::exists(root_ / "window" / "PRINT001.PNG") && note_shows(); })) << output();
    ASSERT_TRUE(x("key F12"));
    ASSERT_TRUE(eventually([&] { return screenshots().size() == 3; })) << output();
    // Below the clock on the title bar the menu is the headless run's.
    machine::Frame printed = window_tests::frame_of(read_png(screenshots().back()));
    const auto below_the_clock = static_cast<std::ptrdiff_t>(8 * machine::Frame::WIDTH);
    EXPECT_TRUE(std::equal(printed.pixels.begin() + below_the_clock, printed.pixels.end(),
                           menu.pixels.begin() + below_the_clock))
        << "the frame the window printed from differs from the menu";
}

TEST(WindowWithoutDisplay, ATraceFileThatCannotBeCreatedStopsTheRunFirst) {
    fs::path output = fs::temp_directory_path() / ("chroma-bad-trace-" + std::to_string(getpid()) + ".txt");
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + quoted(CHROMATOSCRIBE_BINARY) +
                          " --trace-latency /no-such-folder/trace.txt >" + quoted(output.string()) + " 2>&1";
    int status = std::system(command.c_str());
    std::string text = file_text(output);
    fs::remove(output);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(text, "chromatoscribe: cannot create the latency trace '/no-such-folder/trace.txt': No such file or directory\n");
}

TEST(WindowWithoutDisplay, SaysSoAndPointsToTheHeadlessRun) {
    // Display :65000 is beyond any a test's X server takes: nothing answers there.
    for (const char* environment : {"-u DISPLAY", "DISPLAY=:65000"}) {
        fs::path output = fs::temp_directory_path() / ("chroma-no-display-" + std::to_string(getpid()) + ".txt");
        std::string command = std::string("env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ") + environment + " " +
                              quoted(CHROMATOSCRIBE_BINARY) + " >" + quoted(output.string()) + " 2>&1";
        int status = std::system(command.c_str());
        std::string text = file_text(output);
        fs::remove(output);
        ASSERT_TRUE(WIFEXITED(status)) << environment;
        EXPECT_EQ(WEXITSTATUS(status), 2) << environment;
        EXPECT_NE(text.find("chromatoscribe: no display to open a window on ("), std::string::npos) << text;
        EXPECT_NE(text.find("Run it without a window: chromatoscribe --headless"), std::string::npos) << text;
    }
}

}  // namespace
