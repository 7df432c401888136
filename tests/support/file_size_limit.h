#pragma once
// While one lives, the host lets this process make no file longer than a
// given size: a write past it fails as on a full disk (EFBIG), and the signal
// the host would send for it is ignored. For meeting a full disk without
// filling one.

#include <csignal>
#include <cstdint>

#include <sys/resource.h>

namespace testing_support {

class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit before_{};
    void (*on_too_large_)(int) = SIG_DFL;
};

}  // namespace testing_support
