/*
 * Builds a mark from /proc, turns it into text and back, and compares a mark with the host as it
 * stands now. The boot id and the start time are read afresh on each call. Where /proc gives
 * nothing, the boot stays empty and the start 0, and the liveness check falls back on the process
 * id.
 */
#include "machine/host_files/process_mark.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <iterator>
#include <signal.h>
#include <sstream>
#include <unistd.h>

namespace machine::host_files {

namespace {

constexpr std::string_view NO_BOOT = "unknown";

// The dashes go, and with them anything that could clash with the dots in ProcessMark::text. An
// unreadable file gives an empty id.
std::string boot_id() {
    std::ifstream in("/proc/sys/kernel/random/boot_id");
    std::string id, kept;
    std::getline(in, id);
    for (char c : id)
        if (std::isalnum(static_cast<unsigned char>(c))) kept += c;
    return kept;
}

// Field 22 of /proc/PID/stat; the name in field 2 may hold blanks and
// parentheses, so the fields are counted from its closing one.
std::optional<std::uint64_t> start_of(std::int64_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat{std::istreambuf_iterator<char>(in), {}};
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(name_end + 1));
    std::string field;
    // The first field after the parenthesis is number 3, so the count starts there; a line that
    // ends early falls through to no value.
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22) {
            std::uint64_t start = 0;
            if (std::from_chars(field.data(), field.data() + field.size(), start).ec == std::errc{}) return start;
        }
    return std::nullopt;
}

// A running process can look itself up, so a failure here means no usable /proc rather than a dead
// process.
bool host_lists_processes() { return start_of(::getpid()).has_value(); }

template <class Number>
std::optional<Number> number_of(std::string_view text) {
    Number n{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    // Leftover characters count as failure: in "a.1.2.3" the start would be "2.3", so the whole
    // mark is refused.
    if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return n;
}

}  // namespace

std::string ProcessMark::text() const {
    return (boot.empty() ? std::string(NO_BOOT) : boot) + "." + std::to_string(pid) + "." + std::to_string(start);
}

std::optional<ProcessMark> ProcessMark::from_text(std::string_view text) {
    const std::size_t first = text.find('.');
    const std::size_t second = first == std::string_view::npos ? first : text.find('.', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const std::string_view boot = text.substr(0, first);
    const auto pid = number_of<std::int64_t>(text.substr(first + 1, second - first - 1));
    const auto start = number_of<std::uint64_t>(text.substr(second + 1));
    if (boot.empty() || !pid || !start) return std::nullopt;
    return ProcessMark{boot == NO_BOOT ? std::string() : std::string(boot), *pid, *start};
}

ProcessMark this_process() {
    const std::int64_t pid = ::getpid();
    return {boot_id(), pid, start_of(pid).value_or(0)};
}

bool is_running(const ProcessMark& mark) {
    // Equality is tested first so that the caller's own mark counts as running even where its
    // start is the unknown 0.
    if (mark == this_process()) return true;
    if (mark.boot != boot_id()) return false;
    if (const auto start = start_of(mark.pid)) return *start == mark.start;
    if (host_lists_processes()) return false;
    // A host without /proc: gone only if it says that no process has the id.
    return ::kill(static_cast<pid_t>(mark.pid), 0) == 0 || errno != ESRCH;
}

}  // namespace machine::host_files
