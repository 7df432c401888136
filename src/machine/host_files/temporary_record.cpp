/*
 * Keeps a list of temporaries in memory and mirrors its changes, where there is a folder for it,
 * into a small text file that outlives the process. Adding rewrites the record with a flush,
 * dropping without one, and the destructor removes the files still listed and then the record. The
 * cleanup functions read the records of dead writers, delete their files in one folder and shrink
 * or remove the record. Both sides share the line format and the identity check before an unlink.
 */
#include "machine/host_files/temporary_record.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "machine/host_files/file_calls.h"
#include "machine/host_files/process_mark.h"

namespace machine::host_files {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view BY_NAME = "name";
constexpr std::string_view BY_IDENTITY = "file";
constexpr std::string_view UNFINISHED = ".new";  // a record being written, before its rename

// Entries are stored and compared in this form, so "out/../a.tmp" and "a.tmp" from one working
// folder match. Links are not resolved, and the file need not exist yet.
fs::path absolute_path(const fs::path& file) {
    std::error_code ec;
    fs::path absolute = fs::absolute(file, ec);
    return (ec ? file : absolute).lexically_normal();
}

// A line holds one path; a path with a line break in it cannot be recorded.
bool recordable(const fs::path& file) { return file.native().find('\n') == std::string::npos; }

std::optional<struct stat> status_of(const fs::path& file, bool follow) {
    struct stat status {};
    if ((follow ? ::stat(file.c_str(), &status) : ::lstat(file.c_str(), &status)) != 0) return std::nullopt;
    return status;
}

bool same_folder(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The mark of a record's file name "MARK.TOKEN" or "MARK.TOKEN.new".
std::optional<ProcessMark> writer_of(std::string name) {
    // For "ab12.345.678.TOKEN.new" the suffix goes first, then the last dot splits off the token
    // and leaves "ab12.345.678" for the mark.
    if (name.ends_with(UNFINISHED)) name.resize(name.size() - UNFINISHED.size());
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return std::nullopt;
    return ProcessMark::from_text(std::string_view(name).substr(0, dot));
}

}  // namespace

std::optional<FileIdentity> identity_of(const fs::path& file) {
    const auto status = status_of(file, false);
    if (!status || !S_ISREG(status->st_mode)) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(status->st_dev), static_cast<std::uint64_t>(status->st_ino)};
}

std::optional<fs::path> records_folder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    fs::path base;
    if (state != nullptr && *state == '/') {
        base = state;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
        base = fs::path(home) / ".local" / "state";
    } else {
        return std::nullopt;
    }
    return base / "chromatoscribe" / "temporaries";
}

std::string fresh_token() {
    std::random_device random;
    std::uint64_t token = (std::uint64_t{random()} << 32) ^ random();
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(token));
    return text;
}

TemporaryRecord::TemporaryRecord() : TemporaryRecord(records_folder()) {}

TemporaryRecord::TemporaryRecord(std::optional<fs::path> folder)
    : folder_(std::move(folder)), name_(this_process().text() + "." + fresh_token()) {}

TemporaryRecord::~TemporaryRecord() {
    // The files go before the record: a crash between the two leaves lines for missing files,
    // while the other order would leave files that nothing lists.
    for (const Entry& entry : entries_) remove_if_still_there(entry);
    entries_.clear();
    save(false);
}

void TemporaryRecord::add_name(const fs::path& file) { add({absolute_path(file), std::nullopt}); }

void TemporaryRecord::add_file(const fs::path& file, FileIdentity identity) { add({absolute_path(file), identity}); }

void TemporaryRecord::drop(const fs::path& file) {
    const fs::path path = absolute_path(file);
    if (std::erase_if(entries_, [&](const Entry& e) { return e.path == path; }) > 0) save(false);
}

bool TemporaryRecord::holds(const fs::path& file) const {
    const fs::path path = absolute_path(file);
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.path == path; });
}

std::optional<fs::path> TemporaryRecord::file() const {
    if (!folder_ || !written_) return std::nullopt;
    return *folder_ / name_;
}

void TemporaryRecord::add(Entry entry) {
    // A path that cannot be recorded is not kept in memory either, so holds says no and the
    // destructor leaves the file alone.
    if (!recordable(entry.path)) return;
    // A later entry replaces an earlier one for the same path, so add_file after add_name narrows
    // the claim to one inode.
    std::erase_if(entries_, [&](const Entry& e) { return e.path == entry.path; });
    entries_.push_back(std::move(entry));
    save(true);
}

