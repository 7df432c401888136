// Programs: loading one into the largest free block of the arena behind a
// program segment prefix, running it, and taking back its memory and code when
// it ends (or all but what it keeps when it stays resident).

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "machine/dos/dos.h"
#include "machine/dos/dos_arena.h"
#include "machine/dos/dos_fcb.h"
#include "machine/dos/dos_files.h"
#include "machine/dos/dos_names.h"
#include "machine/dos/dos_program_end.h"

namespace machine {

namespace {

// The program segment prefix.
namespace psp_field {
inline constexpr std::uint16_t EXIT = 0x00;              // INT 20h
inline constexpr std::uint16_t MEMORY_END = 0x02;        // the paragraph after the program's block
inline constexpr std::uint16_t TERMINATE_VECTOR = 0x0A;  // INT 22h, 23h and 24h as they were
inline constexpr std::uint16_t PARENT = 0x16;
inline constexpr std::uint16_t ENVIRONMENT = 0x2C;
inline constexpr std::uint16_t DOS_CALL = 0x50;          // INT 21h, RETF
inline constexpr std::uint16_t FIRST_FCB = 0x5C;
inline constexpr std::uint16_t SECOND_FCB = 0x6C;
inline constexpr std::uint16_t TAIL_LENGTH = 0x80;
inline constexpr std::uint16_t TAIL = 0x81;
}  // namespace psp_field

constexpr std::uint16_t PSP_PARAGRAPHS = 0x10;
constexpr std::size_t MAX_TAIL = 126;  // with its CR it ends the PSP

std::string upper_case(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

std::uint32_t linear_of(std::uint32_t segment) { return segment * 16; }

void check_image(const ProgramImage& image) {
    std::uint32_t load_bytes = paragraph_bytes(image.load_paragraphs);
    if (image.load_image.size() > load_bytes)
        throw std::runtime_error(image.name + ": the load image is larger than its header says");
    bool has_entry = false;
    for (const CodeEntry& entry : image.code) {
        if (entry.offset >= load_bytes)
            throw std::runtime_error(image.name + ": routine " + entry.name + " lies outside the load image");
        has_entry = has_entry || entry.offset == image.entry_offset;
    }
    if (!has_entry) throw std::runtime_error(image.name + ": no routine at the entry point");
}

}  // namespace

void Dos::add_program(ProgramImage image) {
    std::string key = upper_case(image.name);
    programs_[key] = std::move(image);
}

int Dos::run(const std::string& name, const std::string& tail) {
    const ProgramImage& image = find_program(name);
    if (tail.size() > MAX_TAIL)
        throw std::runtime_error("the command tail is longer than " + std::to_string(MAX_TAIL) + " characters");
    check_image(image);

    const Registers caller = machine_.cpu();
    const FarAddr caller_dta = dta_;
    const std::uint16_t caller_psp = current_psp_;

    std::uint16_t psp = load(image, tail);
    const FarAddr entry{static_cast<std::uint16_t>(psp + PSP_PARAGRAPHS), image.entry_offset};
    std::uint8_t exit_code = 0;
    std::optional<std::uint32_t> keep;
    try {
        // Control goes to the entry as by a far jump. An entry that returns
        // ends the program as the exit at offset 0 of its PSP would.
        Routine start = *machine_.routines().find(entry);
        machine_.cpu().cs = entry.segment;
        machine_.cpu().ip = entry.offset;
        start(machine_);
        end_program(0, std::nullopt);
    } catch (const ProgramEnd& end) {
        if (end.psp != psp) throw;
        exit_code = end.exit_code;
        keep = end.keep_paragraphs;
    }
    release(psp, keep);

    machine_.cpu() = caller;
    dta_ = caller_dta;
    current_psp_ = caller_psp;
    last_exit_code_ = exit_code;
    last_exit_kind_ = keep ? 3 : 0;
    return exit_code;
}

// Function 4Bh with AL = 0: runs the program named by the ASCIIZ text at
// DS:DX with the command tail its parameter block at ES:BX points to (a length
// byte, the characters, CR), and returns when it ends; a name may carry a
// drive and an extension, which name no other program. Carry set and AX = 2
// when DOS knows no such program, 8 when it does not fit the free memory.
void Dos::exec_service() {
    Registers& r = machine_.cpu();
    Memory& memory = machine_.memory();
    std::string name;
    for (std::uint16_t i = 0; i < 128; ++i) {
        std::uint8_t c = memory.read8(FarAddr{r.ds, static_cast<std::uint16_t>(r.dx + i)});
        if (c == 0) break;
        name.push_back(static_cast<char>(c));
    }
    if (name.size() >= 2 && name[1] == ':') name.erase(0, 2);
    if (std::size_t dot = name.find('.'); dot != std::string::npos) name.erase(dot);
    FarAddr tail_at = memory.read_far(FarAddr{r.es, static_cast<std::uint16_t>(r.bx + 2)}.linear());
    std::string tail;
    std::uint8_t length = std::min<std::uint8_t>(memory.read8(tail_at), MAX_TAIL);
    for (std::uint16_t i = 0; i < length; ++i)
        tail.push_back(static_cast<char>(memory.read8(FarAddr{tail_at.segment, static_cast<std::uint16_t>(tail_at.offset + 1 + i)})));

    auto fail = [&](std::uint16_t error) {
        r.ax = error;
        r.set_flag(flag::CARRY, true);
        machine_.return_flags(flag::CARRY);
    };
    if (r.al() != 0 || programs_.find(upper_case(name)) == programs_.end()) return fail(r.al() != 0 ? 1 : 2);
    const ProgramImage& image = find_program(name);
    std::optional<ArenaBlock> free = arena_->largest_free();
    if (!free || free->paragraphs < PSP_PARAGRAPHS + std::uint32_t{image.load_paragraphs} + image.min_extra_paragraphs)
        return fail(8);
    run(name, tail);
    machine_.cpu().set_flag(flag::CARRY, false);
    machine_.return_flags(flag::CARRY);
}

const ProgramImage& Dos::find_program(const std::string& name) const {
    auto it = programs_.find(upper_case(name));
    if (it == programs_.end()) throw std::runtime_error("no program named " + name);
    return it->second;
}

// Takes the largest free block, builds the PSP, copies the load image and
// registers the program's routines; leaves the registers as DOS hands them to
// a program's entry.
std::uint16_t Dos::load(const ProgramImage& image, const std::string& tail) {
    std::uint32_t image_paragraphs = PSP_PARAGRAPHS + std::uint32_t{image.load_paragraphs};
    std::uint32_t needed = image_paragraphs + image.min_extra_paragraphs;
    std::optional<ArenaBlock> free = arena_->largest_free();
    std::uint32_t available = free ? free->paragraphs : 0;
    if (available < needed)
        throw std::runtime_error("not enough memory to run " + image.name + ": it needs " + std::to_string(needed) +
                                 " paragraphs, the largest free block has " + std::to_string(available));
    auto paragraphs = static_cast<std::uint16_t>(std::min(available, image_paragraphs + image.max_extra_paragraphs));
    std::uint16_t psp = free->segment;
    arena_->allocate(psp, paragraphs, psp, image.name);

    build_psp(psp, static_cast<std::uint16_t>(psp + paragraphs), tail);
    std::uint16_t drives_given = parse_tail_names(psp);

    Memory& memory = machine_.memory();
    std::uint32_t load_at = linear_of(psp + PSP_PARAGRAPHS);
    memory.fill(load_at, paragraph_bytes(image.load_paragraphs), 0);
    std::copy(image.load_image.begin(), image.load_image.end(), memory.span(load_at, image.load_image.size()).begin());
    register_routines(image, psp);

    Registers& r = machine_.cpu();
    r = Registers{};
    r.ax = drives_given;
    r.ds = r.es = psp;
    r.ss = static_cast<std::uint16_t>(psp + PSP_PARAGRAPHS + image.stack_segment);
    r.sp = image.stack_pointer;
    r.set_flag(flag::INTERRUPT, true);
    dta_ = FarAddr{psp, psp_field::TAIL_LENGTH};
    current_psp_ = psp;
    return psp;
}

void Dos::build_psp(std::uint16_t psp, std::uint16_t end, const std::string& tail) {
    Memory& memory = machine_.memory();
    fcb::FcbView prefix(memory, FarAddr{psp, 0});
    memory.fill(linear_of(psp), paragraph_bytes(PSP_PARAGRAPHS), 0);
    prefix.set_byte(psp_field::EXIT, 0xCD);
    prefix.set_byte(psp_field::EXIT + 1, 0x20);
    prefix.set_word(psp_field::MEMORY_END, end);
    for (std::uint16_t i = 0; i < 3; ++i)
        memory.write_far(FarAddr{psp, static_cast<std::uint16_t>(psp_field::TERMINATE_VECTOR + 4 * i)}.linear(),
                         machine_.vector(static_cast<std::uint8_t>(0x22 + i)));
    prefix.set_word(psp_field::PARENT, current_psp_);
    prefix.set_word(psp_field::ENVIRONMENT, 0);
    prefix.set_byte(psp_field::DOS_CALL, 0xCD);
    prefix.set_byte(psp_field::DOS_CALL + 1, 0x21);
    prefix.set_byte(psp_field::DOS_CALL + 2, 0xCB);
    for (std::uint16_t field : {psp_field::FIRST_FCB, psp_field::SECOND_FCB})
        for (std::uint16_t i = 1; i <= dos_names::FIELD_LENGTH; ++i) prefix.set_byte(field + i, ' ');

    prefix.set_byte(psp_field::TAIL_LENGTH, static_cast<std::uint8_t>(tail.size()));
    for (std::uint16_t i = 0; i < tail.size(); ++i) prefix.set_byte(psp_field::TAIL + i, static_cast<std::uint8_t>(tail[i]));
    prefix.set_byte(static_cast<std::uint16_t>(psp_field::TAIL + tail.size()), '\r');
}

// The first two names of the tail, as the parse finds them with leading
// separators skipped, go into the PSP's two file control blocks. The result is
// what DOS hands a program in AX: 0xFF in AL (AH) when the first (second) names
// a drive that does not exist.
std::uint16_t Dos::parse_tail_names(std::uint16_t psp) {
    Memory& memory = machine_.memory();
    std::uint8_t length = memory.read8(FarAddr{psp, psp_field::TAIL_LENGTH});
    std::vector<std::uint8_t> text(length + 1u);
    for (std::uint16_t i = 0; i < text.size(); ++i)
        text[i] = memory.read8(FarAddr{psp, static_cast<std::uint16_t>(psp_field::TAIL + i)});

    auto drive_exists = [this](std::uint8_t drive) { return files_->drive_exists(drive); };
    std::span<const std::uint8_t> rest(text);
    std::uint16_t drives_given = 0;
    int shift = 0;
    for (std::uint16_t field : {psp_field::FIRST_FCB, psp_field::SECOND_FCB}) {
        dos_names::ParsedName parsed = dos_names::parse(rest, dos_names::parse_option::SKIP_SEPARATORS, drive_exists);
        fcb::FcbView block(memory, FarAddr{psp, field});
        fcb::store_parsed_name(block, parsed, dos_names::parse_option::SKIP_SEPARATORS);
        if (parsed.result == dos_names::PARSE_NO_DRIVE) drives_given = static_cast<std::uint16_t>(drives_given | (0xFF << shift));
        shift += 8;
        rest = rest.subspan(parsed.consumed);
    }
    return drives_given;
}

void Dos::register_routines(const ProgramImage& image, std::uint16_t psp) {
    RoutineTable& routines = machine_.routines();
    routines.add(FarAddr{psp, psp_field::EXIT}, image.name + ": exit in the PSP", [this](Machine&) { on_terminate(); });
    routines.add(FarAddr{psp, psp_field::DOS_CALL}, image.name + ": DOS call in the PSP",
                 [](Machine& m) { m.interrupt(0x21); });
    auto code_segment = static_cast<std::uint16_t>(psp + PSP_PARAGRAPHS);
    for (const CodeEntry& entry : image.code)
        routines.add(FarAddr{code_segment, entry.offset}, image.name + ": " + entry.name, entry.routine);
}

// Ordinary termination frees the program's memory and forgets its code; a
// resident program keeps the paragraphs it asked for (at least its PSP, at most
// its block) and the routines that lie in them.
void Dos::release(std::uint16_t psp, std::optional<std::uint32_t> keep_paragraphs) {
    std::optional<ArenaBlock> block = arena_->block_at(psp);
    std::uint32_t block_end = linear_of(std::uint32_t{psp} + (block ? block->paragraphs : 0));
    if (keep_paragraphs && block) {
        auto kept = static_cast<std::uint16_t>(
            std::clamp<std::uint32_t>(*keep_paragraphs, PSP_PARAGRAPHS, block->paragraphs));
        arena_->keep_resident(psp, kept);
        machine_.routines().remove_range(linear_of(std::uint32_t{psp} + kept), block_end);
    } else {
        arena_->free_owned_by(psp);
        machine_.routines().remove_range(linear_of(psp), block_end);
    }
}

}  // namespace machine
