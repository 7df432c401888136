#include "machine/dos/dos_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <limits>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "machine/dos/dos_fcb.h"

namespace machine {

namespace fs = std::filesystem;
using dos_names::FcbName;
using fcb::FcbView;

namespace {

// A directory entry's time stamp as DOS packs it.
struct DosStamp {
    std::uint16_t date = (0 << 9) | (1 << 5) | 1;  // 1980-01-01
    std::uint16_t time = 0;
};

DosStamp stamp_of(const std::tm& t) {
    int year = t.tm_year + 1900;
    if (year < 1980) return {};
    if (year > 2107) return {static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31), static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29)};
    return {static_cast<std::uint16_t>(((year - 1980) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday),
            static_cast<std::uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2))};
}

DosStamp stamp_of_seconds(std::time_t seconds) {
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) return {};
    return stamp_of(local);
}

// What the folder's entry itself is, a link not followed.
std::optional<struct stat> entry_status(const fs::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return std::nullopt;
    return status;
}

DosStamp modification_stamp(const fs::path& path) {
    auto status = entry_status(path);
    if (!status || !S_ISREG(status->st_mode)) return {};
    return stamp_of_seconds(status->st_mtime);
}

std::uint32_t clamped_size(std::uint64_t size) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(size, std::numeric_limits<std::uint32_t>::max()));
}

std::uint32_t size_of(const fs::path& path) {
    auto status = entry_status(path);
    if (!status || !S_ISREG(status->st_mode)) return 0;
    return clamped_size(static_cast<std::uint64_t>(status->st_size));
}

bool something_exists(const fs::path& path) { return entry_status(path).has_value(); }

