/*
 * Turns script text into a list of events in time order plus a set of setup values, and throws at
 * the first bad line. load_script reads the file whole and passes it to parse_script, which feeds
 * numbered lines to a single Parser. A command appends events stamped with the running time, moves
 * that time on, or fills a setup value. Setup values are accepted only until the first wait or the
 * first event other than a clock change. with_script_setup then merges them into the command
 * line's options and refuses what both set.
 */
#include "frontend/script.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <optional>
#include <sstream>
#include <string_view>

#include "frontend/key_names.h"
#include "machine/dos/dos_names.h"

namespace frontend {

namespace {

using Kind = ScriptEvent::Kind;

// A wait, and all the waits of a script together, last at most a million seconds.
constexpr double MAX_WAIT_MICROSECONDS = 1e12;
constexpr machine::Ticks MAX_SCRIPT_TICKS =
    machine::ticks_from_microseconds(static_cast<std::int64_t>(MAX_WAIT_MICROSECONDS));

// A carriage return is cut only at the end, which turns "wait 2s\r" into "wait 2s". The result is
// a view into the caller's text, not a copy.
std::string_view trim(std::string_view s) {
    std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") + 1 - first);
}

// Arguments of every command but `type` may carry a comment after " #".
std::string_view strip_comment(std::string_view s) {
    // Starts at 1, so that a "#" in first place stays an argument: "# # note" gives "#". With no
    // blank before it, as in "pic#1", a "#" is part of the word.
    for (std::size_t i = 1; i < s.size(); ++i)
        if (s[i] == '#' && (s[i - 1] == ' ' || s[i - 1] == '\t')) return trim(s.substr(0, i));
    return trim(s);
}

// The words are views into `s` and live no longer than the text behind it. Blanks in a row
// separate once, and an empty text gives no words.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    while (!(s = trim(s)).empty()) {
        std::size_t end = s.find_first_of(" \t");
        out.push_back(s.substr(0, end));
        // After the last word `end` is npos, and substr(npos) would throw; the empty view ends the
        // loop instead.
        s = end == std::string_view::npos ? std::string_view{} : s.substr(end);
    }
    return out;
}

