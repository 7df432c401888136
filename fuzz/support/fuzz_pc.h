#pragma once
// What the fuzz targets that run the program share: a virtual PC booted once,
// with the editor's record in its memory where the program fixture of the
// tests places it, text mode as the menu leaves it, the record buffer as DOS's
// transfer area (as take-over makes it), and drives A and B mapped to folders
// of this process's own. Between inputs the PC goes back to what it was
// after that boot: its whole memory (the vectors, the BIOS's and DOS's data,
// the editor's record, the screen), the processor's registers, the interrupt
// controller, the keyboard and its controller, the game port and the
// adapter's registers. Memory alone is not enough: an input that ends by a
// jump out of an interrupt routine leaves the processor with interrupts off.
// DOS's open files and directory search stay, but every load opens afresh
// and every listing starts a new search. Booting a PC for every input would
// cost several times the load it runs.
//
// The keys an input types are handed to the BIOS's buffer one at a time,
// whenever the program waits for a key with none there; with none left, the
// run ends. A run that goes on for a virtual minute without waiting for a key
// is a hang.
//
// A fault of the program is reported by abort() (the fuzzer's crash); a jump
// to a continuation or the end of the keys is a normal end.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include <deque>
#include <vector>

#include "control/context.h"
#include "machine/host.h"
#include "machine/pc.h"

namespace fuzzing {

// Stops the process with a message on stderr: libFuzzer saves the input.
[[noreturn]] void fault(const std::string& what);

// Keys typed when the program waits for one; time passes at once otherwise.
class KeyFeedHost : public machine::Host {
public:
    machine::Ticks now() const override { return now_; }
    void idle(machine::Machine& m, machine::Ticks deadline, const machine::Wait& wait) override;

    // The keystrokes (scan code high, character low) to type, in order.
    void type(std::vector<std::uint16_t> keystrokes);
    void drop_keys() { keys_.clear(); }
    void start_run() { run_start_ = now_; }

private:
    machine::Ticks now_ = 0;
    machine::Ticks run_start_ = 0;
    std::deque<std::uint16_t> keys_;
};

class DrivePc {
public:
    DrivePc();
    ~DrivePc();
    DrivePc(const DrivePc&) = delete;
    DrivePc& operator=(const DrivePc&) = delete;

    // The PC as it was after its boot, with no keys to come.
    void reset();

    chroma::Context& ctx() { return context_; }
    KeyFeedHost& host() { return host_; }
    machine::Machine& machine() { return pc_.machine(); }
    // The 16,384 bytes of the frame buffer.
    std::span<std::uint8_t> picture_screen();

    // The editor's file control block names `dos_name` on drive A, as the
    // file name entry leaves it.
    void name_file(const std::string& dos_name);
    // The bytes as the file NAME of drive A's folder; the editor's file
    // control block names it on drive A, as the file name entry leaves it.
    void put_file(const std::string& dos_name, const std::string& extension, std::span<const std::uint8_t> bytes);

    // Runs an operation of the program: a jump to a continuation and the
    // host's end (a key awaited with none left to come) end it normally.
    void run(const std::function<void()>& operation);

    // Every file under the root (both drive folders and the root itself), by path.
    std::set<std::filesystem::path> files() const;
    // Removes what is not among `keep`.
    void remove_files_but(const std::set<std::filesystem::path>& keep);

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path drive_folder(int drive) const;

private:
    std::filesystem::path root_;
    KeyFeedHost host_;
    machine::VirtualPc pc_;
    chroma::Context context_;
    struct Booted {
        std::vector<std::uint8_t> memory;
        machine::Registers cpu;
        machine::Pic pic;
        machine::Keyboard keyboard;
        machine::KeyboardController keyboard_controller;
        machine::GamePort game_port;
        machine::Cga cga;
    };
    Booted booted_;
};

}  // namespace fuzzing