// An addition must be on the disk before the file it names is; a removal
// need not, for a stale line names a file that is gone or another one.
void TemporaryRecord::save(bool durable) {
    if (!folder_) return;
    const fs::path record = *folder_ / name_;
    if (entries_.empty()) {
        if (written_) ::unlink(record.c_str());
        written_ = false;
        return;
    }
    if (!written_) {
        std::error_code ec;
        fs::create_directories(*folder_, ec);
    }
    // A record that cannot be written leaves the temporaries unrecorded: a
    // crash then leaves them where they are, and nothing else is lost.
    if (write_entries(record, entries_, durable)) written_ = true;
}

std::vector<TemporaryRecord::Entry> TemporaryRecord::read_entries(const fs::path& record) {
    std::vector<Entry> entries;
    std::ifstream in(record);
    // For "file 2049 77 /tmp/a b" the two numbers are read first, one blank is consumed, and the
    // rest of the line is the path, blanks included. A line that fails at one of these steps is
    // skipped and reading goes on.
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string kind;
        Entry entry;
        fields >> kind;
        if (kind == BY_IDENTITY) {
            FileIdentity identity;
            if (!(fields >> identity.device >> identity.inode)) continue;
            entry.identity = identity;
        } else if (kind != BY_NAME) {
            continue;
        }
        std::string path;
        if (fields.get() != ' ' || !std::getline(fields, path) || path.empty() || path[0] != '/') continue;
        entry.path = path;
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Written whole under a name of its own and renamed over the record, so that
// a record is never half written.
bool TemporaryRecord::write_entries(const fs::path& record, const std::vector<Entry>& entries, bool durable) {
    std::string text;
    for (const Entry& entry : entries) {
        text += entry.identity ? std::string(BY_IDENTITY) + " " + std::to_string(entry.identity->device) + " " +
                                     std::to_string(entry.identity->inode)
                               : std::string(BY_NAME);
        text += " " + entry.path.string() + "\n";
    }
    const fs::path unfinished = record.string() + std::string(UNFINISHED);
    // A leftover under this name is emptied and reused, while a link there makes the open fail.
    const int fd = ::open(unfinished.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The contents are flushed before the rename, or a power cut could leave the record's name on
    // a file without its lines.
    bool written = write_all_at(fd, 0, text.data(), text.size()) && (!durable || ::fsync(fd) == 0);
    // close stands first so that the descriptor is given up even when the write failed.
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(unfinished.c_str(), record.c_str()) != 0) {
        ::unlink(unfinished.c_str());
        return false;
    }
    // fsync covered the contents; the new name lies in the folder, which needs a flush of its own.
    return !durable || sync_folder(record.parent_path());
}

void TemporaryRecord::remove_if_still_there(const Entry& entry) {
    const auto identity = identity_of(entry.path);
    // Without a recorded identity a regular file under the name is enough; with one, device and
    // inode must match too. A missing file, a link or a folder ends the call here.
    if (!identity || (entry.identity && *entry.identity != *identity)) return;
    ::unlink(entry.path.c_str());
}

void remove_stale_temporaries(const fs::path& folder) {
    if (const auto records = records_folder()) remove_stale_temporaries(folder, *records);
}

void remove_stale_temporaries(const fs::path& folder, const fs::path& records) {
    // Folders are compared by device and inode with links followed, so different spellings of one
    // folder match.
    const auto cleaned = status_of(folder, true);
    if (!cleaned) return;
    std::error_code ec;
    for (fs::directory_iterator it(records, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path record = it->path();
        const std::string name = record.filename().string();
        const auto writer = writer_of(name);
        if (!writer || is_running(*writer)) continue;
        if (name.ends_with(UNFINISHED)) {
            ::unlink(record.c_str());
            continue;
        }
        std::vector<TemporaryRecord::Entry> entries = TemporaryRecord::read_entries(record);
        const std::size_t listed = entries.size();
        std::erase_if(entries, [&](const TemporaryRecord::Entry& entry) {
            const auto in = status_of(entry.path.parent_path(), true);
            // An entry in another folder, or one whose folder cannot be reached now, stays listed
            // for a later cleanup.
            if (!in || !same_folder(*in, *cleaned)) return false;
            TemporaryRecord::remove_if_still_there(entry);
            return true;
        });
        // Of three entries with two in this folder one is left, and the record is rewritten with
        // it; if none lay here the counts agree and the record is not touched.
        if (entries.empty()) {
            ::unlink(record.c_str());
        } else if (entries.size() != listed) {
            TemporaryRecord::write_entries(record, entries, false);
        }
    }
}

}  // namespace machine::host_files
