#pragma once
// File control blocks on host folders. Each drive letter maps to one folder;
// the names a program can see there are the folder's regular files whose names
// are DOS 8.3 names, matched without regard to case. A host path is only ever
// built as the drive's folder plus a name checked character by character, so no
// name from the virtual PC reaches outside its folder.
//
// A drive may be given the bytes it can still take. Every byte by which a write
// makes a file longer counts against them, and emptying or deleting a file
// gives its bytes back; a record that does not fit is a full disk. The count
// is kept in bytes: the clusters a real disk hands out are not modelled.
//
// A link in a drive's folder is never followed: the search does not list it,
// and every open of a host file refuses a link in the last place of its path,
// so a link put in place of a file after the search found it is refused too.
// Faults set with set_faults (dos_faults.h) are met as a disk would bring them.
//
// Whoever asks is told when a file is done with: closed after it was written
// (every write of it taken whole), read to its last byte from its start,
// renamed.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "machine/dos/dos_faults.h"
#include "machine/dos/dos_names.h"
#include "machine/host.h"
#include "machine/memory.h"
#include "machine/types.h"

namespace machine {

// Results in AL.
namespace fcb_result {
inline constexpr std::uint8_t OK = 0x00;
inline constexpr std::uint8_t FAILED = 0xFF;
inline constexpr std::uint8_t END_OF_FILE = 0x01;    // read: no data
inline constexpr std::uint8_t DISK_FULL = 0x01;      // write: nothing written
inline constexpr std::uint8_t SEGMENT_WRAP = 0x02;   // the transfer area runs past its segment
inline constexpr std::uint8_t PARTIAL_RECORD = 0x03; // read: the last record, padded with zeros
}  // namespace fcb_result

// What function 36h reports of a drive.
struct DiskGeometry {
    std::uint16_t sectors_per_cluster;
    std::uint16_t free_clusters;
    std::uint16_t bytes_per_sector;
    std::uint16_t total_clusters;
};

class DosFiles {
public:
    using Drives = std::array<std::optional<std::filesystem::path>, 26>;
    using DiskSpace = std::array<std::optional<std::uint64_t>, 26>;  // bytes still free; none: no limit

    explicit DosFiles(Drives drives, DiskSpace disk_space = {})
        : drives_(std::move(drives)), free_bytes_(disk_space), disk_space_(disk_space) {}

    // Drive numbers as a file control block holds them: 1 = A; 0 = the default.
    bool drive_exists(std::uint8_t drive) const;
    std::uint8_t default_drive() const { return default_drive_; }  // 0 = A
    void select_drive(std::uint8_t drive);                           // 0 = A; ignored when not mapped
    std::uint8_t drive_count() const;

    std::uint8_t open(Memory& memory, FarAddr fcb);
    std::uint8_t create(Memory& memory, FarAddr fcb);
    std::uint8_t close(Memory& memory, FarAddr fcb);
    std::uint8_t read_sequential(Memory& memory, FarAddr fcb, FarAddr dta);
    std::uint8_t write_sequential(Memory& memory, FarAddr fcb, FarAddr dta);
    std::uint8_t search_first(Memory& memory, FarAddr fcb, FarAddr dta);
    std::uint8_t search_next(Memory& memory, FarAddr dta);
    std::uint8_t remove(Memory& memory, FarAddr fcb);
    std::uint8_t rename(Memory& memory, FarAddr fcb);
    // Nothing for a drive that is not mapped. Drive 0 = the default, 1 = A.
    std::optional<DiskGeometry> geometry(std::uint8_t drive) const;

    // From now on; the counts of writes and reads start afresh.
    void set_faults(const DiskFaults& faults);

    // Where the files done with are told of (FileDone: written, read whole, renamed).
    void report_to(std::function<void(const FileDone&)> report) { report_ = std::move(report); }

private:
    struct Entry {
        dos_names::FcbName name;
        std::filesystem::path path;
    };
    struct OpenFile {
        std::uint8_t drive;  // 1 = A
        std::filesystem::path path;
        std::uint32_t fcb_linear;  // where it was opened; a new open there replaces it
        std::uint64_t read_through = 0;  // the bytes read from its start on without a gap
        bool read_whole = false;
        bool written = false;
        bool write_failed = false;
    };
    struct Search {
        std::uint8_t drive;  // 1 = A
        dos_names::FcbName pattern;
        dos_names::FcbName last_found;
    };

    std::optional<std::uint8_t> resolve_drive(std::uint8_t fcb_drive) const;  // 1 = A
    std::vector<Entry> every_entry(std::uint8_t drive) const;
    std::vector<Entry> list(std::uint8_t drive) const;
    std::optional<Entry> find(std::uint8_t drive, const dos_names::FcbName& name) const;
    std::uint8_t attach(Memory& memory, FarAddr fcb, std::uint8_t drive, const std::filesystem::path& path);
    OpenFile* opened(Memory& memory, FarAddr fcb);
    void note_read(OpenFile& file, std::uint64_t position, std::size_t got, std::uint32_t size);
    void report(FileDone::Kind kind, const std::filesystem::path& file, const std::filesystem::path& new_path = {});
    std::uint8_t deliver(Memory& memory, FarAddr dta, std::uint8_t drive, const Entry& entry);
    bool takes(std::uint8_t drive, std::uint64_t bytes) const;
    void spend(std::uint8_t drive, std::uint64_t bytes);
    void give_back(std::uint8_t drive, std::uint64_t bytes);
    bool protected_drive(std::uint8_t drive) const { return faults_.write_protected[drive - 1]; }

    Drives drives_;
    DiskSpace free_bytes_;        // what each limited drive can still take
    DiskSpace disk_space_;        // what each was given at the start
    std::uint8_t default_drive_ = 0;
    std::map<std::uint16_t, OpenFile> open_files_;  // by the handle kept in the block
    std::uint16_t next_handle_ = 1;
    std::optional<Search> search_;
    DiskFaults faults_;
    std::uint32_t writes_since_faults_ = 0;
    std::uint32_t reads_since_faults_ = 0;
    std::function<void(const FileDone&)> report_;
};

}  // namespace machine
