#pragma once
// Which process, on which boot of the host, wrote something down, and whether
// that process still runs. A process id alone comes back: after a reboot, and
// once the host has handed out as many others; so the boot and the time the
// process started go with it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace machine::host_files {

struct ProcessMark {
    std::string boot;         // the host's boot id, letters and digits only; empty where it tells none
    std::int64_t pid = 0;
    std::uint64_t start = 0;  // clock ticks from boot to the process's start; 0 where unknown

    // "BOOT.PID.START" (the boot "unknown" where it is empty), a name a file can take.
    std::string text() const;
    static std::optional<ProcessMark> from_text(std::string_view text);
    bool operator==(const ProcessMark&) const = default;
};

ProcessMark this_process();

// False only when the process is known to be gone: another boot, no process
// of that id, or one that started at another time.
bool is_running(const ProcessMark& mark);

}  // namespace machine::host_files
