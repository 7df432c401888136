#pragma once
// File control blocks on host folders. Each drive letter maps to one folder;
// the names a program can see there are the folder's regular files whose names
// are DOS 8.3 names, matched without regard to case. A host path is only ever
// built as the drive's folder plus a name checked character by character, so no
// name from the virtual PC reaches outside its folder.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "machine/dos/dos_names.h"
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

class DosFiles {
public:
    using Drives = std::array<std::optional<std::filesystem::path>, 26>;

    explicit DosFiles(Drives drives) : drives_(std::move(drives)) {}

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

private:
    struct Entry {
        dos_names::FcbName name;
        std::filesystem::path path;
    };
    struct OpenFile {
        std::filesystem::path path;
        std::uint32_t fcb_linear;  // where it was opened; a new open there replaces it
    };
    struct Search {
        std::uint8_t drive;  // 1 = A
        dos_names::FcbName pattern;
        dos_names::FcbName last_found;
    };

    std::optional<std::uint8_t> resolve_drive(std::uint8_t fcb_drive) const;  // 1 = A
    std::vector<Entry> list(std::uint8_t drive) const;
    std::optional<Entry> find(std::uint8_t drive, const dos_names::FcbName& name) const;
    std::uint8_t attach(Memory& memory, FarAddr fcb, std::uint8_t drive, const std::filesystem::path& path);
    const OpenFile* opened(Memory& memory, FarAddr fcb) const;
    std::uint8_t deliver(Memory& memory, FarAddr dta, std::uint8_t drive, const Entry& entry);

    Drives drives_;
    std::uint8_t default_drive_ = 0;
    std::map<std::uint16_t, OpenFile> open_files_;  // by the handle kept in the block
    std::uint16_t next_handle_ = 1;
    std::optional<Search> search_;
};

}  // namespace machine
