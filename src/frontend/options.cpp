/*
 * Turns the words of the command line into one Options record, or throws UsageError with a message
 * for the user. parse_command_line walks the words once: a word that begins with two dashes is
 * looked up in OPTION_RULES and its setter stores the converted value, while the rest is collected
 * for the DOS tail. Rules that involve several options are checked only after the walk, so they
 * hold in whatever order the options were typed. The same table feeds usage_text, and the small
 * converters below it check single values by the same rules for other callers.
 */
#include "frontend/options.h"

#include "control/way_of_running.h"
#include "state/table_checks.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <fstream>
#include <string_view>
#include <system_error>

namespace frontend {

namespace {

// A cursor over the words that only moves forward. The parsing loop and value_of share it, so a
// word used as an option's value is not seen again as an option or as part of the tail. It keeps a
// reference, so the vector must outlive it.
class ArgumentReader {
public:
    explicit ArgumentReader(const std::vector<std::string>& args) : args_(args) {}

    bool done() const { return next_ >= args_.size(); }
    // There is no bounds check here: call it only while done() is false.
    const std::string& take() { return args_[next_++]; }

    // The value of an option: `--name=value` or `--name value`.
    std::string value_of(const std::string& option, const std::optional<std::string>& inline_value) {
        // An inline value counts even when it is empty: `--script=` yields an empty string and
        // leaves the next word alone.
        if (inline_value) return *inline_value;
        if (done()) throw UsageError("option " + option + " needs an argument");
        // The next word is taken as it stands, even if it looks like an option: `--script
        // --headless` makes --headless the file's name.
        return take();
    }

private:
    const std::vector<std::string>& args_;
    std::size_t next_ = 0;
};

// Reads a decimal number with both bounds included. The whole text must be used up, so "4x" fails
// because the parse stops before the end; "+4" and " 4" fail because from_chars accepts neither a
// plus sign nor leading blanks. A number too large for an int comes back as an error and gets the
// same message.
int whole_number(const std::string& option, const std::string& text, int low, int high) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < low || value > high)
        throw UsageError("option " + option + " needs a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not '" + text + "'");
    return value;
}

// "c=/tmp" maps index 2 to /tmp. The size test comes first, so text[1] exists and at least one
// character is left for the folder. A later --drive for the same letter replaces the earlier one.
void map_drive(Options& options, const std::string& text) {
    if (text.size() < 3 || text[1] != '=' || !std::isalpha(static_cast<unsigned char>(text[0])))
        throw UsageError("option --drive needs L=DIR, a drive letter and a folder, not '" + text + "'");
    std::filesystem::path folder = text.substr(2);
    std::error_code error;
    // With an error_code the test returns false instead of throwing, so a folder that cannot be
    // examined also ends in a UsageError.
    if (!std::filesystem::is_directory(folder, error))
        throw UsageError("drive " + text.substr(0, 1) + ": the folder '" + folder.string() + "' does not exist");
    int drive = std::toupper(static_cast<unsigned char>(text[0])) - 'A';
    // Stored as an absolute path, so a later change of the current folder does not move the drive.
    options.drives[drive] = std::filesystem::absolute(folder);
}

// Whether the drive is mapped is not asked here, because its --drive may still follow;
// parse_command_line checks that at the end.
void limit_disk_space(Options& options, const std::string& text) {
    const auto [drive, bytes] = disk_space_from(text);
    options.disk_space[drive] = bytes;
}

// The file holds exactly the device block, as an installer writes it into the program file.
std::array<std::uint8_t, DEVICE_BLOCK_BYTES> device_block_from(const std::filesystem::path& file) {
    const std::string named = "option --device-config: '" + file.string() + "'";
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) throw UsageError(named + " is not a file");
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    // Must come before the size comparison: on failure file_size returns the largest value of its
    // type, which would otherwise be reported as the file's length.
    if (error) throw UsageError(named + " cannot be read");
    if (size != DEVICE_BLOCK_BYTES)
        throw UsageError(named + " holds " + std::to_string(size) + " bytes; a device block is " +
                         std::to_string(DEVICE_BLOCK_BYTES));
    std::array<char, DEVICE_BLOCK_BYTES> bytes{};
    std::ifstream in(file, std::ios::binary);
    if (!in.read(bytes.data(), bytes.size())) throw UsageError(named + " cannot be read");
    std::array<std::uint8_t, DEVICE_BLOCK_BYTES> block{};
    // The stream reads plain char, which may be signed; the cast brings each byte back to 0 to
    // 255.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(bytes[i]);
    return block;
}

