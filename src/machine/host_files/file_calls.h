#pragma once
// The host's file calls as every writer of the virtual PC and the converter
// makes them. A name's file changes only by a rename within its folder, which
// the host does at once or not at all, and the folder is flushed after it, so
// that after a crash or a power cut the name holds the old file or the new
// one, whole. Nothing here follows a link in the last place of a path.
//
// Every call answers whether it did what it says; errno tells why not.

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace machine::host_files {

// The folder a path's last name lies in: "." for a bare name.
std::filesystem::path folder_of(const std::filesystem::path& file);

// The folder's entries (names made, changed and removed) on the disk. A
// file system that cannot flush a folder this way has nothing waiting.
bool sync_folder(const std::filesystem::path& folder);

// A rename that never puts a file in place of another, not even of one that
// came between a look for a free name and the rename.
bool rename_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to);

// `from`, a regular file, takes the place of `to`, a regular file or nothing
// yet, in one step: flushed, given `to`'s permission bits and, where the
// process may, its owner, renamed over it, the folder flushed. False, with
// nothing changed, when either is something else.
bool rename_over(const std::filesystem::path& from, const std::filesystem::path& to);

// Readies the open regular file `fd` to take the place of `to`, a regular
// file or nothing yet: given `to`'s permission bits and, where the process
// may, its owner and group, then flushed. False when `to` is something else.
bool prepare_to_replace(int fd, const std::filesystem::path& to);

// All of `count` bytes at `position`; false when the host took fewer.
bool write_all_at(int fd, std::uint64_t position, const void* bytes, std::size_t count);

}  // namespace machine::host_files
