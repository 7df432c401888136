/*
 * Runs the program's own operations on a virtual PC whose two drives are folders on the host's
 * disk. The constructor sets the PC up once and keeps a copy of its memory and chips, which reset
 * puts back between inputs. A target then supplies a file or keystrokes and hands an operation to
 * run, while idle answers the PC's waits by moving the clock or feeding a key. Files outlive a
 * reset.
 */
#include "support/fuzz_pc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <unistd.h>

#include "control/continuation.h"
#include "machine/bios/bios_data.h"
#include "machine/stop.h"
#include "platform/bios_video.h"
#include "platform/dos.h"
#include "platform/memory.h"
#include "state/editor_state.h"
#include "support/program_fixture.h"

namespace fuzzing {

namespace fs = std::filesystem;

namespace {

// Counted from run_start_, which each key handed over brings up to the present, so long typing
// never adds up to a hang.
constexpr machine::Ticks HANG = 60 * machine::TIMER_HZ;
constexpr std::uint16_t BIOS_DATA_SEGMENT = 0x40;
// A length in bytes, two to a keystroke: store_keystroke adds it to an offset.
constexpr std::uint16_t KEYBOARD_WORDS = machine::bios_data::KEYBOARD_BUFFER_END - machine::bios_data::KEYBOARD_BUFFER;

// Where the tests' program fixture places the editor's record and its two picture copies.
using Placement = testing_support::ProgramFixture;
constexpr platform::FarPtr STATE_ADDRESS{Placement::STATE_SEGMENT, 0};

chroma::EditorState& place_state(platform::Pc pc) {
    return platform::memory::construct_at<chroma::EditorState>(pc, STATE_ADDRESS);
}

machine::DosConfig two_drives(const fs::path& a, const fs::path& b) {
    machine::DosConfig dos;
    dos.drives[0] = a;
    dos.drives[1] = b;
    dos.start_time = machine::DateTime{1987, 6, 1, 12, 0, 0};
    return dos;
}

fs::path fresh_root() {
    fs::path root = fs::temp_directory_path() / ("chroma-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "a");
    fs::create_directories(root / "b");
    return root;
}

// The keystroke at the buffer's tail, as the BIOS's keyboard interrupt stores it.
void store_keystroke(machine::Machine& m, std::uint16_t keystroke) {
    namespace bios_data = machine::bios_data;
    machine::Memory& memory = m.memory();
    const std::uint16_t tail = memory.read16(machine::FarAddr{BIOS_DATA_SEGMENT, bios_data::KEYBOARD_TAIL});
    // From the buffer's last word the tail wraps to its first.
    std::uint16_t next = static_cast<std::uint16_t>(tail + 2);
    if (next >= bios_data::KEYBOARD_BUFFER + KEYBOARD_WORDS) next = bios_data::KEYBOARD_BUFFER;
    memory.write16(machine::FarAddr{BIOS_DATA_SEGMENT, tail}, keystroke);
    memory.write16(machine::FarAddr{BIOS_DATA_SEGMENT, bios_data::KEYBOARD_TAIL}, next);
}

}  // namespace

void fault(const std::string& what) {
    std::fprintf(stderr, "fuzz target: %s\n", what.c_str());
    std::abort();
}

void KeyFeedHost::type(std::vector<std::uint16_t> keystrokes) { keys_.assign(keystrokes.begin(), keystrokes.end()); }

// The clock moves only for waits that are not for a key: at tick 100 a deadline of 130 gives 130,
// one of 90 leaves 100, and TICKS_NEVER gives 101, so that even an endless wait comes to the HANG
// check.
void KeyFeedHost::idle(machine::Machine& m, machine::Ticks deadline, const machine::Wait& wait) {
    if (now_ - run_start_ > HANG) fault("a virtual minute passed without a key being awaited");
    if (!wait.for_key()) {
        now_ = std::max(now_, deadline == machine::TICKS_NEVER ? now_ + 1 : deadline);
        return;
    }
    // Running out of keys ends an input normally: run lets this reason pass.
    if (keys_.empty()) throw machine::MachineStop{machine::MachineStop::Reason::host_ended, "no keys left"};
    store_keystroke(m, keys_.front());
    keys_.pop_front();
    run_start_ = now_;
}

// The folders need root_ and the context needs pc_, so the members must stay declared in this
// order.
DrivePc::DrivePc()
    : root_(fresh_root()),
      pc_(host_, two_drives(drive_folder(0), drive_folder(1))),
      context_{platform::Pc(pc_.machine()), place_state(platform::Pc(pc_.machine())), STATE_ADDRESS} {
    context_.state.undo_copy_segment = Placement::UNDO_COPY_SEGMENT;
    context_.state.form_buffer_segment = Placement::FORM_BUFFER_SEGMENT;
    platform::bios_video::set_mode(context_.pc, platform::bios_video::MODE_TEXT_80X25);
    platform::dos::set_transfer_address(
        context_.pc, platform::memory::address_of_field(STATE_ADDRESS, context_.state, context_.state.record_buffer));
    machine::Machine& m = machine();
    const auto memory = m.memory().span(0, machine::Memory::SIZE);
    // Taken last, so that the segments, video mode and transfer address set above come back with
    // every reset.
    booted_ = {{memory.begin(), memory.end()}, m.cpu(), m.pic(), m.keyboard(), m.keyboard_controller(),
               m.game_port(), m.cga()};
}

DrivePc::~DrivePc() {
    std::error_code ec;
    fs::remove_all(root_, ec);
}

fs::path DrivePc::drive_folder(int drive) const { return root_ / std::string(1, static_cast<char>('a' + drive)); }

void DrivePc::reset() {
    host_.drop_keys();
    host_.start_run();
    machine::Machine& m = machine();
    std::ranges::copy(booted_.memory, m.memory().span(0, machine::Memory::SIZE).begin());
    m.cpu() = booted_.cpu;
    m.pic() = booted_.pic;
    m.keyboard() = booted_.keyboard;
    m.keyboard_controller() = booted_.keyboard_controller;
    m.game_port() = booted_.game_port;
    m.cga() = booted_.cga;
}

std::span<std::uint8_t> DrivePc::picture_screen() {
    return machine().memory().span(machine::FarAddr{machine::FRAME_BUFFER_SEGMENT, 0}, 0x4000);
}

void DrivePc::put_file(const std::string& dos_name, const std::string& extension, std::span<const std::uint8_t> bytes) {
    {
        // Truncation drops the tail of a longer earlier input, and the inner block closes the
        // stream before an operation can open the file.
        std::ofstream out(drive_folder(0) / (dos_name + "." + extension), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) fault("cannot write the input's file");
    }
    name_file(dos_name);
}

// Byte 0 is the drive, 1 for A. PIC0 fills bytes 1 to 8 as four letters and four spaces; a longer
// name is cut at eight. The extension is left as it was.
void DrivePc::name_file(const std::string& dos_name) {
    auto& block = ctx().state.file_control_block;
    block[0] = 1;
    for (std::size_t i = 0; i < 8; ++i)
        block[1 + i] = static_cast<std::uint8_t>(i < dos_name.size() ? dos_name[i] : ' ');
}

// A Jump also counts as the operation's end, so statements after the call that threw it are
// skipped; a flag set last shows that the operation completed.
void DrivePc::run(const std::function<void()>& operation) {
    host_.start_run();
    try {
        operation();
    } catch (const chroma::Jump&) {
    } catch (const machine::MachineStop& stop) {
        if (stop.reason != machine::MachineStop::Reason::host_ended) fault("the PC stopped: " + stop.detail);
    }
}

std::set<fs::path> DrivePc::files() const {
    std::set<fs::path> out;
    for (const auto& entry : fs::recursive_directory_iterator(root_)) out.insert(entry.path());
    return out;
}

void DrivePc::remove_files_but(const std::set<fs::path>& keep) {
    // The list is complete before anything goes. A folder sorts ahead of its contents, whose own
    // removal then finds nothing, which remove_all does not treat as an error.
    for (const fs::path& file : files())
        if (!keep.count(file) && file != drive_folder(0) && file != drive_folder(1)) fs::remove_all(file);
}

}  // namespace fuzzing
