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
#include "machine/host_files/file_calls.h"

namespace machine {

namespace fs = std::filesystem;
using dos_names::FcbName;
using fcb::FcbView;
using host_files::DurableFile;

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

std::uint32_t clamped_size(std::uint64_t size) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(size, std::numeric_limits<std::uint32_t>::max()));
}

// What a directory entry tells of a regular file; nothing of anything else.
struct HostFacts {
    DosStamp stamp;
    std::uint32_t size = 0;
};

HostFacts facts_of(const fs::path& path) {
    auto status = entry_status(path);
    if (!status || !S_ISREG(status->st_mode)) return {};
    return {stamp_of_seconds(status->st_mtime), clamped_size(static_cast<std::uint64_t>(status->st_size))};
}

std::uint32_t size_of(const fs::path& path) { return facts_of(path).size; }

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

// DOS programs name their scratch files with an extension of "$$" and one
// more character: "$$$", "$$0" and so on.
bool scratch_name(const FcbName& name) {
    return name[dos_names::NAME_LENGTH] == '$' && name[dos_names::NAME_LENGTH + 1] == '$';
}

bool folder_may_change(const fs::path& file) { return ::access(host_files::folder_of(file).c_str(), W_OK | X_OK) == 0; }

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

DosFiles::DosFiles(Drives drives, DiskSpace disk_space)
    : drives_(std::move(drives)), free_bytes_(disk_space), disk_space_(disk_space) {
    for (const auto& folder : drives_)
        if (folder) host_files::remove_stale_temporaries(*folder);
}

DosFiles::~DosFiles() {
    carry_out_deletes();
    open_files_.clear();
}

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
    // A file the host does not let DOS read is not there for it.
    if (!entry || !HostFile(entry->path, O_RDONLY)) return fcb_result::FAILED;
    OpenFile file;
    file.drive = *drive;
    file.path = entry->path;
    return attach(memory, at, std::move(file));
}

std::uint8_t DosFiles::create(Memory& memory, FarAddr at) {
    FcbView block(memory, at);
    auto drive = resolve_drive(block.byte(fcb::DRIVE));
    if (!drive || protected_drive(*drive)) return fcb_result::FAILED;
    FcbName name = dos_names::to_upper(block.name());
    if (!dos_names::is_valid(name)) return fcb_result::FAILED;

    fs::path path;
    if (auto existing = find(*drive, name)) {
        // Emptied only if DOS may read and write it, as a read-only file is kept.
        if (!HostFile(existing->path, O_RDWR)) return fcb_result::FAILED;
        path = existing->path;
    } else {
        // A folder, a link or anything else already under that name is not overwritten.
        path = *drives_[*drive - 1] / dos_names::to_host_name(name);
        if (something_exists(path)) return fcb_result::FAILED;
    }
    OpenFile file;
    file.drive = *drive;
    file.name = name;
    file.created = std::make_unique<DurableFile>(path, record_);
    if (!*file.created) return fcb_result::FAILED;
    file.path = file.created->temporary();
    return attach(memory, at, std::move(file));
}

std::uint8_t DosFiles::close(Memory& memory, FarAddr at) {
    FcbView block(memory, at);
    auto it = open_files_.find(block.word(fcb::RESERVED));
    if (it == open_files_.end()) return fcb_result::FAILED;
    OpenFile file = std::move(it->second);
    open_files_.erase(it);
    block.set_word(fcb::RESERVED, 0);
    if (file.created && !put_in_place(file)) return fcb_result::FAILED;
    if (file.written && !file.cut_short)
        report(FileDone::Kind::written, file.created ? file.created->final_path() : file.path);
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
    std::vector<char> record(size);
    for (std::uint32_t i = 0; i < size; ++i) record[i] = static_cast<char>(memory.read8(byte_of(dta, i)));
    const std::uint64_t end = record_position(block, size) + size;
    if (!write_record(*file, end - size, record)) {
        file->cut_short = true;
        return fcb_result::DISK_FULL;
    }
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
    Search search{*drive, list(*drive), 0};
    std::erase_if(search.found, [&](const Entry& entry) { return !dos_names::matches(pattern, entry.name); });
    search_ = std::move(search);
    return search_next(memory, dta);
}

std::uint8_t DosFiles::search_next(Memory& memory, FarAddr dta) {
    if (!search_ || search_->next == search_->found.size()) {
        search_.reset();
        return fcb_result::FAILED;
    }
    return deliver(memory, dta, search_->drive, search_->found[search_->next++]);
}

