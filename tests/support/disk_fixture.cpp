/*
 * Gives each test a temporary host folder that the emulated PC sees as drive A, and removes it
 * afterwards. Tests place and read files from the host side and let the program work on them
 * through DOS. To make DOS fail on demand, a routine is put in front of interrupt 0x21; its
 * refusals and call counts are shared with the methods that set, clear and report them.
 */
#include "support/disk_fixture.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <fstream>
#include <iterator>
#include <string_view>
#include <utility>

#include <unistd.h>

#include "machine/machine.h"
#include "platform/dos.h"

namespace testing_support {

namespace fs = std::filesystem;

namespace {

// Nothing of the PC's lies here: the refusing DOS entry, and a scratch block for the probe.
constexpr machine::FarAddr REFUSING_ENTRY{0xE000, 0x0000};
constexpr machine::FarAddr PROBE_BLOCK{0x5000, 0x0000};
constexpr std::uint8_t NOT_FOUND = 0xFF;

// Process id, test name and counter keep the folders of different tests and runs apart. Characters
// such as the slash in a parameterised test's name become underscores, so the name stays a single
// path component.
fs::path make_fresh_root() {
    static std::atomic<int> counter{0};
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace_if(test.begin(), test.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    fs::path root = fs::temp_directory_path() /
                    ("chroma-files-" + std::to_string(::getpid()) + "-" + test + "-" + std::to_string(counter++));
    fs::remove_all(root);
    fs::create_directories(root / "a");
    return root;
}

machine::DosConfig drive_a_at(const fs::path& folder) {
    machine::DosConfig config;
    config.drives[0] = folder;
    return config;
}

}  // namespace

DiskTest::DiskTest() : DiskTest(make_fresh_root()) {}

// The base is built before root and folder, so its path comes from the parameter; the members hold
// nothing yet.
DiskTest::DiskTest(fs::path fresh_root)
    : TextModeTest(drive_a_at(fresh_root / "a")), root(fresh_root), folder(fresh_root / "a") {
    platform::dos::set_transfer_address(pc(), address_of(state().record_buffer));
}

DiskTest::~DiskTest() {
    std::error_code ec;
    fs::remove_all(root, ec);
}

// Names longer than eight characters are cut and shorter ones padded with blanks; the extension in
// bytes 9 to 11 is left as it was.
void DiskTest::name_file(const std::string& name) {
    auto& block = state().file_control_block;
    block[0] = 1;
    for (std::size_t i = 0; i < 8; ++i) block[1 + i] = static_cast<std::uint8_t>(i < name.size() ? name[i] : ' ');
}

void DiskTest::write_host(const std::string& name, const Bytes& bytes) {
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes DiskTest::read_host(const std::string& name) {
    std::ifstream in(folder / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> DiskTest::host_names() {
    platform::dos::transfer_address(pc());
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

std::optional<chroma::Continuation> DiskTest::jump_of(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const chroma::Jump& jump) {
        return jump.to;
    }
    return std::nullopt;
}

// Calls nth to last are refused, both included, counted since the routine went in or stop_refusing
// cleared the counts: nth 2 with last 3 lets the first and the fourth through. The routine is
// installed only once, since a second time it would take its own address for the DOS entry and
// call itself.
void DiskTest::refuse_dos_service(std::uint8_t function, int nth, std::uint8_t result, int last) {
    refusals_.push_back({function, nth, last, result});
    if (interposed_) return;
    interposed_ = true;
    machine::Machine& m = machine();
    const machine::FarAddr dos_entry = m.vector(0x21);
    m.routines().add(REFUSING_ENTRY, "test: DOS refusing some services", [this, dos_entry](machine::Machine& pc) {
        const std::uint8_t function_called = pc.cpu().ah();
        const int call = ++calls_[function_called];
        for (const Refusal& refusal : refusals_) {
            if (refusal.function == function_called && call >= refusal.nth && call <= refusal.last) {
                pc.cpu().set_al(refusal.result);
                return;
            }
        }
        pc.call_as_interrupt(dos_entry);
    });
    m.set_vector(0x21, REFUSING_ENTRY);
}

void DiskTest::stop_refusing() {
    refusals_.clear();
    calls_.fill(0);
}

// Stays 0 until a refusal has been set, because the counting is done by the routine in front of
// DOS.
int DiskTest::dos_calls(std::uint8_t function) const { return calls_[function]; }

// True means that both services answered 0xFF for a name that is not on the disk, which shows them
// at work without changing a file. The rename is tried only if the delete answered so.
bool DiskTest::dos_deletes_and_renames() {
    machine::Memory& memory = machine().memory();
    memory.fill(PROBE_BLOCK.linear(), 37, 0);
    auto put = [&](std::uint32_t at, std::string_view bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            memory.write8(PROBE_BLOCK.linear() + at + static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(bytes[i]));
    };
    put(0x00, "\x01");
    put(0x01, "NOSUCH  $$$");
    put(0x11, "NOSUCH2 $$$");
    return platform::dos::delete_file(pc(), PROBE_BLOCK) == NOT_FOUND &&
           platform::dos::rename_file(pc(), PROBE_BLOCK) == NOT_FOUND;
}

}  // namespace testing_support