// A file the run writes when it ends: its folder must be there, so that a
// long run does not find out only then.
std::filesystem::path file_in_a_folder(const std::string& option, const std::filesystem::path& file) {
    // A bare name such as "out.gif" has no parent path, so the current folder is tested in its
    // place.
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    std::error_code error;
    // A path that ends in a slash has an empty filename and is refused, even if that folder
    // exists.
    if (file.filename().empty() || !std::filesystem::is_directory(folder, error))
        throw UsageError("option " + option + ": '" + file.string() + "' is not a file in a folder that exists");
    return file;
}

// The name the prompt's command line begins with before a resident tail.
constexpr std::size_t PROGRAM_NAME_LENGTH = 6;

PictureFilter filter_named(const std::string& name) {
    if (name == "sharp") return PictureFilter::sharp;
    if (name == "nearest") return PictureFilter::nearest;
    throw UsageError("option --filter takes sharp or nearest, not '" + name + "'");
}

KeyMapping key_mapping_named(const std::string& name) {
    if (name == "character") return KeyMapping::character;
    if (name == "place") return KeyMapping::place;
    throw UsageError("option --keys takes character or place, not '" + name + "'");
}

// The animation's kind by the file's extension, in either case.
TimelapseOptions::Format timelapse_format(const std::string& option, const std::filesystem::path& file) {
    // The extension runs from the last dot, so "a.b.GIF" gives ".GIF" and passes once lowered. A
    // file called just ".gif" has no extension by the library's rule and is refused.
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".gif") return TimelapseOptions::Format::gif;
    if (extension == ".png") return TimelapseOptions::Format::png;
    throw UsageError("option " + option + ": '" + file.string() +
                     "' must end in .gif (an animated GIF) or .png (an animated PNG)");
}

// EXACT is 0, outside the range 1 to 8, so no number a user types can be mistaken for it: "0" is
// refused.
int timelapse_scale(const std::string& option, const std::string& text) {
    if (text == "exact") return TimelapseOptions::EXACT;
    try {
        return whole_number(option, text, 1, 8);
    } catch (const UsageError&) {
        // Replaces whole_number's message, which would not mention that exact is allowed too.
        throw UsageError("option " + option + " takes a whole number from 1 to 8, or exact, not '" + text + "'");
    }
}

// --- the options, one rule each: its name, its argument (none for a flag),
// what --help says of it, and what it does ---

using OptionSetter = void (*)(Options&, const std::string& name, const std::string& value);

// The argument text does two jobs: it is printed by --help, and its being empty tells the parser
// that the option takes no value. A flag's setter gets an empty value. The name is passed along so
// that a helper shared by several options can name the right one in its error.
struct OptionRule {
    std::string_view name;
    std::string_view argument;  // as --help shows it; empty: the option is a flag
    std::string_view help;
    OptionSetter set;
};

