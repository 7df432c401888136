#pragma once
// The virtual DOS: INT 21h (console, buffered line input, file control blocks
// on host folders, free disk space, transfer address, date and time, vectors,
// running a program from another), INT 20h and
// INT 27h, programs run from program segment prefixes in a simple arena of
// conventional memory, and drive letters mapped to host folders.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/dos/dos_faults.h"
#include "machine/machine.h"

namespace machine {

// A routine that stands in the code of a program, at an offset from its load segment.
struct CodeEntry {
    std::uint16_t offset;
    std::string name;
    Routine routine;
};

// What a program file holds, in the shape of an executable's header and load image.
struct ProgramImage {
    std::string name;                      // the name typed to run it, e.g. "CHROMA"
    std::vector<std::uint8_t> load_image;  // initial bytes after the PSP (the rest of the image is zeros)
    std::uint16_t load_paragraphs = 0;     // size of the load image after the PSP
    std::uint16_t min_extra_paragraphs = 0;
    std::uint16_t max_extra_paragraphs = 0xFFFF;  // 0xFFFF: as much as DOS will give
    std::uint16_t stack_segment = 0;       // relative to the load segment
    std::uint16_t stack_pointer = 0;
    std::uint16_t entry_offset = 0;        // relative to the load segment
    std::vector<CodeEntry> code;           // every routine of the program, entry included
};

// A block of the arena: who owns it and how large it is.
struct ArenaBlock {
    std::uint16_t segment;     // first paragraph of the block (a PSP for a program's block)
    std::uint16_t paragraphs;
    std::uint16_t owner;       // PSP of the owner; 0: free
    bool resident;             // kept by terminate-and-stay-resident
    std::string program;       // name of the program that owns it
};

struct DateTime {
    int year = 1984, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, hundredths = 0;
};

struct DosConfig {
    std::array<std::optional<std::filesystem::path>, 26> drives;  // A: = index 0
    // The bytes each drive can still take, as if its disk had that much free;
    // none: as much as the host's folder takes.
    std::array<std::optional<std::uint64_t>, 26> disk_space;
    std::uint16_t memory_kb = 640;
    std::optional<DateTime> start_time;  // the clock at boot; the host's local time when absent
};

class DosArena;
class DosFiles;

class Dos {
public:
    // A start time outside the years DOS counts (1980..2099) is a std::invalid_argument.
    Dos(Machine& machine, DosConfig config);
    ~Dos();

    // Registers the routines of INT 20h, 21h and 27h and points their vectors at them.
    void install();

    void add_program(ProgramImage image);

    // Runs a program as the command prompt would, with the command tail as typed
    // after the name; returns its exit code when it ends (ordinarily or resident).
    // An unknown name, a tail longer than 126 characters, an image that does not
    // fit its header or too little memory is a std::runtime_error.
    int run(const std::string& name, const std::string& tail);

    // The clock: what get date and get time report from now on. A date or time
    // that DOS could not hold is a std::invalid_argument.
    void set_date_time(const DateTime& at);
    DateTime date_time() const;

    // The faults its drives meet from now on (none at boot).
    void set_disk_faults(const DiskFaults& faults);
    // The drives' files, for a host that puts files on them or takes them away.
    DosFiles& files() { return *files_; }

    std::vector<ArenaBlock> arena() const;
    std::uint16_t current_psp() const { return current_psp_; }
    FarAddr transfer_address() const { return dta_; }
    const DosConfig& config() const { return config_; }

    // The first paragraph of the arena and the one after its end.
    static constexpr std::uint16_t ARENA_START = 0x0700;
    std::uint16_t arena_end() const;

    // Where DOS's own entry points lie, below the arena.
    static constexpr std::uint16_t CODE_SEGMENT = 0x0070;
    static constexpr FarAddr TERMINATE_ENTRY{CODE_SEGMENT, 0x0010};     // INT 20h
    static constexpr FarAddr SERVICE_ENTRY{CODE_SEGMENT, 0x0020};       // INT 21h
    static constexpr FarAddr STAY_RESIDENT_ENTRY{CODE_SEGMENT, 0x0030}; // INT 27h

private:
    struct ProgramEnd;  // thrown by the termination services, caught by run()

    void on_dos_service();    // INT 21h
    void on_terminate();      // INT 20h
    void on_stay_resident();  // INT 27h
    [[noreturn]] void end_program(std::uint8_t exit_code, std::optional<std::uint32_t> keep_paragraphs);

    // INT 21h by function
    void dispatch_service(std::uint8_t function);
    void unknown_service();
    void set_date_service();
    void set_time_service();
    void parse_file_name_service();
    void disk_free_space_service();
    void exec_service();
    void report_date();
    void report_time();

    // console
    void display_character(std::uint8_t c);
    void display_string(FarAddr text);
    void buffered_input(FarAddr buffer);
    std::uint16_t read_key();
    void teletype(std::uint8_t c);
    std::uint8_t cursor_column();

    // programs
    const ProgramImage& find_program(const std::string& name) const;
    std::uint16_t load(const ProgramImage& image, const std::string& tail);
    void build_psp(std::uint16_t psp, std::uint16_t end, const std::string& tail);
    std::uint16_t parse_tail_names(std::uint16_t psp);
    void register_routines(const ProgramImage& image, std::uint16_t psp);
    void release(std::uint16_t psp, std::optional<std::uint32_t> keep_paragraphs);

    Machine& machine_;
    DosConfig config_;
    std::unique_ptr<DosFiles> files_;
    std::unique_ptr<DosArena> arena_;
    std::map<std::string, ProgramImage> programs_;  // by upper-case name
    std::uint16_t current_psp_ = 0;
    FarAddr dta_{0, 0x80};
    std::uint8_t last_exit_code_ = 0;
    std::uint8_t last_exit_kind_ = 0;  // 0 ordinary, 3 stayed resident
    Ticks clock_base_ticks_ = 0;
    DateTime clock_base_;
};

}  // namespace machine
