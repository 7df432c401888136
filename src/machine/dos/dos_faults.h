#pragma once
// Faults the virtual DOS can be told to meet on its drives, as a disk and the
// people around it bring them about: a disk that fills at a given record, a
// disk DOS may not write on, and a file that someone else deletes while a
// program is reading it. A program sees only what DOS answers; nothing tells
// it the fault was made on purpose.

#include <array>
#include <cstdint>
#include <optional>

namespace machine {

struct DiskFaults {
    // The n-th sequential write from the time the faults are set (1: the next
    // one) and every write after it answer "disk full" and write nothing.
    std::optional<std::uint32_t> full_at_write;
    // Drives (A = 0) DOS writes nothing on, as a write-protected disk: create,
    // write, delete and rename fail, open, read and the search go on.
    std::array<bool, 26> write_protected{};
    // Right after the n-th sequential read from the time the faults are set,
    // the file that read came from is deleted from its folder, while the
    // program still has it open.
    std::optional<std::uint32_t> vanish_after_read;
};

}  // namespace machine