// Every file whose name the block's name matches, '?' standing for any
// character, and any file still being created under such a name. Of host
// names that differ only in case, only the one that stands for the DOS name
// goes: the others were never the program's to see, and the next of them
// stands for the name afterwards.
std::uint8_t DosFiles::remove(Memory& memory, FarAddr at) {
    FcbView block(memory, at);
    auto drive = resolve_drive(block.byte(fcb::DRIVE));
    if (!drive) return fcb_result::FAILED;
    if (protected_drive(*drive)) return fcb_result::FAILED;
    FcbName pattern = dos_names::to_upper(block.name());
    bool removed_any = give_up_creations(*drive, pattern);
    for (const Entry& entry : list(*drive))
        if (dos_names::matches(pattern, entry.name) && hide(*drive, entry)) removed_any = true;
    return removed_any ? fcb_result::OK : fcb_result::FAILED;
}

// A file a rename moves: from its host file to the host name of its new DOS
// name, or onto the host file of a deleted one of that name.
struct DosFiles::Move {
    fs::path from, to;
    FcbName name;
    bool onto_deleted;
};

// Every file the old name matches takes the new name, with the old name's
// character wherever the new one holds '?'. Nothing is renamed unless every
// new name is valid, free (or a deleted file's), and given only once: a
// rename never overwrites a file DOS shows. A file deleted just before is
// replaced in one step, and comes back should the rename not be made, so
// that its name is never left without a file. Other deleted files go now,
// as at any call.
std::uint8_t DosFiles::rename(Memory& memory, FarAddr at) {
    FcbView block(memory, at);
    auto drive = resolve_drive(block.byte(fcb::DRIVE));
    std::vector<Move> moves;
    std::vector<FcbName> targets;
    bool renamed = drive && !protected_drive(*drive) &&
                   plan_moves(*drive, dos_names::to_upper(block.name(fcb::rename_block::OLD_NAME)),
                              dos_names::to_upper(block.name(fcb::rename_block::NEW_NAME)), moves, targets);
    auto targeted = [&](const Hidden& hidden) {
        return hidden.drive == drive && std::find(targets.begin(), targets.end(), hidden.name) != targets.end();
    };
    for (const Hidden& hidden : hidden_)
        if (!targeted(hidden)) delete_now(hidden.drive, hidden.path);
    std::erase_if(hidden_, [&](const Hidden& hidden) { return !targeted(hidden); });
    for (const Move& move : moves)
        if (renamed && !make_move(*drive, move)) renamed = false;
    // A deleted file that no rename has replaced is back.
    hidden_.clear();
    return renamed ? fcb_result::OK : fcb_result::FAILED;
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

// The folder's regular files that have DOS names, a link not followed, and
// not a file deleted for DOS.
template <class Visit>
void DosFiles::visit_entries(std::uint8_t drive, const Visit& visit) const {
    std::error_code ec;
    for (fs::directory_iterator it(*drives_[drive - 1], ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code status_error;
        if (!fs::is_regular_file(it->symlink_status(status_error))) continue;
        auto name = dos_names::from_host_name(it->path().filename().string());
        if (name && !is_hidden(it->path())) visit(Entry{*name, it->path()});
    }
}

// The folder's DOS names in their fixed order, by DOS name; of two host names
// that differ only in case, the first in the host's order stands for both.
std::vector<DosFiles::Entry> DosFiles::list(std::uint8_t drive) const {
    std::vector<Entry> entries;
    visit_entries(drive, [&](Entry entry) { entries.push_back(std::move(entry)); });
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.name != b.name ? a.name < b.name : a.path.filename() < b.path.filename();
    });
    auto same_name = [](const Entry& a, const Entry& b) { return a.name == b.name; };
    entries.erase(std::unique(entries.begin(), entries.end(), same_name), entries.end());
    return entries;
}

// The entry that stands for the name, as in list(), without sorting the folder.
std::optional<DosFiles::Entry> DosFiles::find(std::uint8_t drive, const FcbName& name) const {
    std::optional<Entry> found;
    visit_entries(drive, [&](Entry entry) {
        if (entry.name == name && (!found || entry.path.filename() < found->path.filename())) found = std::move(entry);
    });
    return found;
}