// A host file as the virtual DOS opens it: never through a link in the last
// place of its path (the folder's own path is the user's), and only a regular
// file; a name that has become anything else since the search does not open.
// Non-blocking, so that a pipe put under the name cannot hold the PC up.
class HostFile {
public:
    HostFile(const fs::path& path, int flags) : fd_(::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666)) {
        struct stat status {};
        if (fd_ >= 0 && (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode))) close();
    }
    ~HostFile() { close(); }
    HostFile(const HostFile&) = delete;
    HostFile& operator=(const HostFile&) = delete;

    explicit operator bool() const { return fd_ >= 0; }

    std::uint32_t size() const {
        struct stat status {};
        if (fd_ < 0 || ::fstat(fd_, &status) != 0) return 0;
        return clamped_size(static_cast<std::uint64_t>(status.st_size));
    }

    std::size_t read_at(std::uint64_t position, char* into, std::size_t count) const {
        std::size_t got = 0;
        while (fd_ >= 0 && got < count) {
            ssize_t n = ::pread(fd_, into + got, count - got, static_cast<off_t>(position + got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        return got;
    }

    bool write_at(std::uint64_t position, const char* from, std::size_t count) const {
        std::size_t put = 0;
        while (fd_ >= 0 && put < count) {
            ssize_t n = ::pwrite(fd_, from + put, count - put, static_cast<off_t>(position + put));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            put += static_cast<std::size_t>(n);
        }
        return put == count;
    }

    // False when the host reports that what was written did not reach the file.
    bool close() {
        if (fd_ < 0) return false;
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0;
    }

private:
    int fd_;
};

// A rename never puts a file in place of another, not even of one that came
// between the check for a free name and the rename.
bool rename_without_replacing(const fs::path& from, const fs::path& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    if (something_exists(to)) return false;
    std::error_code ec;
    fs::rename(from, to, ec);
    return !ec;
}

std::uint16_t record_size(FcbView& block) {
    std::uint16_t size = block.word(fcb::RECORD_SIZE);
    if (size == 0) {
        size = fcb::DEFAULT_RECORD_SIZE;
        block.set_word(fcb::RECORD_SIZE, size);
    }
    return size;
}

std::uint64_t record_position(const FcbView& block, std::uint16_t size) {
    std::uint64_t record = std::uint64_t{block.word(fcb::CURRENT_BLOCK)} * fcb::RECORDS_PER_BLOCK +
                           block.byte(fcb::CURRENT_RECORD);
    return record * size;
}

void advance_record(FcbView& block) {
    unsigned record = block.byte(fcb::CURRENT_RECORD) + 1u;
    if (record >= fcb::RECORDS_PER_BLOCK) {
        record = 0;
        block.set_word(fcb::CURRENT_BLOCK, static_cast<std::uint16_t>(block.word(fcb::CURRENT_BLOCK) + 1));
    }
    block.set_byte(fcb::CURRENT_RECORD, static_cast<std::uint8_t>(record));
}

bool wraps_segment(FarAddr area, std::uint16_t size) { return std::uint32_t{area.offset} + size > 0x10000; }

FarAddr byte_of(FarAddr area, std::uint32_t i) { return {area.segment, static_cast<std::uint16_t>(area.offset + i)}; }

}  // namespace

bool DosFiles::drive_exists(std::uint8_t drive) const { return resolve_drive(drive).has_value(); }

void DosFiles::select_drive(std::uint8_t drive) {
    if (drive < drives_.size() && drives_[drive]) default_drive_ = drive;
}

std::uint8_t DosFiles::drive_count() const {
    std::uint8_t count = 0;
    for (std::uint8_t i = 0; i < drives_.size(); ++i)
        if (drives_[i]) count = static_cast<std::uint8_t>(i + 1);
    return count;
}

std::uint8_t DosFiles::open(Memory& memory, FarAddr at) {
    FcbView block(memory, at);
    auto drive = resolve_drive(block.byte(fcb::DRIVE));
    if (!drive) return fcb_result::FAILED;
    FcbName name = dos_names::to_upper(block.name());
    if (!dos_names::is_valid(name)) return fcb_result::FAILED;
    auto entry = find(*drive, name);
    if (!entry) return fcb_result::FAILED;
    return attach(memory, at, *drive, entry->path);
}

std::uint8_t DosFiles::create(Memory& memory, FarAddr at) {
    FcbView block(memory, at);
    auto drive = resolve_drive(block.byte(fcb::DRIVE));
    if (!drive || protected_drive(*drive)) return fcb_result::FAILED;
    FcbName name = dos_names::to_upper(block.name());
    if (!dos_names::is_valid(name)) return fcb_result::FAILED;

    fs::path path;
    std::uint32_t emptied = 0;
    int flags = O_WRONLY;
    if (auto existing = find(*drive, name)) {
        path = existing->path;
        emptied = size_of(path);
        flags |= O_TRUNC;
    } else {
        // A folder, a link or anything else already under that name is not overwritten.
        path = *drives_[*drive - 1] / dos_names::to_host_name(name);
        flags |= O_CREAT | O_EXCL;
    }
    HostFile out(path, flags);
    const bool created = out && out.close();
    give_back(*drive, emptied - std::min(emptied, size_of(path)));
    if (!created) return fcb_result::FAILED;
    return attach(memory, at, *drive, path);
}

std::uint8_t DosFiles::close(Memory& memory, FarAddr at) {
    FcbView block(memory, at);
    auto it = open_files_.find(block.word(fcb::RESERVED));
    if (it == open_files_.end()) return fcb_result::FAILED;
    if (it->second.written && !it->second.write_failed) report(FileDone::Kind::written, it->second.path);
    open_files_.erase(it);
    block.set_word(fcb::RESERVED, 0);
    return fcb_result::OK;
}

std::uint8_t DosFiles::read_sequential(Memory& memory, FarAddr at, FarAddr dta) {
    FcbView block(memory, at);
    std::uint16_t size = record_size(block);
    if (wraps_segment(dta, size)) return fcb_result::SEGMENT_WRAP;

    std::vector<char> record(size, 0);
    std::size_t got = 0;
    if (OpenFile* file = opened(memory, at)) {
        if (HostFile in(file->path, O_RDONLY); in) {
            const std::uint64_t position = record_position(block, size);
            got = in.read_at(position, record.data(), size);
            note_read(*file, position, got, in.size());
        }
        if (faults_.vanish_after_read && ++reads_since_faults_ == *faults_.vanish_after_read) {
            const std::uint32_t bytes = size_of(file->path);
            std::error_code ec;
            if (fs::remove(file->path, ec)) give_back(file->drive, bytes);
        }
    }
    for (std::uint32_t i = 0; i < size; ++i) memory.write8(byte_of(dta, i), static_cast<std::uint8_t>(record[i]));
    if (got == 0) return fcb_result::END_OF_FILE;
    advance_record(block);
    return got == size ? fcb_result::OK : fcb_result::PARTIAL_RECORD;
}

std::uint8_t DosFiles::write_sequential(Memory& memory, FarAddr at, FarAddr dta) {
    FcbView block(memory, at);
    std::uint16_t size = record_size(block);
    if (wraps_segment(dta, size)) return fcb_result::SEGMENT_WRAP;
    OpenFile* file = opened(memory, at);
    if (file == nullptr) return fcb_result::DISK_FULL;
    // A file one of whose writes failed is not written whole.
    const bool failed_before = file->write_failed;
    file->write_failed = true;
    if (faults_.full_at_write && ++writes_since_faults_ >= *faults_.full_at_write) return fcb_result::DISK_FULL;
    if (protected_drive(file->drive)) return fcb_result::DISK_FULL;
    HostFile out(file->path, O_WRONLY);
    if (!out) return fcb_result::DISK_FULL;
    std::uint64_t end = record_position(block, size) + size;
    if (end > std::numeric_limits<std::uint32_t>::max()) return fcb_result::DISK_FULL;
    // A record past the end takes the bytes between too, as a disk hands out
    // its space for them.
    const std::uint32_t before = out.size();
    if (!takes(file->drive, end > before ? end - before : 0)) return fcb_result::DISK_FULL;

    std::vector<char> record(size);
    for (std::uint32_t i = 0; i < size; ++i) record[i] = static_cast<char>(memory.read8(byte_of(dta, i)));
    const bool written = out.write_at(end - size, record.data(), size);
    // What the host took counts, even of a write it did not finish.
    const std::uint32_t after = out.size();
    const bool closed = out.close();
    if (after > before) spend(file->drive, after - before);
    if (!written || !closed) return fcb_result::DISK_FULL;
    file->write_failed = failed_before;
    file->written = true;

    block.set_dword(fcb::FILE_SIZE, std::max(block.dword(fcb::FILE_SIZE), static_cast<std::uint32_t>(end)));
    advance_record(block);
    return fcb_result::OK;
}

std::uint8_t DosFiles::search_first(Memory& memory, FarAddr at, FarAddr dta) {
    search_.reset();
    FcbView block(memory, at);
    auto drive = resolve_drive(block.byte(fcb::DRIVE));
    if (!drive) return fcb_result::FAILED;
    FcbName pattern = dos_names::to_upper(block.name());
    for (const Entry& entry : list(*drive)) {
        if (dos_names::matches(pattern, entry.name)) {
            search_ = Search{*drive, pattern, entry.name};
            return deliver(memory, dta, *drive, entry);
        }
    }
    return fcb_result::FAILED;
}

std::uint8_t DosFiles::search_next(Memory& memory, FarAddr dta) {
    if (!search_) return fcb_result::FAILED;
    for (const Entry& entry : list(search_->drive)) {
        if (entry.name > search_->last_found && dos_names::matches(search_->pattern, entry.name)) {
            search_->last_found = entry.name;
            return deliver(memory, dta, search_->drive, entry);
        }
    }
    search_.reset();
    return fcb_result::FAILED;
}

// Every file whose name the block's name matches, '?' standing for any
// character. Of host names that differ only in case, only the one that stands
// for the DOS name goes: the others were never the program's to see, and the
// next of them stands for the name afterwards.
std::uint8_t DosFiles::remove(Memory& memory, FarAddr at) {
    FcbView block(memory, at);
    auto drive = resolve_drive(block.byte(fcb::DRIVE));
    if (!drive) return fcb_result::FAILED;
    if (protected_drive(*drive)) return fcb_result::FAILED;
    FcbName pattern = dos_names::to_upper(block.name());
    bool removed_any = false;
    for (const Entry& entry : list(*drive)) {
        if (!dos_names::matches(pattern, entry.name)) continue;
        std::uint32_t bytes = size_of(entry.path);
        std::error_code ec;
        if (!fs::remove(entry.path, ec)) continue;
        removed_any = true;
        give_back(*drive, bytes);
    }
    return removed_any ? fcb_result::OK : fcb_result::FAILED;
}

// Every file the old name matches takes the new name, with the old name's
// character wherever the new one holds '?'. Nothing is renamed unless every
// new name is valid, free, and given only once: a rename never overwrites.
std::uint8_t DosFiles::rename(Memory& memory, FarAddr at) {
    FcbView block(memory, at);
    auto drive = resolve_drive(block.byte(fcb::DRIVE));
    if (!drive || protected_drive(*drive)) return fcb_result::FAILED;
    FcbName old_pattern = dos_names::to_upper(block.name(fcb::rename_block::OLD_NAME));
    FcbName new_pattern = dos_names::to_upper(block.name(fcb::rename_block::NEW_NAME));

    struct Move {
        fs::path from, to;
        FcbName name;
    };
    const std::vector<Entry> entries = list(*drive);
    auto named = [&](const FcbName& name) {
        return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == name; });
    };
    std::vector<Move> moves;
    for (const Entry& entry : entries) {
        if (!dos_names::matches(old_pattern, entry.name)) continue;
        FcbName target = dos_names::fill_wildcards(new_pattern, entry.name);
        if (!dos_names::is_valid(target) || named(target)) return fcb_result::FAILED;
        if (std::any_of(moves.begin(), moves.end(), [&](const Move& m) { return m.name == target; }))
            return fcb_result::FAILED;
        fs::path to = *drives_[*drive - 1] / dos_names::to_host_name(target);
        if (something_exists(to)) return fcb_result::FAILED;
        moves.push_back({entry.path, to, target});
    }
    if (moves.empty()) return fcb_result::FAILED;

    for (const Move& move : moves) {
        if (!rename_without_replacing(move.from, move.to)) return fcb_result::FAILED;
        // A block open on the file goes on reading and writing it under its new name.
        for (auto& item : open_files_)
            if (item.second.path == move.from) item.second.path = move.to;
        report(FileDone::Kind::renamed, move.from, move.to);
    }
    return fcb_result::OK;
}

