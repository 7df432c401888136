/*
 * Creates a file under a temporary name, takes its bytes by position or through a stdio stream,
 * and renames it to its final name once it is flushed. The descriptor fd_ is the state the methods
 * share: while it is open the temporary is this object's to remove, and at -1 writing and placing
 * return false and discard does nothing. The temporary's record entry is added before the file is
 * created and dropped only after that name is gone. Failures leave an errno value in error_.
 */
#include "machine/host_files/durable_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "machine/host_files/file_calls.h"

namespace machine::host_files {

namespace fs = std::filesystem;

namespace {

// Room for the dot, the token and its dot within a host's 255-byte names.
constexpr std::size_t LONGEST_KEPT_NAME = 200;

fs::path temporary_beside(const fs::path& final_path) {
    std::string name = final_path.filename().string().substr(0, LONGEST_KEPT_NAME);
    return folder_of(final_path) / ("." + name + "." + fresh_token());
}

// A symbolic link counts as not regular, since lstat does not follow it.
bool regular_file_at(const fs::path& file) {
    struct stat status {};
    return ::lstat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

// temporary_ is built from final_, so final_ must stay declared first in the class.
DurableFile::DurableFile(fs::path final_path, TemporaryRecord& record)
    : final_(std::move(final_path)), temporary_(temporary_beside(final_)), record_(record) {
    remove_stale_temporaries(folder_of(final_));
    record_.add_name(temporary_);
    // A file that replaces another is no more readable than it while being
    // written; put in place it takes its bits (prepare_to_replace).
    const mode_t mode = regular_file_at(final_) ? 0600 : 0666;
    // O_EXCL makes an existing file or link of that name an error, so nothing already there is
    // opened.
    fd_ = ::open(temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd_ < 0) {
        error_ = errno;
        record_.drop(temporary_);
    }
}

DurableFile::~DurableFile() { discard(); }

std::optional<FileIdentity> DurableFile::identity() const {
    struct stat status {};
    if (fd_ < 0 || ::fstat(fd_, &status) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

bool DurableFile::write_at(std::uint64_t position, const void* bytes, std::size_t count) {
    if (fd_ < 0) return false;
    if (write_all_at(fd_, position, bytes, count)) return true;
    error_ = errno;
    return false;
}

bool DurableFile::write_stream(const std::function<bool(std::FILE*)>& write) {
    if (fd_ < 0) return false;
    // fclose closes this duplicate, leaving fd_ open for put_in_place.
    const int copy = ::dup(fd_);
    std::FILE* out = copy < 0 ? nullptr : ::fdopen(copy, "wb");
    if (out == nullptr) {
        error_ = errno;
        if (copy >= 0) ::close(copy);
        return false;
    }
    // Cleared so that a callback that just returns false does not report an older errno; with none
    // set, error_ becomes EIO.
    errno = 0;
    bool written = write(out);
    written = std::fflush(out) == 0 && std::ferror(out) == 0 && written;
    const int error = errno;
    written = std::fclose(out) == 0 && written;
    if (!written) error_ = error != 0 ? error : (errno != 0 ? errno : EIO);
    return written;
}

std::uint64_t DurableFile::size() const {
    struct stat status {};
    if (fd_ < 0 || ::fstat(fd_, &status) != 0) return 0;
    return static_cast<std::uint64_t>(status.st_size);
}

bool DurableFile::put_in_place(Placing placing, Afterwards afterwards) {
    if (fd_ < 0) return false;
    // prepare_to_replace does its own fsync, after setting the permission bits.
    const bool ready = placing == Placing::replacing ? prepare_to_replace(fd_, final_) : ::fsync(fd_) == 0;
    if (!ready) return fail(errno);
    // Recorded before it takes the name, so that no crash leaves it there unrecorded.
    const bool still_temporary = afterwards == Afterwards::still_temporary;
    if (still_temporary)
        if (const auto file = identity()) record_.add_file(final_, *file);
    const bool renamed = placing == Placing::replacing ? ::rename(temporary_.c_str(), final_.c_str()) == 0
                                                       : rename_without_replacing(temporary_, final_);
    if (!renamed) {
        // Saved first, because dropping the record may change errno.
        const int error = errno;
        if (still_temporary) record_.drop(final_);
        // fd_ stays open here, so aim_at and another put_in_place can follow.
        if (placing == Placing::beside && error == EEXIST) {
            error_ = error;
            return false;
        }
        return fail(error);
    }
    ::close(fd_);
    // From here the destructor's discard removes nothing.
    fd_ = -1;
    record_.drop(temporary_);
    if (sync_folder(folder_of(final_))) return true;
    error_ = errno;
    return false;
}

void DurableFile::discard() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    ::unlink(temporary_.c_str());
    record_.drop(temporary_);
}

bool DurableFile::fail(int error) {
    error_ = error;
    discard();
    return false;
}

}  // namespace machine::host_files
