#include "machine/dos/dos.h"

#include <algorithm>
#include <stdexcept>

#include "machine/dos/dos_arena.h"
#include "machine/dos/dos_clock.h"
#include "machine/dos/dos_fcb.h"
#include "machine/dos/dos_files.h"
#include "machine/dos/dos_names.h"
#include "machine/dos/dos_program_end.h"

namespace machine {

namespace {

// The version reported: the FCB services of DOS 2, no file handles.
constexpr std::uint8_t VERSION_MAJOR = 2;
constexpr std::uint8_t VERSION_MINOR = 10;

constexpr std::uint8_t RENAME_FILE = 0x17;

constexpr std::uint8_t DATE_TIME_SET = 0x00;
constexpr std::uint8_t DATE_TIME_INVALID = 0xFF;

}  // namespace

Dos::Dos(Machine& machine, DosConfig config)
    : machine_(machine),
      config_(std::move(config)),
      files_(std::make_unique<DosFiles>(config_.drives, config_.disk_space)),
      arena_(std::make_unique<DosArena>(ARENA_START, arena_end())) {
    if (config_.start_time && !dos_clock::is_valid(*config_.start_time))
        throw std::invalid_argument("the start time is not a date and time DOS can hold (1980 to 2099)");
    clock_base_ = config_.start_time.value_or(dos_clock::host_now());
    clock_base_ticks_ = machine_.now();
    files_->report_to([this](const FileDone& done) { machine_.host().file_done(machine_, done); });
}

Dos::~Dos() = default;

void Dos::install() {
    RoutineTable& routines = machine_.routines();
    routines.add(TERMINATE_ENTRY, "DOS: terminate (INT 20h)", [this](Machine&) { on_terminate(); });
    routines.add(SERVICE_ENTRY, "DOS: services (INT 21h)", [this](Machine&) { on_dos_service(); });
    routines.add(STAY_RESIDENT_ENTRY, "DOS: stay resident (INT 27h)", [this](Machine&) { on_stay_resident(); });
    machine_.set_vector(0x20, TERMINATE_ENTRY);
    machine_.set_vector(0x21, SERVICE_ENTRY);
    machine_.set_vector(0x27, STAY_RESIDENT_ENTRY);
}

std::uint16_t Dos::arena_end() const {
    // Conventional memory ends where the video adapters' memory begins.
    std::uint32_t end = std::min<std::uint32_t>(std::uint32_t{config_.memory_kb} * 64, 0xA000);
    return static_cast<std::uint16_t>(end);
}

void Dos::set_disk_faults(const DiskFaults& faults) { files_->set_faults(faults); }

std::vector<ArenaBlock> Dos::arena() const { return arena_->blocks(); }

void Dos::set_date_time(const DateTime& at) {
    if (!dos_clock::is_valid(at)) throw std::invalid_argument("not a date and time DOS can hold (1980 to 2099)");
    clock_base_ = at;
    clock_base_ticks_ = machine_.now();
}

DateTime Dos::date_time() const {
    Ticks elapsed = machine_.now() - clock_base_ticks_;
    return dos_clock::advanced(clock_base_, elapsed * 100 / TIMER_HZ);
}

// INT 21h. DOS serves with interrupts enabled, so that keys and clock ticks
// still come in while it waits. The files deleted by the call before go from
// the host now, unless this call is the rename that may put another in
// their place.
void Dos::on_dos_service() {
    machine_.enable_interrupts();
    const std::uint8_t function = machine_.cpu().ah();
    if (function != RENAME_FILE) files_->carry_out_deletes();
    dispatch_service(function);
}

void Dos::dispatch_service(std::uint8_t function) {
    Registers& r = machine_.cpu();
    Memory& memory = machine_.memory();
    const FarAddr ds_dx{r.ds, r.dx};
    switch (function) {
    case 0x00: end_program(0, std::nullopt);
    case 0x02: {
        std::uint8_t c = r.dl();
        display_character(c);
        r.set_al(c);
        break;
    }
    case 0x09:
        display_string(ds_dx);
        r.set_al('$');
        break;
    case 0x0A: buffered_input(ds_dx); break;
    case 0x0E:
        files_->select_drive(r.dl());
        r.set_al(files_->drive_count());
        break;
    case 0x0F: r.set_al(files_->open(memory, ds_dx)); break;
    case 0x10: r.set_al(files_->close(memory, ds_dx)); break;
    case 0x11: r.set_al(files_->search_first(memory, ds_dx, dta_)); break;
    case 0x12: r.set_al(files_->search_next(memory, dta_)); break;
    case 0x13: r.set_al(files_->remove(memory, ds_dx)); break;
    case 0x14: r.set_al(files_->read_sequential(memory, ds_dx, dta_)); break;
    case 0x15: r.set_al(files_->write_sequential(memory, ds_dx, dta_)); break;
    case 0x16: r.set_al(files_->create(memory, ds_dx)); break;
    case 0x17: r.set_al(files_->rename(memory, ds_dx)); break;
    case 0x19: r.set_al(files_->default_drive()); break;
    case 0x1A: dta_ = ds_dx; break;
    case 0x25: machine_.set_vector(r.al(), ds_dx); break;
    case 0x29: parse_file_name_service(); break;
    case 0x2A: report_date(); break;
    case 0x2B: set_date_service(); break;
    case 0x2C: report_time(); break;
    case 0x2D: set_time_service(); break;
    case 0x2F:
        r.es = dta_.segment;
        r.bx = dta_.offset;
        break;
    case 0x30:
        r.set_al(VERSION_MAJOR);
        r.set_ah(VERSION_MINOR);
        r.bx = 0;
        r.cx = 0;
        break;
    case 0x31: end_program(r.al(), r.dx);
    case 0x35: {
        FarAddr v = machine_.vector(r.al());
        r.es = v.segment;
        r.bx = v.offset;
        break;
    }
    case 0x36: disk_free_space_service(); break;
    case 0x4B: exec_service(); break;
    case 0x4C: end_program(r.al(), std::nullopt);
    case 0x4D:
        r.set_al(last_exit_code_);
        r.set_ah(last_exit_kind_);
        break;
    case 0x51:
    case 0x62: r.bx = current_psp_; break;
    default: unknown_service(); break;
    }
}

// What DOS 2 answers to a function it does not have.
void Dos::unknown_service() {
    Registers& r = machine_.cpu();
    r.set_al(0);
    r.set_flag(flag::CARRY, true);
    machine_.return_flags(flag::CARRY);
}

// Function 29h: the text at DS:SI into the block at ES:DI; DS:SI is left on
// the first character after the name.
void Dos::parse_file_name_service() {
    Registers& r = machine_.cpu();
    Memory& memory = machine_.memory();
    std::vector<std::uint8_t> text;
    for (std::uint32_t offset = r.si; offset < 0x10000; ++offset) {
        std::uint8_t c = memory.read8(FarAddr{r.ds, static_cast<std::uint16_t>(offset)});
        text.push_back(c);
        if (c < 0x20 && c != '\t') break;  // a control character ends any name
    }
    std::uint8_t options = r.al();
    dos_names::ParsedName parsed =
        dos_names::parse(text, options, [this](std::uint8_t drive) { return files_->drive_exists(drive); });
    fcb::FcbView block(memory, FarAddr{r.es, r.di});
    fcb::store_parsed_name(block, parsed, options);
    r.si = static_cast<std::uint16_t>(r.si + parsed.consumed);
    r.set_al(parsed.result);
}

// Function 36h: for drive DL (0 the default, 1 = A) AX sectors per cluster,
// BX free clusters, CX bytes per sector, DX clusters in all; AX = 0xFFFF for
// a drive that is not there.
void Dos::disk_free_space_service() {
    Registers& r = machine_.cpu();
    auto geometry = files_->geometry(r.dl());
    if (!geometry) {
        r.ax = 0xFFFF;
        return;
    }
    r.ax = geometry->sectors_per_cluster;
    r.bx = geometry->free_clusters;
    r.cx = geometry->bytes_per_sector;
    r.dx = geometry->total_clusters;
}

void Dos::report_date() {
    Registers& r = machine_.cpu();
    DateTime now = date_time();
    r.cx = static_cast<std::uint16_t>(now.year);
    r.set_dh(static_cast<std::uint8_t>(now.month));
    r.set_dl(static_cast<std::uint8_t>(now.day));
    r.set_al(static_cast<std::uint8_t>(dos_clock::weekday(now)));
}

void Dos::report_time() {
    Registers& r = machine_.cpu();
    DateTime now = date_time();
    r.set_ch(static_cast<std::uint8_t>(now.hour));
    r.set_cl(static_cast<std::uint8_t>(now.minute));
    r.set_dh(static_cast<std::uint8_t>(now.second));
    r.set_dl(static_cast<std::uint8_t>(now.hundredths));
}

void Dos::set_date_service() {
    Registers& r = machine_.cpu();
    DateTime at = date_time();
    at.year = r.cx;
    at.month = r.dh();
    at.day = r.dl();
    bool valid = dos_clock::is_valid(at);
    if (valid) set_date_time(at);
    r.set_al(valid ? DATE_TIME_SET : DATE_TIME_INVALID);
}

void Dos::set_time_service() {
    Registers& r = machine_.cpu();
    DateTime at = date_time();
    at.hour = r.ch();
    at.minute = r.cl();
    at.second = r.dh();
    at.hundredths = r.dl();
    bool valid = dos_clock::is_valid(at);
    if (valid) set_date_time(at);
    r.set_al(valid ? DATE_TIME_SET : DATE_TIME_INVALID);
}

// INT 20h, and the exit at offset 0 of every PSP.
void Dos::on_terminate() {
    files_->carry_out_deletes();
    end_program(0, std::nullopt);
}

// INT 27h: DX bytes from the PSP stay, rounded up to whole paragraphs.
void Dos::on_stay_resident() {
    files_->carry_out_deletes();
    std::uint32_t bytes = machine_.cpu().dx;
    end_program(0, (bytes + 15) / 16);
}

void Dos::end_program(std::uint8_t exit_code, std::optional<std::uint32_t> keep_paragraphs) {
    if (current_psp_ == 0) machine_.stop(MachineStop::Reason::fault, "a program ended while DOS was running none");
    throw ProgramEnd{current_psp_, exit_code, keep_paragraphs};
}

}  // namespace machine