// A limited drive is reported as large as its limit (or as what it holds free,
// when deleting has given back more); another as the host's disk under its
// folder. Clusters of 512-byte sectors, as few sectors to a cluster as let the
// drive be counted in 16 bits, and no count beyond what 16 bits hold.
std::optional<DiskGeometry> DosFiles::geometry(std::uint8_t fcb_drive) const {
    auto drive = resolve_drive(fcb_drive);
    if (!drive) return std::nullopt;
    std::uint64_t free = 0, total = 0;
    if (const auto& limited = free_bytes_[*drive - 1]) {
        free = *limited;
        total = std::max(*disk_space_[*drive - 1], free);
    } else {
        std::error_code ec;
        fs::space_info space = fs::space(*drives_[*drive - 1], ec);
        if (!ec) {
            free = space.available;
            total = std::max(space.capacity, space.available);
        }
    }
    constexpr std::uint64_t SECTOR = 512, MOST_CLUSTERS = 0xFFFF;
    constexpr std::uint16_t MOST_SECTORS_PER_CLUSTER = 128;
    std::uint16_t sectors = 1;
    while (sectors < MOST_SECTORS_PER_CLUSTER && total / (SECTOR * sectors) > MOST_CLUSTERS) sectors *= 2;
    auto clusters = [&](std::uint64_t bytes) {
        return static_cast<std::uint16_t>(std::min(bytes / (SECTOR * sectors), MOST_CLUSTERS));
    };
    return DiskGeometry{sectors, clusters(free), static_cast<std::uint16_t>(SECTOR), clusters(total)};
}

