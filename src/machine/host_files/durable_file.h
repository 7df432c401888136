#pragma once
// A file written as every file the virtual PC and the converter write: under
// a temporary name of its own beside its final name (".NAME.TOKEN": no DOS
// name, and hidden from a file manager), recorded as the writer's until it is
// put in place (temporary_record.h); then flushed, given the permission bits
// (and owner) of the file it replaces, renamed over it in one step and the
// folder flushed. So at no moment does the final name hold less than a whole
// file: the old one until the rename, the new one after it, even across a
// crash or a power cut. A file that is given up, or never put in place, is
// removed; one that a crash leaves behind is removed by the next writer in
// that folder, once its own writer's process is gone.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>

#include "machine/host_files/temporary_record.h"

namespace machine::host_files {

class DurableFile {
public:
    enum class Placing {
        replacing,  // over whatever regular file has the name; never over anything else
        beside,     // only while the name is free; if it is taken, the file waits to be aimed elsewhere
    };
    enum class Afterwards {
        ordinary,         // the placed file is no longer the writer's concern
        still_temporary,  // the placed file is the writer's temporary still, recorded as that very file
    };

    // First removes the folder's temporaries whose writers are gone.
    DurableFile(std::filesystem::path final_path, TemporaryRecord& record);
    ~DurableFile();  // gives the file up unless it was put in place
    DurableFile(const DurableFile&) = delete;
    DurableFile& operator=(const DurableFile&) = delete;

    // Whether the temporary is there to be written; error() tells why not.
    explicit operator bool() const { return fd_ >= 0; }
    int error() const { return error_; }
    const std::filesystem::path& final_path() const { return final_; }
    const std::filesystem::path& temporary() const { return temporary_; }
    std::optional<FileIdentity> identity() const;

    bool write_at(std::uint64_t position, const void* bytes, std::size_t count);
    // `write` writes on a stream over the file, from its start; false when
    // it says so or the stream fails.
    bool write_stream(const std::function<bool(std::FILE*)>& write);
    std::uint64_t size() const;

    // The name put_in_place gives the file, from now on.
    void aim_at(std::filesystem::path final_path) { final_ = std::move(final_path); }

    // True once the file has its name and the folder is flushed. On false
    // the file is given up, except that a name found taken for `beside`
    // leaves it to be aimed elsewhere, and that a folder that cannot be
    // flushed leaves the file in place but perhaps not yet on the disk.
    bool put_in_place(Placing placing = Placing::replacing, Afterwards afterwards = Afterwards::ordinary);
    void discard();

private:
    bool fail(int error);

    std::filesystem::path final_;
    std::filesystem::path temporary_;
    TemporaryRecord& record_;
    int fd_ = -1;
    int error_ = 0;
};

}  // namespace machine::host_files
