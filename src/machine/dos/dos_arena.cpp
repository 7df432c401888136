/*
 * Divides a range of paragraphs into blocks, keyed by first segment, where owner 0 means free.
 * Allocation takes the front of a free block and leaves the rest as a new one; freeing and
 * shrinking give paragraphs back and then join free neighbours. The segment largest_free reports
 * is one that allocate accepts.
 */
#include "machine/dos/dos_arena.h"

#include <stdexcept>

namespace machine {

DosArena::DosArena(std::uint16_t start, std::uint16_t end) {
    if (end > start) blocks_[start] = Block{static_cast<std::uint16_t>(end - start), 0, false, {}};
}

std::optional<ArenaBlock> DosArena::largest_free() const {
    std::optional<ArenaBlock> best;
    // Of equally large free blocks the first listed wins; with none free the result is empty.
    for (const ArenaBlock& block : blocks())
        if (block.owner == 0 && (!best || block.paragraphs > best->paragraphs)) best = block;
    return best;
}

void DosArena::allocate(std::uint16_t segment, std::uint16_t paragraphs, std::uint16_t owner,
                        const std::string& program) {
    auto it = blocks_.find(segment);
    // Zero paragraphs must be refused: the rest would get the same key and overwrite the block
    // just allocated.
    if (it == blocks_.end() || it->second.owner != 0 || it->second.paragraphs < paragraphs || paragraphs == 0)
        throw std::logic_error("the arena has no free block of that size there");
    std::uint16_t rest = static_cast<std::uint16_t>(it->second.paragraphs - paragraphs);
    it->second = Block{paragraphs, owner, false, program};
    // Taking 0x100 of 0x900 paragraphs at 0x0700 leaves 0x800 free at 0x0800.
    if (rest > 0) blocks_[static_cast<std::uint16_t>(segment + paragraphs)] = Block{rest, 0, false, {}};
}

void DosArena::free_owned_by(std::uint16_t owner) {
    for (auto& [segment, block] : blocks_)
        if (block.owner == owner) block = Block{block.paragraphs, 0, false, {}};
    merge_free_neighbours();
}

void DosArena::keep_resident(std::uint16_t segment, std::uint16_t paragraphs) {
    auto it = blocks_.find(segment);
    if (it == blocks_.end() || it->second.owner == 0 || paragraphs == 0 || paragraphs > it->second.paragraphs)
        throw std::logic_error("the arena has no such block to keep");
    std::uint16_t rest = static_cast<std::uint16_t>(it->second.paragraphs - paragraphs);
    it->second.paragraphs = paragraphs;
    it->second.resident = true;
    if (rest > 0) blocks_[static_cast<std::uint16_t>(segment + paragraphs)] = Block{rest, 0, false, {}};
    // The tail just cut off may border a block that was already free.
    merge_free_neighbours();
}

std::optional<ArenaBlock> DosArena::block_at(std::uint16_t segment) const {
    auto it = blocks_.find(segment);
    if (it == blocks_.end()) return std::nullopt;
    return ArenaBlock{segment, it->second.paragraphs, it->second.owner, it->second.resident, it->second.program};
}

std::vector<ArenaBlock> DosArena::blocks() const {
    std::vector<ArenaBlock> out;
    for (const auto& [segment, block] : blocks_)
        out.push_back({segment, block.paragraphs, block.owner, block.resident, block.program});
    return out;
}

void DosArena::merge_free_neighbours() {
    for (auto it = blocks_.begin(); it != blocks_.end();) {
        auto next = std::next(it);
        if (next == blocks_.end()) break;
        // The sum is 32 bits wide, so a block ending at 0x10000 does not wrap to segment 0.
        bool adjacent = std::uint32_t{it->first} + it->second.paragraphs == next->first;
        if (adjacent && it->second.owner == 0 && next->second.owner == 0) {
            it->second.paragraphs = static_cast<std::uint16_t>(it->second.paragraphs + next->second.paragraphs);
            // `it` stays put after a join, so a run of three free blocks folds into one in a
            // single pass.
            blocks_.erase(next);
        } else {
            it = next;
        }
    }
}

}  // namespace machine
