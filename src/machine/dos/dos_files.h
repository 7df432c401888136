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
// A file the host does not let DOS read is not there for it to open.
// Faults set with set_faults (dos_faults.h) are met as a disk would bring them.
//
// No name's file is ever without its bytes on the host, whatever DOS is
// asked and whenever the PC is switched off:
// - a create writes a host temporary beside the name (host_files/), which
//   the close puts in place of the file of that name, flushed; until then
//   DOS sees the file that was there, if any;
// - a delete hides the file from DOS at once, and the host's file goes at
//   the next DOS call that is not a rename onto its name, or when DOS ends;
//   a rename onto it puts the renamed file in its place in one step. So a
//   program's "delete the old file, rename the new one to its name" never
//   leaves the name empty on the host;
// - the host temporaries, and the files DOS creates under a scratch name
//   (an extension of "$$" and one more character, as DOS programs name their
//   scratch files), are recorded as DOS's own until they are put in place,
//   renamed to another name or deleted. Those of a run that was killed are
//   removed when DOS boots again on that folder; those of this run when DOS
//   ends. A scratch file that DOS did not create is left as it is.
//
// A search takes its matches at its first call: the further calls walk them.
//
// Whoever asks is told when a file is done with: closed after it was written
// (every write of it taken whole, and in place under its name), read to its
// last byte from its start, renamed.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "machine/dos/dos_faults.h"
#include "machine/dos/dos_names.h"
#include "machine/host.h"
#include "machine/host_files/durable_file.h"
#include "machine/host_files/temporary_record.h"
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

    // Removes the temporaries that a DOS killed on the same folders left.
    explicit DosFiles(Drives drives, DiskSpace disk_space = {});
    // Deletes what is still hidden, gives up the files still being created,
    // and removes the scratch files it made.
    ~DosFiles();
    DosFiles(const DosFiles&) = delete;
    DosFiles& operator=(const DosFiles&) = delete;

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

    // The host files of the deletes asked for go: at every DOS call but a rename.
    void carry_out_deletes();

    // A file put on a drive from outside the PC (a script's upload) as DOS
    // writes one: beside its name, then in place of the file of that name in
    // one step, its bytes counted against the drive's space. False when the
    // drive, the name, the space or the host refuse it. Drive 1 = A.
    bool put_from_host(std::uint8_t drive, const dos_names::FcbName& name, std::span<const std::uint8_t> bytes);
    // The file of that name goes from the drive at once; false when there is none.
    bool remove_from_host(std::uint8_t drive, const dos_names::FcbName& name);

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
        std::uint8_t drive = 0;  // 1 = A
        std::filesystem::path path;  // what is read and written: a created file's host temporary
        std::uint32_t fcb_linear = 0;  // where it was opened; a new open there replaces it
        // A file being created: put in place at the close.
        std::unique_ptr<host_files::DurableFile> created;
        dos_names::FcbName name{};
        bool cut_short = false;  // a write to it failed
        bool written = false;            // a write to it succeeded
        std::uint64_t read_through = 0;  // the bytes read from its start on without a gap
        bool read_whole = false;
    };
    struct Search {
        std::uint8_t drive;  // 1 = A
        std::vector<Entry> found;
        std::size_t next = 0;
    };
    // A file deleted for DOS whose host file is still there.
    struct Hidden {
        std::uint8_t drive;  // 1 = A
        dos_names::FcbName name;
        std::filesystem::path path;
    };
    struct Move;

    std::optional<std::uint8_t> resolve_drive(std::uint8_t fcb_drive) const;  // 1 = A
    template <class Visit>
    void visit_entries(std::uint8_t drive, const Visit& visit) const;
    std::vector<Entry> list(std::uint8_t drive) const;
    std::optional<Entry> find(std::uint8_t drive, const dos_names::FcbName& name) const;
    std::uint8_t attach(Memory& memory, FarAddr fcb, OpenFile file);
    OpenFile* opened(Memory& memory, FarAddr fcb);
    void note_read(OpenFile& file, std::uint64_t position, std::size_t got, std::uint32_t size);
    void report(FileDone::Kind kind, const std::filesystem::path& file, const std::filesystem::path& new_path = {});
    std::uint8_t deliver(Memory& memory, FarAddr dta, std::uint8_t drive, const Entry& entry);
    bool write_record(OpenFile& file, std::uint64_t position, const std::vector<char>& record);
    bool put_in_place(OpenFile& file);
    bool give_up_creations(std::uint8_t drive, const dos_names::FcbName& pattern);
    bool hide(std::uint8_t drive, const Entry& entry);
    const Hidden* hidden_as(std::uint8_t drive, const dos_names::FcbName& name) const;
    bool is_hidden(const std::filesystem::path& path) const;
    void delete_now(std::uint8_t drive, const std::filesystem::path& path);
    bool plan_moves(std::uint8_t drive, const dos_names::FcbName& old_pattern, const dos_names::FcbName& new_pattern,
                    std::vector<Move>& moves, std::vector<dos_names::FcbName>& targets) const;
    bool make_move(std::uint8_t drive, const Move& move);
    bool takes(std::uint8_t drive, std::uint64_t bytes) const;
    void spend(std::uint8_t drive, std::uint64_t bytes);
    void give_back(std::uint8_t drive, std::uint64_t bytes);
    bool protected_drive(std::uint8_t drive) const { return faults_.write_protected[drive - 1]; }

    Drives drives_;
    DiskSpace free_bytes_;        // what each limited drive can still take
    DiskSpace disk_space_;        // what each was given at the start
    std::uint8_t default_drive_ = 0;
    host_files::TemporaryRecord record_;  // before the open files, which it outlives
    std::map<std::uint16_t, OpenFile> open_files_;  // by the handle kept in the block
    std::uint16_t next_handle_ = 1;
    std::optional<Search> search_;
    std::vector<Hidden> hidden_;
    std::vector<host_files::FileIdentity> cut_short_;  // files put in place after a write to them failed
    DiskFaults faults_;
    std::uint32_t writes_since_faults_ = 0;
    std::uint32_t reads_since_faults_ = 0;
    std::function<void(const FileDone&)> report_;
};

}  // namespace machine