// The rows stand in the order in which --help prints them. The setters capture nothing, which lets
// them convert to plain function pointers and the table be a constant.
constexpr auto OPTION_RULES = std::to_array<OptionRule>({
    {"--headless", "", "no window; a virtual clock (for scripts and checks)",
     [](Options& o, const std::string&, const std::string&) { o.headless = true; }},
    {"--script", "FILE", "feed the input events of FILE, a file, pipe or FIFO of at most 16 MiB (in a window: a macro)",
     [](Options& o, const std::string&, const std::string& v) { o.script = v; }},
    {"--screenshot", "FILE", "PNG of the display (640 x 200) when the run ends",
     [](Options& o, const std::string&, const std::string& v) { o.screenshot = v; }},
    {"--dump-vram", "FILE", "the 16,384 bytes of the frame buffer when the run ends",
     [](Options& o, const std::string&, const std::string& v) { o.dump_vram = v; }},
    {"--dump-text", "FILE", "the 80 x 25 text page as 25 lines of UTF-8 when the run ends",
     [](Options& o, const std::string&, const std::string& v) { o.dump_text = v; }},
    {"--drive", "L=DIR", "DOS drive L is the folder DIR (default: A is the current folder)",
     [](Options& o, const std::string&, const std::string& v) { map_drive(o, v); }},
    {"--disk-space", "L=BYTES",
     "drive L takes at most BYTES more (0 to 4294967296) before DOS reports it full; repeatable (default: as much as "
     "its folder takes)",
     [](Options& o, const std::string&, const std::string& v) { limit_disk_space(o, v); }},
    {"--device", "keyboard|joystick|pad",
     "the pointing device the program is set up for (default: the pad in the window, its puck the mouse, lifted by "
     "any key; the keyboard alone with --headless)",
     [](Options& o, const std::string&, const std::string& v) {
         o.device = device_named(v);
         // Needed because keyboard is also the initial value: without the flag, `--device
         // keyboard` in a window would look like no choice and be turned into the pad.
         o.device_given = true;
     }},
    {"--device-config", "FILE", "the program's 20-byte device block from FILE (not with --device)",
     [](Options& o, const std::string&, const std::string& v) { o.device_block = device_block_from(v); }},
    {"--memory", "KB", "conventional memory of the virtual PC, 64 to 640 (default 640)",
     [](Options& o, const std::string&, const std::string& v) {
         o.memory_kb = memory_kb_from(v);
         // Tells a typed `--memory 640` from the default of 640.
         o.memory_given = true;
     }},
    {"--scale", "N", "window size, N times 320 x 240, N from 1 to 8 (default 4; at most what fits the screen)",
     [](Options& o, const std::string& name, const std::string& v) { o.scale = whole_number(name, v, 1, 8); }},
    {"--fullscreen", "", "start the window full screen",
     [](Options& o, const std::string&, const std::string&) { o.fullscreen = true; }},
    {"--keys", "character|place",
     "in the window, letters and symbols as the characters your keyboard's layout gives them (character, the "
     "default), or every key as the US PC key at its place (place)",
     [](Options& o, const std::string&, const std::string& v) { o.keys = key_mapping_named(v); }},
    {"--no-hints", "", "no hint over the window's first edit screen",
     [](Options& o, const std::string&, const std::string&) { o.hints = false; }},
    {"--filter", "sharp|nearest",
     "how the picture is scaled: evenly high rows, soft by a pixel where they meet (sharp, the default), or exact "
     "pixels (nearest)",
     [](Options& o, const std::string&, const std::string& v) { o.filter = filter_named(v); }},
    {"--trace-latency", "FILE",
     "in the window, a line per key in FILE: when it arrived, when the program took it, when the first frame "
     "showing its effect was presented (microseconds from the start), and a line whenever the program begins to "
     "wait for a key (written as the run goes)",
     [](Options& o, const std::string&, const std::string& v) { o.trace_latency = v; }},
    {"--trace-bell", "FILE",
     "a line per bell in FILE, written when the run ends: the milliseconds from the start and what rang it "
     "(teletype, keyboard)",
     [](Options& o, const std::string& name, const std::string& v) { o.trace_bell = file_in_a_folder(name, v); }},
    {"--record", "FILE",
     "write the session's input since boot to FILE when the run ends, as a script that --headless --script replays "
     "with no options",
     [](Options& o, const std::string& name, const std::string& v) { o.record = file_in_a_folder(name, v); }},
    {"--timelapse", "FILE",
     "the making of the picture as an animation in FILE, an animated GIF (.gif) or PNG (.png), written when the run "
     "ends: a frame whenever the edit screen's picture changed, without the cursor; time in which nothing changed is "
     "left out, and the last frame stands for two seconds (with --headless; FILE's folder must exist)",
     [](Options& o, const std::string& name, const std::string& v) {
         o.timelapse = file_in_a_folder(name, v);
         o.timelapse_options.format = timelapse_format(name, v);
     }},
    {"--timelapse-fps", "N",
     "the time-lapse's frames a second, 1 to 50 (default 10): the changes within a frame's time show together",
     [](Options& o, const std::string& name, const std::string& v) {
         o.timelapse_options.fps = whole_number(name, v, 1, 50);
         // Set even when the value equals the default, so `--timelapse-fps 10` without --timelapse
         // is still refused.
         o.timelapse_options_given = true;
     }},
    {"--timelapse-scale", "N|exact",
     "the time-lapse's size: N times 320 x 240, N from 1 to 8, scaled as the window's sharp filter scales (default "
     "2), or exact: the adapter's 640 x 200 frame, as --screenshot writes it",
     [](Options& o, const std::string& name, const std::string& v) {
         o.timelapse_options.scale = timelapse_scale(name, v);
         o.timelapse_options_given = true;
     }},
    {"--timelapse-screens", "", "the time-lapse shows the menu, the dialogs and the other screens too",
     [](Options& o, const std::string&, const std::string&) {
         o.timelapse_options.screens = true;
         o.timelapse_options_given = true;
     }},
    {"--help", "", "this text", [](Options& o, const std::string&, const std::string&) { o.help = true; }},
    {"--version", "", "the program's name and version",
     [](Options& o, const std::string&, const std::string&) { o.version = true; }},
});
// Adding or removing a row stops the build until this number is changed with it.
static_assert(OPTION_RULES.size() == 24, "OPTION_RULES: one rule for each of the 24 options");
// The parser calls set without testing it for null, so it relies on this check.
static_assert(chroma::none_null(OPTION_RULES, [](const OptionRule& r) { return r.set; }),
              "OPTION_RULES: every option does something");

