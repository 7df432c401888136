#pragma once
// The command line: `chromatoscribe [options] [TAIL]`. Options may stand
// anywhere; the other arguments, joined by blanks, are the DOS command tail
// as typed right after the program's name.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace frontend {

enum class PointingDevice { keyboard, joystick, pad };

inline constexpr std::size_t DEVICE_BLOCK_BYTES = 20;

// How the window scales the adapter's frame: evenly high rows, softened by a pixel
// at most where rows meet (sharp), or every screen pixel the colour of one
// frame pixel (nearest).
enum class PictureFilter { sharp, nearest };

// How the window gives the host's keys to the PC: a letter or a symbol as the
// US key that types the character the host's layout gives it (character), or
// every key as the PC key at its place (place).
enum class KeyMapping { character, place };

// How --timelapse makes its animation (frontend/timelapse.h).
struct TimelapseOptions {
    enum class Format { gif, png };  // by the file's extension
    static constexpr int EXACT = 0;  // the adapter's 640 x 200 frame, as --screenshot writes it

    Format format = Format::gif;
    int fps = 10;
    int scale = 2;         // N x 320 x 240 through the window's sharp filter, or EXACT
    bool screens = false;  // the menu, the dialogs and the other screens too
};

struct Options {
    bool headless = false;
    bool help = false;
    bool version = false;
    std::optional<std::filesystem::path> script;
    std::optional<std::filesystem::path> screenshot;
    std::optional<std::filesystem::path> dump_vram;
    std::optional<std::filesystem::path> dump_text;
    std::array<std::optional<std::filesystem::path>, 26> drives;  // A: = 0; A defaults to the current folder
    std::array<std::optional<std::uint64_t>, 26> disk_space;      // bytes a drive may still take; none: no limit
    // The keyboard alone headless, so that scripts keep their meaning; the
    // pad in a window, its puck the mouse.
    PointingDevice device = PointingDevice::keyboard;
    bool device_given = false;
    // The device block's 20 bytes as --device-config FILE gave them; the
    // device connected to the game port is then the one its first byte chooses.
    std::optional<std::array<std::uint8_t, DEVICE_BLOCK_BYTES>> device_block;
    std::uint16_t memory_kb = 640;
    bool memory_given = false;
    std::optional<int> scale;
    bool fullscreen = false;
    PictureFilter filter = PictureFilter::sharp;
    KeyMapping keys = KeyMapping::character;
    // The window's hint over the first edit screen.
    bool hints = true;
    // The window's keys: when each arrived, was taken and showed (frontend/sdl/latency_trace.h).
    std::optional<std::filesystem::path> trace_latency;
    // A line per bell the PC rang, written when the run ends (frontend/bell_trace.h).
    std::optional<std::filesystem::path> trace_bell;
    // The session's input since boot, written as a script when the run ends (frontend/session_recorder.h).
    std::optional<std::filesystem::path> record;
    // The making of the picture as an animation, written when a headless run ends.
    std::optional<std::filesystem::path> timelapse;
    TimelapseOptions timelapse_options;
    bool timelapse_options_given = false;
    std::string tail;
};

using DeviceBlock = std::array<std::uint8_t, DEVICE_BLOCK_BYTES>;

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws UsageError for an unknown option, a missing or bad argument, a drive
// folder that does not exist, a disk space for a drive that is not mapped, a
// device block file that cannot be read or is not 20 bytes long, or a tail
// longer than DOS keeps, --trace-latency with --headless, or --timelapse
// without it (or with a file that is not .gif or .png), or the time-lapse's
// other options without --timelapse.
Options parse_command_line(const std::vector<std::string>& arguments);

std::string usage_text();

// What --version prints: the program's name and its version.
std::string version_text();

// Whether the tail runs the program resident (the prompt then runs it as typed).
bool resident_tail(const std::string& tail);

// The settings a script may make as the command line does (its setup lines,
// script.h), read and checked by the options' own rules; each throws
// UsageError naming the option.
PointingDevice device_named(const std::string& name);
const char* device_name(PointingDevice device);
// The device connected to the game port for a device block: the one its first byte chooses.
PointingDevice device_chosen_by(const DeviceBlock& block);
std::uint16_t memory_kb_from(const std::string& text);
// L=BYTES: the drive (0 = A) and the bytes it may still take.
std::pair<std::size_t, std::uint64_t> disk_space_from(const std::string& text);
// A tail DOS keeps, resident or not.
void check_tail(const std::string& tail);

// The most --disk-space gives a drive: 4 GiB, more than DOS can count.
inline constexpr std::uint64_t MAX_DISK_SPACE = std::uint64_t{1} << 32;

// DOS keeps 126 characters of a command tail.
inline constexpr std::size_t MAX_TAIL = 126;

}  // namespace frontend