void DosFiles::set_faults(const DiskFaults& faults) {
    faults_ = faults;
    writes_since_faults_ = 0;
    reads_since_faults_ = 0;
}

std::optional<std::uint8_t> DosFiles::resolve_drive(std::uint8_t fcb_drive) const {
    std::uint8_t drive = fcb_drive == 0 ? static_cast<std::uint8_t>(default_drive_ + 1) : fcb_drive;
    if (drive < 1 || drive > drives_.size() || !drives_[drive - 1]) return std::nullopt;
    return drive;
}

// The folder's regular files that have DOS names, in their fixed order: by
// DOS name, then by host name.
std::vector<DosFiles::Entry> DosFiles::every_entry(std::uint8_t drive) const {
    std::vector<Entry> entries;
    std::error_code ec;
    for (fs::directory_iterator it(*drives_[drive - 1], ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code status_error;
        if (!fs::is_regular_file(it->symlink_status(status_error))) continue;
        if (auto name = dos_names::from_host_name(it->path().filename().string()))
            entries.push_back({*name, it->path()});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.name != b.name ? a.name < b.name : a.path.filename() < b.path.filename();
    });
    return entries;
}

// The folder's DOS names; of two host names that differ only in case, the
// first in the host's order stands for both.
std::vector<DosFiles::Entry> DosFiles::list(std::uint8_t drive) const {
    std::vector<Entry> entries = every_entry(drive);
    auto same_name = [](const Entry& a, const Entry& b) { return a.name == b.name; };
    entries.erase(std::unique(entries.begin(), entries.end(), same_name), entries.end());
    return entries;
}

