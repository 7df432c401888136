#pragma once
// The arena: conventional memory from the first free paragraph to the end of
// memory, cut into blocks that programs own or that lie free. Adjacent free
// blocks are always one.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "machine/dos/dos.h"

namespace machine {

class DosArena {
public:
    DosArena(std::uint16_t start, std::uint16_t end);

    std::optional<ArenaBlock> largest_free() const;
    // Takes the first `paragraphs` of the free block at `segment` for `owner`.
    void allocate(std::uint16_t segment, std::uint16_t paragraphs, std::uint16_t owner, const std::string& program);
    void free_owned_by(std::uint16_t owner);
    // The block at `segment` keeps its first `paragraphs`, marked resident; the rest is freed.
    void keep_resident(std::uint16_t segment, std::uint16_t paragraphs);

    std::optional<ArenaBlock> block_at(std::uint16_t segment) const;
    std::vector<ArenaBlock> blocks() const;

private:
    struct Block {
        std::uint16_t paragraphs;
        std::uint16_t owner;
        bool resident;
        std::string program;
    };

    void merge_free_neighbours();

    std::map<std::uint16_t, Block> blocks_;  // by first paragraph
};

}  // namespace machine
