/*
 * Saves the process's file-size limit and SIGXFSZ handler, then puts both back on destruction, so
 * overlapping instances must end in reverse order.
 */
#include "support/file_size_limit.h"

namespace testing_support {

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &before_);
    on_too_large_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = before_;
    // Only the soft limit drops, since an unprivileged process cannot raise a lowered hard limit
    // again.
    limited.rlim_cur = static_cast<rlim_t>(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limited);
}

FileSizeLimit::~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, on_too_large_);
}

}  // namespace testing_support