// Makes the block stand for the file: its handle in the reserved bytes, and
// the fields DOS sets on open and create. A file that another open or create
// through the same block left being created is given up.
std::uint8_t DosFiles::attach(Memory& memory, FarAddr at, OpenFile file) {
    const std::uint32_t linear = at.linear();
    std::erase_if(open_files_, [&](const auto& item) {
        const OpenFile& before = item.second;
        if (before.fcb_linear != linear) return false;
        if (before.created) give_back(before.drive, before.created->size());
        return true;
    });
    while (next_handle_ == 0 || open_files_.contains(next_handle_)) ++next_handle_;
    const std::uint16_t handle = next_handle_++;
    file.fcb_linear = linear;
    const HostFacts facts = facts_of(file.path);
    const std::uint8_t drive = file.drive;
    open_files_[handle] = std::move(file);

    FcbView block(memory, at);
    block.set_byte(fcb::DRIVE, drive);
    block.set_word(fcb::CURRENT_BLOCK, 0);
    block.set_word(fcb::RECORD_SIZE, fcb::DEFAULT_RECORD_SIZE);
    block.set_dword(fcb::FILE_SIZE, facts.size);
    block.set_word(fcb::DATE, facts.stamp.date);
    block.set_word(fcb::TIME, facts.stamp.time);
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
    const HostFacts facts = facts_of(entry.path);
    found.set_byte(fcb::found::DRIVE, drive);
    found.set_name(entry.name);
    found.set_word(fcb::found::TIME, facts.stamp.time);
    found.set_word(fcb::found::DATE, facts.stamp.date);
    found.set_dword(fcb::found::FILE_SIZE, facts.size);
    return fcb_result::OK;
}

// A record goes to the file being created, or to an opened file reached by
// its name each time, never through a link.
bool DosFiles::write_record(OpenFile& file, std::uint64_t position, const std::vector<char>& record) {
    if (faults_.full_at_write && ++writes_since_faults_ >= *faults_.full_at_write) return false;
    if (protected_drive(file.drive)) return false;
    std::optional<HostFile> opened_file;
    if (!file.created) {
        opened_file.emplace(file.path, O_WRONLY);
        if (!*opened_file) return false;
    }
    const std::uint64_t end = position + record.size();
    if (end > std::numeric_limits<std::uint32_t>::max()) return false;
    auto size_now = [&] { return file.created ? clamped_size(file.created->size()) : opened_file->size(); };
    // A record past the end takes the bytes between too, as a disk hands out
    // its space for them.
    const std::uint32_t before = size_now();
    if (!takes(file.drive, end > before ? end - before : 0)) return false;
    const bool written = file.created ? file.created->write_at(position, record.data(), record.size())
                                      : opened_file->write_at(position, record.data(), record.size());
    // What the host took counts, even of a write it did not finish.
    const std::uint32_t after = size_now();
    const bool closed = !opened_file || opened_file->close();
    if (after > before) spend(file.drive, after - before);
    return written && closed;
}

// The created file takes the place of the file of its name, flushed; on a
// drive DOS may not write it is given up. A file of a scratch name stays
// recorded as DOS's own.
bool DosFiles::put_in_place(OpenFile& file) {
    DurableFile& created = *file.created;
    const std::uint64_t written = created.size();
    const std::uint32_t replaced = size_of(created.final_path());
    const auto identity = created.identity();
    if (protected_drive(file.drive)) {
        created.discard();
        give_back(file.drive, written);
        return false;
    }
    const bool placed = created.put_in_place(DurableFile::Placing::replacing,
                                             scratch_name(file.name) ? DurableFile::Afterwards::still_temporary
                                                                     : DurableFile::Afterwards::ordinary);
    // In place, even when its folder could not be flushed after it.
    const bool there = identity && host_files::identity_of(created.final_path()) == identity;
    give_back(file.drive, there ? replaced : written);
    if (there && file.cut_short) cut_short_.push_back(*identity);
    return placed;
}

bool DosFiles::give_up_creations(std::uint8_t drive, const FcbName& pattern) {
    return std::erase_if(open_files_, [&](const auto& item) {
               const OpenFile& file = item.second;
               if (!file.created || file.drive != drive || !dos_names::matches(pattern, file.name)) return false;
               give_back(drive, file.created->size());
               return true;
           }) > 0;
}

// The file is gone for DOS at once; its host file goes at the next call
// that is not a rename onto its name (carry_out_deletes), so that a rename
// can put a new file in its place in one step. A file DOS knows to be cut
// short goes at once: under its name is no whole file to keep.
bool DosFiles::hide(std::uint8_t drive, const Entry& entry) {
    if (!folder_may_change(entry.path)) return false;
    const auto identity = host_files::identity_of(entry.path);
    if (identity && std::find(cut_short_.begin(), cut_short_.end(), *identity) != cut_short_.end()) {
        delete_now(drive, entry.path);
        return true;
    }
    hidden_.push_back({drive, entry.name, entry.path});
    return true;
}