// Matches the full name only, in its exact case; "--head" finds nothing. The pointer leads into
// the constant table and stays valid; null means unknown.
const OptionRule* rule_named(const std::string& name) {
    for (const OptionRule& rule : OPTION_RULES)
        if (rule.name == name) return &rule;
    return nullptr;
}

// --help's lines for the rules: the option and its argument, then what it
// does, wrapped beside them (below them, where they are too long).
constexpr std::size_t HELP_COLUMN = 27, HELP_WIDTH = 100;

// Text starts at column 27. "  --headless" is 12 characters and gets 15 blanks; "  --device
// keyboard|joystick|pad" is 32, so its text starts on the next line, behind the indent.
std::string help_for(const OptionRule& rule) {
    std::string head = "  " + std::string(rule.name);
    if (!rule.argument.empty()) head += " " + std::string(rule.argument);
    const std::string indent(HELP_COLUMN, ' ');
    std::string text = head.size() < HELP_COLUMN ? head + std::string(HELP_COLUMN - head.size(), ' ') : head + "\n" + indent;
    std::string line;
    std::string_view words = rule.help;
    while (!words.empty()) {
        // For the last word find returns npos, which min turns into the length of what is left.
        const std::size_t end = std::min(words.find(' '), words.size());
        const std::string_view word = words.substr(0, end);
        // Drops the word and the blank after it; min covers the last word, which has no blank to
        // drop.
        words.remove_prefix(std::min(end + 1, words.size()));
        // The 1 is the blank before the word, so a line holds at most 73 characters of text. The
        // test for an empty line lets a longer word stand alone instead of wrapping without end in
        // view.
        if (!line.empty() && HELP_COLUMN + line.size() + 1 + word.size() > HELP_WIDTH) {
            text += line + "\n" + indent;
            line.clear();
        }
        line += (line.empty() ? "" : " ") + std::string(word);
    }
    // The loop adds a line only when the next word overflows it, so the last one is added here.
    return text + line + "\n";
}

}  // namespace