// The number must fill the whole text: "12x", "" and a value too large for long long all give
// nullopt. "-5" is read as a number, so the range is the caller's to check.
std::optional<long long> whole_number(std::string_view s) {
    long long value = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// The text after a command and the one blank that follows it, to the line's end.
std::string_view after_command(std::string_view line, std::string_view command) {
    // Needs the raw line with `command` as its first word. For "  tail  /V " the cut is at 2 + 4 =
    // 6, and dropping one more blank leaves " /V ", its other blanks kept.
    line = line.substr(line.find_first_not_of(" \t") + command.size());
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line.empty() ? line : line.substr(1);
}

// The state of one script while it is read: `line` is called once for each line in order, then
// `finish` once. Errors leave as ScriptError with the number of the current line.
class Parser {
public:
    Parser(std::string source, std::optional<std::filesystem::path> folder)
        : source_(std::move(source)), folder_(std::move(folder)) {
        // Copied from the member, because the parameter has already been moved from.
        script_.source = source_;
    }

    // Runs one line's command. The order of the tests matters: `type` and `tail` are handled
    // before comments are stripped, since a "#" may belong to their text, and `tail` takes the raw
    // line because trimming would lose its blanks.
    void line(int number, std::string_view raw) {
        line_ = number;
        std::string_view text = trim(raw);
        if (text.empty() || text.front() == '#') return;
        std::size_t gap = text.find_first_of(" \t");
        std::string_view command = text.substr(0, gap);
        // Just one blank is cut after the command, so "type  a" types a space and then "a". Blanks
        // at the line's end are gone already.
        std::string_view rest = gap == std::string_view::npos ? std::string_view{} : text.substr(gap + 1);
        if (command == "type") return type(rest);
        if (command == "tail") return tail(after_command(raw, command));
        rest = strip_comment(rest);
        if (command == "device") return device(one_argument(rest, "keyboard, joystick or pad"));
        if (command == "device-config") return device_config(one_argument(rest, "the device block's 20 bytes in hexadecimal"));
        if (command == "memory") return memory(one_argument(rest, "the kilobytes of memory, 64 to 640"));
        if (command == "disk-space") return disk_space(one_argument(rest, "L=BYTES"));
        if (command == "upload") return upload(rest);
        if (command == "delete") return remove(one_argument(rest, "a DOS file name"));
        if (command == "key") return key(rest);
        if (command == "down") return emit_key(Kind::key_down, key_code(one_argument(rest, "a key name")));
        if (command == "up") return emit_key(Kind::key_up, key_code(one_argument(rest, "a key name")));
        if (command == "wait") return wait(one_argument(rest, "a duration such as 50ms or 2s"));
        if (command == "pad") return pad(rest);
        if (command == "stick") return stick(rest);
        if (command == "button") return button(one_argument(rest, "down or up"));
        if (command == "clock") return clock(rest);
        if (command == "screenshot") return snapshot(Kind::screenshot, rest);
        if (command == "dump-vram") return snapshot(Kind::dump_vram, rest);
        if (command == "dump-text") return snapshot(Kind::dump_text, rest);
        fail("unknown command '" + std::string(command) + "'");
    }

    // Moves the script out, so nothing can be parsed afterwards. `now_` may lie after the last
    // event when the script closes with waits.
    Script finish() {
        script_.end = now_;
        return std::move(script_);
    }

private:
    // Being noreturn, it can close a function that returns a value, such as key_code, on its
    // failing path.
    [[noreturn]] void fail(const std::string& what) const { throw ScriptError(source_, line_, what); }

    // Fails on no word as well as on two or more; `expected` completes the message.
    std::string_view one_argument(std::string_view rest, const char* expected) const {
        auto w = words(rest);
        if (w.size() != 1) fail(std::string("expected ") + expected);
        return w[0];
    }

    // Appends an event at the current time and returns it for the caller to fill in. The reference
    // holds only until the next emit, which may move the vector's storage. As `now_` never goes
    // back, appending keeps the events sorted.
    ScriptEvent& emit(Kind kind) {
        // A clock change does not close the setup part, so setup lines may still follow it.
        if (kind != Kind::clock) events_begun_ = true;
        ScriptEvent e;
        e.at = now_;
        e.line = line_;
        e.kind = kind;
        script_.events.push_back(e);
        return script_.events.back();
    }
    void emit_key(Kind kind, std::uint8_t scan_code) { emit(kind).scan_code = scan_code; }
    // A shifted character becomes four events at the same time: Shift down, key down, key up,
    // Shift up. Their order in the list is what puts the key inside the Shift.
    void press_and_release(std::uint8_t scan_code, bool shifted) {
        if (shifted) emit_key(Kind::key_down, scan::LEFT_SHIFT);
        emit_key(Kind::key_down, scan_code);
        emit_key(Kind::key_up, scan_code);
        if (shifted) emit_key(Kind::key_up, scan::LEFT_SHIFT);
    }

    void type(std::string_view text) {
        // With nothing left to type, find_last_not_of gives npos, npos + 1 wraps to 0, and the
        // empty text fails below.
        text = text.substr(0, text.find_last_not_of("\r\n") + 1);
        if (text.empty()) fail("type needs the text to type");
        for (char c : text) {
            if (c == '\t') {
                press_and_release(scan::TAB, false);
                continue;
            }
            auto k = key_for_character(c);
            if (!k) fail("cannot type the character with code " + std::to_string(static_cast<unsigned char>(c)));
            press_and_release(k->scan_code, k->shifted);
        }
    }

    void key(std::string_view rest) {
        std::string_view name = one_argument(rest, "a key name or a character");
        // Key names come before single characters, so a one-character text that is also a key name
        // is pressed without Shift.
        if (auto code = scan_code_for_key_name(name)) return press_and_release(*code, false);
        if (name.size() == 1)
            if (auto k = key_for_character(name[0])) return press_and_release(k->scan_code, k->shifted);
        fail("unknown key '" + std::string(name) + "'");
    }

    // For `down` and `up`, which send one event each: whether the character needs Shift is dropped
    // here, so the script has to press Shift itself.
    std::uint8_t key_code(std::string_view name) const {
        if (auto code = scan_code_for_key_name(name)) return *code;
        if (name.size() == 1)
            if (auto k = key_for_character(name[0])) return k->scan_code;
        fail("unknown key '" + std::string(name) + "'");
    }

    void wait(std::string_view duration) {
        // Splits "50ms" at index 2 into "50" and "ms". Index 0 means the number is missing, npos
        // that the unit is.
        std::size_t unit = duration.find_first_not_of("0123456789.");
        if (unit == 0 || unit == std::string_view::npos) fail("a duration needs a number and a unit, ms or s");
        std::string_view number = duration.substr(0, unit), suffix = duration.substr(unit);
        // Digits and points only, so strtod reads nothing but a decimal number
        // (not every C++ library's from_chars reads a double).
        std::string digits(number);
        char* end = nullptr;
        double value = std::strtod(digits.c_str(), &end);
        // strtod stops at a second point, so "1.2.3s" ends early and is refused, as is a lone ".".
        if (end != digits.c_str() + digits.size()) fail("bad duration '" + std::string(duration) + "'");
        double microseconds = 0;
        if (suffix == "ms") microseconds = value * 1e3;
        else if (suffix == "s") microseconds = value * 1e6;
        else fail("unknown unit '" + std::string(suffix) + "' (use ms or s)");
        // Tested while still a double: converting a value beyond the integer's range would be
        // undefined, and a very long number may come back from strtod as infinity.
        if (microseconds > MAX_WAIT_MICROSECONDS) fail("duration too long");
        // The waits together stay within the same bound, so that no event's time overflows.
        const machine::Ticks ticks = machine::ticks_from_microseconds(static_cast<std::int64_t>(microseconds + 0.5));
        // Compares with what is left of the bound rather than adding first. `now_` never exceeds
        // the bound, so the subtraction cannot go negative.
        if (ticks > MAX_SCRIPT_TICKS - now_) fail("the waits add up to more than 1000000 s");
        now_ += ticks;
        // Even a wait of zero closes the setup part.
        events_begun_ = true;
    }

    std::pair<std::uint16_t, std::uint16_t> counts(std::string_view rest, const char* command) const {
        auto w = words(rest);
        if (w.size() != 2) fail(std::string(command) + " needs two counts X Y");
        auto x = whole_number(w[0]), y = whole_number(w[1]);
        // The range is tested on the wide values, before the casts to 16 bits could wrap 65536
        // round to 0.
        if (!x || !y || *x < 0 || *y < 0 || *x > 0xFFFF || *y > 0xFFFF)
            fail(std::string(command) + " counts must be whole numbers from 0 to 65535");
        return {static_cast<std::uint16_t>(*x), static_cast<std::uint16_t>(*y)};
    }

    void pad(std::string_view rest) {
        // Tested before the counts, since "off" is one word and would fail as a pair.
        if (trim(rest) == "off") {
            emit(Kind::pad_off);
            return;
        }
        auto [x, y] = counts(rest, "pad");
        ScriptEvent& e = emit(Kind::pad);
        e.x = x;
        e.y = y;
    }

    void stick(std::string_view rest) {
        auto [x, y] = counts(rest, "stick");
        ScriptEvent& e = emit(Kind::stick);
        e.x = x;
        e.y = y;
    }

    void button(std::string_view state) {
        if (state == "down") emit(Kind::button_down);
        else if (state == "up") emit(Kind::button_up);
        else fail("button needs down or up");
    }

    void clock(std::string_view rest) {
        auto w = words(rest);
        machine::DateTime t;
        char dash1 = 0, dash2 = 0, colon1 = 0, colon2 = 0, extra = 0;
        // Each half must convert exactly five items. The sixth, `extra`, catches trailing text:
        // "1990-05-17x" converts six and is refused. Leading zeros are not required, so "1990-5-7"
        // passes.
        bool ok = w.size() == 2 &&
                  std::sscanf(std::string(w[0]).c_str(), "%4d%c%2d%c%2d%c", &t.year, &dash1, &t.month, &dash2, &t.day, &extra) == 5 &&
                  std::sscanf(std::string(w[1]).c_str(), "%2d%c%2d%c%2d%c", &t.hour, &colon1, &t.minute, &colon2, &t.second, &extra) == 5 &&
                  dash1 == '-' && dash2 == '-' && colon1 == ':' && colon2 == ':';
        if (!ok) fail("clock needs YYYY-MM-DD HH:MM:SS");
        // February stands at 29; the leap test below takes that day back in other years. So
        // 1990-02-29 passes the table and is still refused, while 2000-02-29 is valid because 2000
        // divides by 400.
        static constexpr int DAYS[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
        // The month is checked before it indexes DAYS. The lower bounds are needed because %2d
        // also reads a sign: "10:-5:00" gives minute -5.
        bool valid = t.year >= 1980 && t.year <= 2099 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
                     t.day <= DAYS[t.month - 1] && !(t.month == 2 && t.day == 29 && !leap) && t.hour <= 23 &&
                     t.hour >= 0 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 && t.second <= 59;
        if (!valid) fail("no such date and time (DOS keeps years 1980 to 2099)");
        emit(Kind::clock).clock = t;
    }

    void snapshot(Kind kind, std::string_view rest) {
        // `rest` is not split into words, so a file name may contain blanks: "my page.png" is one
        // name.
        if (rest.empty()) fail("a snapshot needs a file name");
        emit(kind).file = std::filesystem::path(std::string(rest));
    }

    // --- the setup lines, the command line's settings ---

    // Read before the run starts: after an event they would come too late.
    template <class T>
    void set_up(std::optional<T>& setting, T value, const std::string& what) {
        if (events_begun_) fail(what + " must come before the first event and the first wait");
        // A setting counts as given once the optional holds a value, even an empty tail.
        if (setting) fail(what + " is given twice");
        setting = std::move(value);
    }

    // The options' own checks, their words kept.
    template <class Read>
    auto checked(const Read& read) const {
        // Turns a UsageError into a ScriptError with the same words, so that the message names the
        // script's line. Other exceptions pass through.
        try {
            return read();
        } catch (const UsageError& e) {
            fail(e.what());
        }
    }

    void tail(std::string_view text) {
        std::string tail(text);
        checked([&] { check_tail(tail); return 0; });
        set_up(script_.setup.tail, tail, "tail");
    }

    void device(std::string_view name) {
        // device and device_config each test for the other's value, so the pair is refused in
        // either order.
        if (script_.setup.device_block) fail("device and device-config cannot both be given");
        set_up(script_.setup.device, checked([&] { return device_named(std::string(name)); }), "device");
    }

    void device_config(std::string_view hex) {
        if (script_.setup.device) fail("device and device-config cannot both be given");
        // The exact length is checked first, so that the loop can read two digits for each byte
        // without running past the end.
        if (hex.size() != 2 * DEVICE_BLOCK_BYTES) fail("device-config needs the 20 bytes as 40 hexadecimal digits");
        DeviceBlock block{};
        for (std::size_t i = 0; i < block.size(); ++i) {
            // A pair must be used up whole: "1F" gives 31, while "1g" stops after one digit and
            // "g1" does not start. The type is unsigned, so a minus sign is refused too.
            auto [end, error] = std::from_chars(hex.data() + 2 * i, hex.data() + 2 * i + 2, block[i], 16);
            if (error != std::errc{} || end != hex.data() + 2 * i + 2)
                fail("device-config needs the 20 bytes as 40 hexadecimal digits");
        }
        set_up(script_.setup.device_block, block, "device-config");
    }

    void memory(std::string_view kb) {
        set_up(script_.setup.memory_kb, checked([&] { return memory_kb_from(std::string(kb)); }), "memory");
    }

    void disk_space(std::string_view text) {
        auto [drive, bytes] = checked([&] { return disk_space_from(std::string(text)); });
        // Each drive has its own setting: limits for two drives may stand side by side, and only a
        // second one for the same drive fails. Drive 2 is named "C" in the message.
        set_up(script_.setup.disk_space[drive], bytes,
               "disk-space for drive " + std::string(1, static_cast<char>('A' + drive)));
    }

    // --- drive A's files ---

    std::string dos_name(std::string_view name) const {
        // The name is checked and returned in upper case, so a script may write it in small
        // letters.
        auto fcb = machine::dos_names::from_host_name(name);
        if (!fcb || !machine::dos_names::is_valid(machine::dos_names::to_upper(*fcb)))
            fail("'" + std::string(name) + "' is not a DOS file name (8 characters, a point and 3 more at most)");
        return machine::dos_names::to_host_name(machine::dos_names::to_upper(*fcb));
    }

    void upload(std::string_view rest) {
        auto w = words(rest);
        if (w.size() != 2) fail("upload needs a DOS file name and a file beside the script");
        // Worked out before emit, so that a bad name is reported before the host file is touched.
        std::string name = dos_name(w[0]);
        ScriptEvent& e = emit(Kind::upload);
        e.dos_name = std::move(name);
        // The file is read now, while the script is parsed, so a missing one fails on this line
        // and not during the run. Copies of the event share the one block of bytes.
        e.bytes = std::make_shared<const std::vector<std::uint8_t>>(bytes_beside_script(w[1]));
    }

    void remove(std::string_view name) { emit(Kind::remove).dos_name = dos_name(name); }

    // FILE as a path inside the script's folder: not from its root, no "..",
    // and no link that leads out of the folder.
    std::vector<std::uint8_t> bytes_beside_script(std::string_view file) const {
        if (!folder_) fail("an upload's file is read beside the script, and this script has no folder");
        const std::filesystem::path relative{std::string(file)};
        bool stays_inside = relative.is_relative() && !relative.has_root_name();
        // Any ".." is refused, even in a path such as "a/../b" that would end up inside the folder
        // again.
        for (const auto& part : relative)
            if (part == "..") stays_inside = false;
        if (!stays_inside) fail("'" + std::string(file) + "' is not a file inside the script's folder");
        std::error_code error;
        const auto folder = std::filesystem::canonical(*folder_, error);
        // canonical follows the links and needs the file to exist, so the comparison below sees
        // where the path really leads.
        const auto target = std::filesystem::canonical(*folder_ / relative, error);
        if (error) fail("no file '" + std::string(file) + "' beside the script");
        // Compares whole path components: for the folder /a/b, the target /a/bc/f differs at "bc"
        // and is refused, though as plain text it begins with "/a/b".
        auto [inside, _] = std::mismatch(folder.begin(), folder.end(), target.begin(), target.end());
        if (inside != folder.end()) fail("'" + std::string(file) + "' leads outside the script's folder");
        if (!std::filesystem::is_regular_file(target, error)) fail("'" + std::string(file) + "' is not a file");
        const std::uintmax_t size = std::filesystem::file_size(target, error);
        // The size is bounded before the buffer of that size is allocated.
        if (error || size > LARGEST_UPLOAD_BYTES)
            fail("'" + std::string(file) + "' cannot be read or is longer than " +
                 std::to_string(LARGEST_UPLOAD_BYTES >> 20) + " MiB");
        std::ifstream in(target, std::ios::binary);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        // Fails when the file could not be opened or holds fewer bytes than its size said. An
        // empty file gives an empty vector.
        if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
            fail("'" + std::string(file) + "' cannot be read");
        return bytes;
    }

    std::string source_;
    std::optional<std::filesystem::path> folder_;
    int line_ = 0;
    // Time from the script's start, in ticks. Only `wait` moves it on, so events between two waits
    // share one time.
    machine::Ticks now_ = 0;
    bool events_begun_ = false;
    Script script_;
};

std::string describe(const std::string& source, int line, const std::string& what) {
    if (line == 0) return source + ": " + what;
    return source + ":" + std::to_string(line) + ": " + what;
}

}  // namespace

ScriptError::ScriptError(std::string source, int line, const std::string& what)
    : std::runtime_error(describe(source, line, what)), line_(line) {}

Script parse_script(std::istream& in, const std::string& source_name,
                    const std::optional<std::filesystem::path>& folder) {
    Parser parser(source_name, folder);
    std::string text;
    // Lines count from 1. The parser's views into `text` last only for the one call, and what it
    // keeps is copied into the script.
    int number = 0;
    while (std::getline(in, text)) parser.line(++number, text);
    return parser.finish();
}

// Read whole before a line is parsed, but never more than a script may
// hold: a pipe, a FIFO or a device that goes on for ever is cut off there.
Script load_script(const std::filesystem::path& file) {
    const std::string source = file.string();
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw ScriptError(source, 0, std::string("cannot open the script: ") + std::strerror(errno));
    struct stat status {};
    // A folder can be opened for reading, so it is told apart here for a clear message.
    if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(fd);
        throw ScriptError(source, 0, "a folder, not a script");
    }
    std::string text;
    std::string failure;
    std::array<char, 65536> chunk;
    // Reads on until the limit is passed, so a script of exactly the limit is accepted and a
    // longer one is noticed. The text overshoots by at most one chunk, 65536 bytes.
    while (text.size() <= LARGEST_SCRIPT_BYTES) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        // A signal interrupted the read before any bytes came; it is simply tried again.
        if (n < 0 && errno == EINTR) continue;
        // The message is built before close, which may change errno. The throw waits until the
        // descriptor is closed.
        if (n < 0) failure = std::string("cannot read the script: ") + std::strerror(errno);
        if (n <= 0) break;
        text.append(chunk.data(), static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (!failure.empty()) throw ScriptError(source, 0, failure);
    if (text.size() > LARGEST_SCRIPT_BYTES)
        throw ScriptError(source, 0, "longer than " + std::to_string(LARGEST_SCRIPT_BYTES >> 20) + " MiB, the most a script may hold");
    std::istringstream in(text);
    // A bare file name has no parent path, so "." makes uploads come from the current directory.
    return parse_script(in, source, file.has_parent_path() ? file.parent_path() : std::filesystem::path("."));
}

// Works on its own copy of the options, so the caller's stay as they were if this throws.
Options with_script_setup(Options options, const ScriptSetup& setup) {
    auto both = [](const std::string& what) {
        throw UsageError("the script sets " + what + " itself; leave the option out");
    };
    if (setup.tail) {
        // An empty tail counts as not given, so the script's tail then applies.
        if (!options.tail.empty()) both("the command tail");
        options.tail = *setup.tail;
    }
    if (setup.device || setup.device_block) {
        if (options.device_given || options.device_block) both("the device");
        // A device block brings its device with it, so the two fields agree. device_given becomes
        // true only for a device given by name, while a block is known by device_block itself.
        options.device = setup.device ? *setup.device : device_chosen_by(*setup.device_block);
        options.device_block = setup.device_block;
        options.device_given = setup.device.has_value();
    }
    if (setup.memory_kb) {
        if (options.memory_given) both("the memory");
        options.memory_kb = *setup.memory_kb;
        options.memory_given = true;
    }
    for (std::size_t i = 0; i < setup.disk_space.size(); ++i) {
        if (!setup.disk_space[i]) continue;
        const std::string drive(1, static_cast<char>('A' + i));
        if (options.disk_space[i]) both("the disk space of drive " + drive);
        // A limit needs a mapped drive: with drives[2] empty, a limit for C stops here.
        if (!options.drives[i])
            throw UsageError("the script limits the space of drive " + drive + ", which is not mapped (--drive " + drive +
                             "=DIR)");
        options.disk_space[i] = setup.disk_space[i];
    }
    return options;
}

}  // namespace frontend