std::optional<DosFiles::Entry> DosFiles::find(std::uint8_t drive, const FcbName& name) const {
    for (Entry& entry : list(drive))
        if (entry.name == name) return entry;
    return std::nullopt;
}

// Makes the block stand for the file: its handle in the reserved bytes, and
// the fields DOS sets on open and create.
std::uint8_t DosFiles::attach(Memory& memory, FarAddr at, std::uint8_t drive, const fs::path& path) {
    std::uint32_t linear = at.linear();
    std::erase_if(open_files_, [linear](const auto& item) { return item.second.fcb_linear == linear; });
    while (next_handle_ == 0 || open_files_.contains(next_handle_)) ++next_handle_;
    std::uint16_t handle = next_handle_++;
    open_files_[handle] = OpenFile{drive, path, linear};

    FcbView block(memory, at);
    DosStamp stamp = modification_stamp(path);
    block.set_byte(fcb::DRIVE, drive);
    block.set_word(fcb::CURRENT_BLOCK, 0);
    block.set_word(fcb::RECORD_SIZE, fcb::DEFAULT_RECORD_SIZE);
    block.set_dword(fcb::FILE_SIZE, size_of(path));
    block.set_word(fcb::DATE, stamp.date);
    block.set_word(fcb::TIME, stamp.time);
    for (std::uint16_t i = 0; i < 8; ++i) block.set_byte(fcb::RESERVED + i, 0);
    block.set_word(fcb::RESERVED, handle);
    return fcb_result::OK;
}

DosFiles::OpenFile* DosFiles::opened(Memory& memory, FarAddr at) {
    auto it = open_files_.find(FcbView(memory, at).word(fcb::RESERVED));
    return it == open_files_.end() ? nullptr : &it->second;
}

// A file is read whole once reads from its start on, without a gap, have
// reached its last byte.
void DosFiles::note_read(OpenFile& file, std::uint64_t position, std::size_t got, std::uint32_t size) {
    if (got == 0 || position > file.read_through) return;
    file.read_through = std::max<std::uint64_t>(file.read_through, position + got);
    if (file.read_whole || file.read_through < size) return;
    file.read_whole = true;
    report(FileDone::Kind::read_whole, file.path);
}

void DosFiles::report(FileDone::Kind kind, const fs::path& file, const fs::path& new_path) {
    if (report_) report_({kind, file, new_path});
}

std::uint8_t DosFiles::deliver(Memory& memory, FarAddr dta, std::uint8_t drive, const Entry& entry) {
    FcbView found(memory, dta);
    for (std::uint16_t i = 0; i < fcb::found::SIZE; ++i) found.set_byte(i, 0);
    DosStamp stamp = modification_stamp(entry.path);
    found.set_byte(fcb::found::DRIVE, drive);
    found.set_name(entry.name);
    found.set_word(fcb::found::TIME, stamp.time);
    found.set_word(fcb::found::DATE, stamp.date);
    found.set_dword(fcb::found::FILE_SIZE, size_of(entry.path));
    return fcb_result::OK;
}

bool DosFiles::takes(std::uint8_t drive, std::uint64_t bytes) const {
    const auto& free = free_bytes_[drive - 1];
    return !free || bytes <= *free;
}

void DosFiles::spend(std::uint8_t drive, std::uint64_t bytes) {
    if (auto& free = free_bytes_[drive - 1]) *free -= std::min(bytes, *free);
}

void DosFiles::give_back(std::uint8_t drive, std::uint64_t bytes) {
    if (auto& free = free_bytes_[drive - 1]) *free += bytes;
}

}  // namespace machine