// Options are applied from left to right, so for a single-valued option the last one typed wins.
// --help and --version only set their flags: an error in a later word, or in the checks after the
// loop, still throws.
Options parse_command_line(const std::vector<std::string>& arguments) {
    Options options;
    std::vector<std::string> tail_words;
    ArgumentReader in(arguments);
    bool options_ended = false;
    while (!in.done()) {
        std::string arg = in.take();
        // Words without two leading dashes belong to the tail, among them the empty word, "-" and
        // "-x".
        if (options_ended || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            if (arg == "-h" && !options_ended) {
                options.help = true;
                continue;
            }
            tail_words.push_back(arg);
            continue;
        }
        // The first bare -- is dropped; a second one reaches the tail, because options_ended is
        // tested earlier.
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        std::optional<std::string> inline_value;
        std::string name = arg;
        // Splits at the first equals sign only, so `--drive=C=/tmp` becomes the name --drive and
        // the value "C=/tmp".
        if (auto eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            inline_value = arg.substr(eq + 1);
        }
        const OptionRule* rule = rule_named(name);
        if (!rule) throw UsageError("unknown option " + name);
        // `--headless=` is refused as well: its inline value is empty but present.
        if (rule->argument.empty() && inline_value) throw UsageError("option " + name + " takes no argument");
        // value_of may advance the reader by one word. It is not called for a flag, so the word
        // after a flag is parsed on its own.
        rule->set(options, name, rule->argument.empty() ? std::string() : in.value_of(name, inline_value));
    }
    // Settled after the loop because --headless may come last. A device block decides by its first
    // byte, an explicit --device stands, and a window with neither gets the pad; headless keeps
    // the keyboard.
    if (options.device_block) {
        if (options.device_given) throw UsageError("options --device and --device-config cannot be used together");
        options.device = device_chosen_by(*options.device_block);
    } else if (!options.device_given && !options.headless) {
        options.device = PointingDevice::pad;
    }
    // A headless run has no window to present frames in, nor keys of a person's.
    if (options.trace_latency && options.headless)
        throw UsageError("option --trace-latency traces the keys of the window; it cannot be used with --headless");
    // The time-lapse is made on the headless runner's virtual clock.
    if (options.timelapse && !options.headless)
        throw UsageError("option --timelapse makes the animation of a headless run; use it with --headless");
    if (options.timelapse_options_given && !options.timelapse)
        throw UsageError("options --timelapse-fps, --timelapse-scale and --timelapse-screens shape a time-lapse: they "
                         "need --timelapse FILE");
    // Puts one blank between words and none in front: "/b" and "x" become "/b x".
    for (std::size_t i = 0; i < tail_words.size(); ++i) options.tail += (i ? " " : "") + tail_words[i];
    check_tail(options.tail);
    // Only fills the gap if no --drive named A. It has to precede the check below, so that
    // `--disk-space A=0` works without a --drive.
    if (!options.drives[0]) options.drives[0] = std::filesystem::current_path();
    // Tests whether a limit is present, not its number, so a limit of 0 counts. Index 2 reads as C
    // in the message.
    for (std::size_t i = 0; i < options.disk_space.size(); ++i)
        if (options.disk_space[i] && !options.drives[i])
            throw UsageError("option --disk-space: drive " + std::string(1, static_cast<char>('A' + i)) +
                             " is not mapped (--drive " + std::string(1, static_cast<char>('A' + i)) + "=DIR)");
    return options;
}

// Only the first two characters decide; the rest of the tail plays no part.
bool resident_tail(const std::string& tail) {
    if (tail.empty()) return false;
    // The PSP's carriage return follows a tail of one character.
    const auto second = static_cast<std::uint8_t>(tail.size() > 1 ? tail[1] : '\r');
    return chroma::way_of_running(static_cast<std::uint8_t>(tail[0]), second) != chroma::WayOfRunning::stand_alone;
}

