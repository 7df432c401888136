#include "machine/dos/dos.h"

#include <stdexcept>

namespace machine {

class DosFiles {};

Dos::Dos(Machine& machine, DosConfig config) : machine_(machine), config_(std::move(config)) {}
Dos::~Dos() = default;
void Dos::install() {}
void Dos::add_program(ProgramImage image) { programs_[image.name] = std::move(image); }
int Dos::run(const std::string&, const std::string&) { throw std::runtime_error("not yet"); }
void Dos::set_date_time(const DateTime& at) { clock_base_ = at; }
DateTime Dos::date_time() const { return clock_base_; }
std::vector<ArenaBlock> Dos::arena() const { return {}; }
std::uint16_t Dos::arena_end() const { return 0xA000; }

}  // namespace machine
