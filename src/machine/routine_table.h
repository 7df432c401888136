#pragma once
// What stands at a code address. The virtual PC runs no machine code: each entry
// point (a BIOS service, a DOS service, a program's interrupt handler) is a C++
// routine registered under the far address where its code would be, so that
// interrupt vectors can be read, saved, exchanged and chained as real ones are.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "machine/types.h"

namespace machine {

class Machine;
using Routine = std::function<void(Machine&)>;

class RoutineTable {
public:
    void add(FarAddr at, std::string name, Routine routine);
    // Forgets every routine in [first, end) of linear memory: the code there is gone.
    void remove_range(std::uint32_t first, std::uint32_t end);
    const Routine* find(FarAddr at) const;
    std::string name_at(FarAddr at) const;

private:
    struct Entry {
        std::string name;
        Routine routine;
    };
    std::map<std::uint32_t, Entry> entries_;
};

}  // namespace machine