// A stand-alone tail may fill all 126 characters, but a resident one stops at 120, since the 6
// characters of the program's name share the line.
void check_tail(const std::string& tail) {
    if (tail.size() > MAX_TAIL)
        throw UsageError("the command tail is " + std::to_string(tail.size()) + " characters long; DOS keeps " +
                         std::to_string(MAX_TAIL));
    // A resident tail is typed at the prompt after the program's name, and DOS keeps the whole line's tail.
    if (resident_tail(tail) && tail.size() + PROGRAM_NAME_LENGTH > MAX_TAIL)
        throw UsageError("a resident tail is typed at the prompt after CHROMA, so it may be " +
                         std::to_string(MAX_TAIL - PROGRAM_NAME_LENGTH) + " characters long, not " +
                         std::to_string(tail.size()));
}

namespace {

// One table serves both directions, name to device and device to name, so the two cannot drift
// apart.
struct NamedDevice {
    PointingDevice device;
    const char* name;
};
constexpr auto DEVICE_NAMES = std::to_array<NamedDevice>({
    {PointingDevice::keyboard, "keyboard"},
    {PointingDevice::joystick, "joystick"},
    {PointingDevice::pad, "pad"},
});

}  // namespace

PointingDevice device_named(const std::string& name) {
    for (const NamedDevice& d : DEVICE_NAMES)
        if (name == d.name) return d.device;
    throw UsageError("option --device takes keyboard, joystick or pad, not '" + name + "'");
}

const char* device_name(PointingDevice device) {
    for (const NamedDevice& d : DEVICE_NAMES)
        if (device == d.device) return d.name;
    // Not reached for the three enumerators, each of which has a row; it gives the function a
    // result for any other value.
    return "keyboard";
}

// The block's first byte: 0 the keyboard only, 1 a joystick, any other an absolute pad.
PointingDevice device_chosen_by(const DeviceBlock& block) {
    if (block[0] == 0) return PointingDevice::keyboard;
    if (block[0] == 1) return PointingDevice::joystick;
    return PointingDevice::pad;
}

std::uint16_t memory_kb_from(const std::string& text) {
    // The range check makes the narrowing lossless, since 640 fits easily in 16 bits.
    return static_cast<std::uint16_t>(whole_number("--memory", text, 64, 640));
}

// "b=1024" gives {1, 1024}. It parses into 64 bits itself instead of using whole_number, whose int
// result would be too small for the upper limit of 4294967296 where int has 32 bits.
std::pair<std::size_t, std::uint64_t> disk_space_from(const std::string& text) {
    // Built up front because both failures below report the same text.
    const std::string form = "option --disk-space needs L=BYTES, a drive letter and a whole number of bytes from 0 to " +
                             std::to_string(MAX_DISK_SPACE) + ", not '" + text + "'";
    if (text.size() < 3 || text[1] != '=' || !std::isalpha(static_cast<unsigned char>(text[0]))) throw UsageError(form);
    std::uint64_t bytes = 0;
    const char* first = text.data() + 2;
    const char* last = text.data() + text.size();
    // For an unsigned target from_chars accepts no minus sign, so "b=-1" is an error and does not
    // wrap to a huge number. Digits beyond 64 bits are reported as out of range.
    auto [end, error] = std::from_chars(first, last, bytes);
    if (error != std::errc{} || end != last || bytes > MAX_DISK_SPACE) throw UsageError(form);
    return {static_cast<std::size_t>(std::toupper(static_cast<unsigned char>(text[0])) - 'A'), bytes};
}

std::string usage_text() {
    std::string text =
        "Usage: chromatoscribe [options] [TAIL]\n"
        "Runs the Chromatoscribe paint program on its virtual PC. TAIL is the DOS command tail,\n"
        "as typed right after the program's name: /b or /B installs it resident with a form\n"
        "buffer, /x resident without one; anything else (or nothing) runs it stand-alone.\n"
        "\n"
        "Options:\n";
    for (const OptionRule& rule : OPTION_RULES) text += help_for(rule);
    // The bare -- has no row in the table, since the parser handles it before the lookup. Its
    // blanks are typed by hand and must follow a change of HELP_COLUMN.
    return text + "  --                       what follows is the command tail, even if it starts with --\n";
}

std::string version_text() { return std::string("chromatoscribe ") + CHROMA_VERSION + "\n"; }

}  // namespace frontend
