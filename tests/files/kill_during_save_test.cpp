// A picture saved over PIC.BSV, killed at each host call the save makes, in
// turn: the real program, headless, from a user's script, under strace,
// which kills it (SIGKILL) at the N-th call of one kind (unlink, rename,
// close, fsync and their relatives), for every N the save reaches. After
// every kill PIC.BSV is whole, the old picture or the new one; the next run's
// save succeeds; and after that clean run the folder holds PIC.BSV alone and
// no record of temporaries is left. Then the flushes: every file put in place
// by a save, a pattern save, a block save and a print was flushed before its
// rename, and its folder after it.
//
// strace comes with tools/install-deps; without it, or where the host does
// not let a process be traced, these tests are skipped and say why.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "machine/host_files/temporary_record.h"
#include "support/host_command.h"
#include "support/scripted_program.h"
#include "support/test_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::from_the_menu;
using testing_support::io_with_new_name;
using testing_support::run_command;
using Bytes = std::vector<std::uint8_t>;

// The host calls by which a file's name could come to lose it, and those
// that pass its bytes to the disk.
const std::vector<std::string> CALLS = {"unlink", "unlinkat", "rename", "renameat", "renameat2", "close", "fsync", "fdatasync"};

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
    return text;
}

Bytes bytes_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_bytes(const fs::path& file, const Bytes& bytes) {
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    if (fs::exists(folder))
        for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

std::vector<std::string> traced() { return {testing_support::sanitizer_options_for_a_traced_run()}; }

// Why strace cannot be used here, if it cannot.
std::optional<std::string> strace_missing() {
    if (!testing_support::command_exists("strace")) return "strace is not installed (tools/install-deps installs it)";
    if (run_command({"strace", "-f", "-o", "/dev/null", "-e", "trace=close", "true"}).status != 0)
        return "the host does not let this process trace another (ptrace)";
    return std::nullopt;
}

#define SKIP_WITHOUT_STRACE()                                            \
    if (const auto why = strace_missing()) GTEST_SKIP() << *why

class KillDuringSave : public ::testing::Test {
protected:
    KillDuringSave() : folder(scratch.path() / "a"), script(scratch.path() / "save.script") {
        fs::create_directories(folder);
        std::ofstream(script) << from_the_menu(io_with_new_name("type s", "pic", "type y\nwait 300ms\n"));
        for (std::size_t i = 0; i < old_picture.size(); ++i) old_picture[i] = static_cast<std::uint8_t>(i * 7 % 251);
    }

    std::vector<std::string> program(const std::vector<std::string>& more = {}) const {
        std::vector<std::string> command{CHROMATOSCRIBE_BINARY, "--headless", "--script", script.string(), "--drive",
                                         "A=" + folder.string()};
        command.insert(command.end(), more.begin(), more.end());
        return command;
    }
    std::vector<std::string> under_strace(const std::vector<std::string>& options) const {
        std::vector<std::string> command{"strace", "-f"};
        command.insert(command.end(), options.begin(), options.end());
        const std::vector<std::string> run = program();
        command.insert(command.end(), run.begin(), run.end());
        return command;
    }
    void lay_out_old_picture() {
        for (const std::string& name : names_in(folder)) fs::remove(folder / name);
        write_bytes(folder / "PIC.BSV", old_picture);
    }
    // A clean save; what it wrote.
    Bytes clean_save() {
        const fs::path text = scratch.path() / "text.txt";
        const auto run = run_command(program({"--dump-text", text.string()}));
        EXPECT_EQ(run.status, 0) << run.errors;
        std::ifstream page(text);
        const std::string shown{std::istreambuf_iterator<char>(page), {}};
        EXPECT_EQ(shown.find("Trouble"), std::string::npos) << shown;
        return bytes_of(folder / "PIC.BSV");
    }
    // How many calls of each kind the save makes, from the first that names
    // a file of the drive (the program's look for PIC.BSV) on.
    std::map<std::string, int> calls_of_the_save() {
        const fs::path trace = scratch.path() / "trace.txt";
        lay_out_old_picture();
        const auto run = run_command(under_strace({"-o", trace.string(), "-e", "trace=openat," + joined(CALLS)}), traced());
        EXPECT_EQ(run.status, 0) << run.errors;
        std::map<std::string, int> counts;
        std::ifstream in(trace);
        const std::string in_drive = "\"" + folder.string() + "/";
        bool saving = false;
        for (std::string line; std::getline(in, line);) {
            saving = saving || line.find(in_drive) != std::string::npos;
            std::istringstream fields(line);
            std::string pid, call;
            fields >> pid >> call;
            call = call.substr(0, call.find('('));
            if (saving && std::find(CALLS.begin(), CALLS.end(), call) != CALLS.end()) ++counts[call];
            if (!saving && std::find(CALLS.begin(), CALLS.end(), call) != CALLS.end()) ++before_[call];
        }
        return counts;
    }
    static std::set<std::string> records() { return names_in(*machine::host_files::records_folder()); }

    testing_support::TestFolder scratch;
    fs::path folder;
    fs::path script;
    Bytes old_picture = Bytes(16'256);
    std::map<std::string, int> before_;  // calls of each kind before the save begins
};

// The kills at the calls of one kind, one test a kind.
class AKillDuringASave : public KillDuringSave, public ::testing::WithParamInterface<std::string> {};

TEST_P(AKillDuringASave, AtAnyHostCallOfItsKindLeavesTheOldPictureOrTheNewOneWhole) {
    SKIP_WITHOUT_STRACE();
    const std::string& call = GetParam();
    lay_out_old_picture();
    const Bytes new_picture = clean_save();
    ASSERT_EQ(new_picture.size(), 16'256u);
    ASSERT_NE(new_picture, old_picture);
    std::map<std::string, int> counts = calls_of_the_save();
    if (call == "fsync") {
        ASSERT_GT(counts[call], 0) << "the save flushes";
    }

    for (int n = 1; n <= counts[call]; ++n) {
        SCOPED_TRACE(testing::Message() << "killed at the " << n << "th " << call << " of the save");
        lay_out_old_picture();
        const int nth = before_[call] + n;
        const auto killed = run_command(
            under_strace({"-o", "/dev/null", "-e", "trace=" + call, "-e", "inject=" + call + ":signal=KILL:when=" + std::to_string(nth)}),
            traced());
        ASSERT_TRUE(killed.killed()) << "status " << killed.status << ": " << killed.errors;

        const Bytes left = bytes_of(folder / "PIC.BSV");
        EXPECT_TRUE(left == old_picture || left == new_picture) << left.size() << " bytes under PIC.BSV";

        EXPECT_EQ(clean_save(), new_picture) << "the next run's save";
        EXPECT_EQ(names_in(folder), std::set<std::string>{"PIC.BSV"}) << "the killed run's temporaries are gone";
        EXPECT_EQ(records(), std::set<std::string>{});
        if (HasFailure()) return;
    }
    RecordProperty("kills", counts[call]);
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfCall, AKillDuringASave, ::testing::ValuesIn(CALLS),
                         [](const auto& test) { return test.param; });

// --- the flushes of every save ---

// Block Save of the block from the cross-hair's start, 40 points across and
// 20 down, at five points a tap.
std::string block_save(const std::string& name) {
    std::string keys = io_with_new_name("type b\ntype s", name) + "wait 100ms\ndown Space\nwait 100ms\nup Space\nwait 100ms\n";
    for (int i = 0; i < 8; ++i) keys += "key Right\nwait 60ms\n";
    for (int i = 0; i < 4; ++i) keys += "key Down\nwait 60ms\n";
    return keys + "down Space\nwait 100ms\nup Space\nwait 100ms\ndown Space\nwait 100ms\nup Space\nwait 300ms\n";
}

struct Rename {
    fs::path from, to;
};

TEST_F(KillDuringSave, EveryFilePutInPlaceIsFlushedAndSoIsItsFolder) {
    SKIP_WITHOUT_STRACE();
    lay_out_old_picture();
    std::ofstream(script) << from_the_menu(io_with_new_name("type s", "pic", "type y\nwait 300ms\n") +
                                           io_with_new_name("type s", "new") +
                                           io_with_new_name("type p\ntype s\nkey F8", "pic") + "type ?\nwait 300ms\n" +
                                           block_save("pic"));
    const fs::path trace = scratch.path() / "trace.txt";

    const auto run =
        run_command(under_strace({"-y", "-o", trace.string(), "-e", "trace=fsync,fdatasync,rename,renameat,renameat2"}), traced());

    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(names_in(folder), (std::set<std::string>{"PIC.BSV", "NEW.BSV", "PIC.PAT", "PRINT001.PNG", "PIC.BLK"}));
    const std::regex flushed(R"re(f(?:data)?sync\(\d+<([^>]*)>\))re");
    // -y shows AT_FDCWD with the folder it stands for.
    const std::regex renamed(R"re(rename(?:at2?)?\((?:AT_FDCWD(?:<[^>]*>)?, )?"([^"]*)", (?:AT_FDCWD(?:<[^>]*>)?, )?"([^"]*)")re");
    std::vector<std::string> flushes_since_rename;
    std::optional<Rename> last;
    std::set<std::string> placed;
    auto check_folder_flushed = [&] {
        if (!last) return;
        EXPECT_NE(std::find(flushes_since_rename.begin(), flushes_since_rename.end(), last->to.parent_path().string()),
                  flushes_since_rename.end())
            << "the folder of " << last->to << " flushed after its rename";
    };
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, flushed)) {
            flushes_since_rename.push_back(m[1]);
        } else if (std::regex_search(line, m, renamed)) {
            const Rename rename{m[1].str(), m[2].str()};
            if (rename.to.parent_path() != folder) continue;  // the records of temporaries
            check_folder_flushed();
            EXPECT_NE(std::find(flushes_since_rename.begin(), flushes_since_rename.end(), rename.from.string()),
                      flushes_since_rename.end())
                << rename.from << " flushed before it became " << rename.to;
            placed.insert(rename.to.filename().string());
            flushes_since_rename.clear();
            last = rename;
        }
    }
    check_folder_flushed();
    for (const char* name : {"PIC.BSV", "NEW.BSV", "PIC.PAT", "PRINT001.PNG", "PIC.BLK"})
        EXPECT_TRUE(placed.contains(name)) << name << " was put in place by a rename";
}

}  // namespace
