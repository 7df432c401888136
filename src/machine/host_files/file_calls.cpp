#include "machine/host_files/file_calls.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace machine::host_files {

namespace fs = std::filesystem;

namespace {

// Closes `fd`, keeping the errno of the call that failed before.
bool close_after(int fd, bool done) {
    const int error = errno;
    const bool closed = ::close(fd) == 0;
    if (!done) errno = error;
    return done && closed;
}

// The open file takes the permission bits of `old`, and its owner and group
// where the process may give them. The owner first: a change of owner clears
// the set-id bits, which the mode then gives back.
void keep_bits(int fd, const struct stat& old) {
    struct stat now {};
    if (::fstat(fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid)) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    (void)::fchmod(fd, old.st_mode & 07777);
}

}  // namespace

fs::path folder_of(const fs::path& file) {
    fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

bool sync_folder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
    return close_after(fd, synced);
}

bool rename_without_replacing(const fs::path& from, const fs::path& to) {
#if defined(RENAME_NOREPLACE) && !defined(__EMSCRIPTEN__)
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    // A host without the call: the name is looked at just before.
    struct stat status {};
    if (::lstat(to.c_str(), &status) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool prepare_to_replace(int fd, const fs::path& to) {
    struct stat status {}, old {};
    if (::fstat(fd, &status) != 0) return false;
    if (!S_ISREG(status.st_mode)) {
        errno = EINVAL;
        return false;
    }
    if (::lstat(to.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode)) {
            errno = EEXIST;
            return false;
        }
        keep_bits(fd, old);
    } else if (errno != ENOENT) {
        return false;
    }
    return ::fsync(fd) == 0;
}

bool rename_over(const fs::path& from, const fs::path& to) {
    const int fd = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    if (!close_after(fd, prepare_to_replace(fd, to))) return false;
    return ::rename(from.c_str(), to.c_str()) == 0 && sync_folder(folder_of(to));
}

bool write_all_at(int fd, std::uint64_t position, const void* bytes, std::size_t count) {
    const auto* from = static_cast<const char*>(bytes);
    std::size_t put = 0;
    while (put < count) {
        const ssize_t n = ::pwrite(fd, from + put, count - put, static_cast<off_t>(position + put));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        put += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace machine::host_files