bool DosFiles::put_from_host(std::uint8_t fcb_drive, const FcbName& name_given, std::span<const std::uint8_t> bytes) {
    const auto drive = resolve_drive(fcb_drive);
    const FcbName name = dos_names::to_upper(name_given);
    if (!drive || protected_drive(*drive) || !dos_names::is_valid(name)) return false;
    // A file DOS deleted under that name goes now: the new one takes its place.
    std::erase_if(hidden_, [&](const Hidden& h) {
        if (h.drive != *drive || h.name != name) return false;
        delete_now(h.drive, h.path);
        return true;
    });
    fs::path path;
    if (auto existing = find(*drive, name)) {
        path = existing->path;
    } else {
        path = *drives_[*drive - 1] / dos_names::to_host_name(name);
        if (something_exists(path)) return false;
    }
    const std::uint32_t replaced = size_of(path);
    if (!takes(*drive, bytes.size() > replaced ? bytes.size() - replaced : 0)) return false;
    DurableFile file(path, record_);
    if (!file || !file.write_at(0, bytes.data(), bytes.size())) return false;
    const auto identity = file.identity();
    file.put_in_place(DurableFile::Placing::replacing);
    if (!identity || host_files::identity_of(path) != identity) return false;
    spend(*drive, bytes.size());
    give_back(*drive, replaced);
    return true;
}

bool DosFiles::remove_from_host(std::uint8_t fcb_drive, const FcbName& name) {
    const auto drive = resolve_drive(fcb_drive);
    if (!drive || protected_drive(*drive)) return false;
    const auto entry = find(*drive, dos_names::to_upper(name));
    if (!entry) return false;
    delete_now(*drive, entry->path);
    return !something_exists(entry->path);
}

void DosFiles::carry_out_deletes() {
    for (const Hidden& hidden : hidden_) delete_now(hidden.drive, hidden.path);
    hidden_.clear();
}

void DosFiles::delete_now(std::uint8_t drive, const fs::path& path) {
    const std::uint32_t bytes = size_of(path);
    const auto identity = host_files::identity_of(path);
    if (::unlink(path.c_str()) != 0) return;
    give_back(drive, bytes);
    record_.drop(path);
    if (identity) std::erase(cut_short_, *identity);
}

const DosFiles::Hidden* DosFiles::hidden_as(std::uint8_t drive, const FcbName& name) const {
    auto it = std::find_if(hidden_.begin(), hidden_.end(), [&](const Hidden& h) { return h.drive == drive && h.name == name; });
    return it == hidden_.end() ? nullptr : &*it;
}

bool DosFiles::is_hidden(const fs::path& path) const {
    return std::any_of(hidden_.begin(), hidden_.end(), [&](const Hidden& h) { return h.path == path; });
}

// The moves of a rename, and the names it aims at (the one it fails on too).
bool DosFiles::plan_moves(std::uint8_t drive, const FcbName& old_pattern, const FcbName& new_pattern,
                          std::vector<Move>& moves, std::vector<FcbName>& targets) const {
    const std::vector<Entry> entries = list(drive);
    auto named = [&](const FcbName& name) {
        return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == name; });
    };
    for (const Entry& entry : entries) {
        if (!dos_names::matches(old_pattern, entry.name)) continue;
        FcbName target = dos_names::fill_wildcards(new_pattern, entry.name);
        targets.push_back(target);
        if (!dos_names::is_valid(target) || named(target)) return false;
        if (std::any_of(moves.begin(), moves.end(), [&](const Move& m) { return m.name == target; })) return false;
        if (const Hidden* deleted = hidden_as(drive, target)) {
            moves.push_back({entry.path, deleted->path, target, true});
            continue;
        }
        fs::path to = *drives_[drive - 1] / dos_names::to_host_name(target);
        if (something_exists(to)) return false;
        moves.push_back({entry.path, to, target, false});
    }
    return !moves.empty();
}

// One file of a rename, flushed with its folder. A scratch file DOS made
// stays recorded under a scratch name; under another it is the user's.
bool DosFiles::make_move(std::uint8_t drive, const Move& move) {
    const bool recorded = record_.holds(move.from);
    if (recorded && scratch_name(move.name))
        if (const auto identity = host_files::identity_of(move.from)) record_.add_file(move.to, *identity);
    const std::uint32_t replaced = move.onto_deleted ? size_of(move.to) : 0;
    const bool moved = move.onto_deleted ? host_files::rename_over(move.from, move.to)
                                         : host_files::rename_without_replacing(move.from, move.to) &&
                                               host_files::sync_folder(host_files::folder_of(move.to));
    if (something_exists(move.from)) {
        if (recorded && scratch_name(move.name)) record_.drop(move.to);
        return false;
    }
    give_back(drive, replaced);
    if (recorded) record_.drop(move.from);
    // A block open on the file goes on reading and writing it under its new name.
    for (auto& item : open_files_)
        if (item.second.path == move.from) item.second.path = move.to;
    report(FileDone::Kind::renamed, move.from, move.to);
    return moved;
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
