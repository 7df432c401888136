// The program's saves as the host sees them: the real program headless,
// from a user's script, on a folder of the test's. A save over a file keeps
// that file's permission bits; a clean run leaves nothing but the saved
// files, in the drive's folder and in the state folder; and the scratch
// files and temporaries of runs that were killed never block a save.
// (The kills themselves, at each host call of a save, are in
// kill_during_save_test.cpp.)

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "machine/host_files/durable_file.h"
#include "machine/host_files/temporary_record.h"
#include "support/scripted_program.h"
#include "support/test_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::files_in;
using testing_support::from_the_menu;
using testing_support::io_with_new_name;
using testing_support::ScriptedProgram;

constexpr std::size_t PICTURE_FILE_BYTES = 16'256;
const std::string TROUBLE = "Trouble";

struct Save {
    const char* what;
    const char* file;
    std::string keys;  // over a file of that name: the question answered Yes
    std::size_t bytes;
};

const std::vector<Save> SAVES = {
    {"Save Picture", "PIC.BSV", from_the_menu(io_with_new_name("type s", "pic", "type y\nwait 300ms\n")), PICTURE_FILE_BYTES},
    {"Pattern Save", "PIC.PAT", from_the_menu(io_with_new_name("type p\ntype s\nkey F8", "pic", "type y\nwait 300ms\n")),
     128},
};

class DurableSaves : public ::testing::Test {
protected:
    DurableSaves() : folder(scratch.path() / "a") { fs::create_directories(folder); }

    void write(const std::string& name, const std::string& text) { std::ofstream(folder / name, std::ios::binary) << text; }
    std::set<std::string> names() {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder)) found.insert(entry.path().filename().string());
        return found;
    }
    unsigned mode_of(const std::string& name) {
        struct stat status {};
        ::lstat((folder / name).c_str(), &status);
        return status.st_mode & 07777;
    }
    static std::set<std::string> records() {
        const auto records = machine::host_files::records_folder();
        std::set<std::string> found;
        if (records && fs::exists(*records))
            for (const auto& entry : fs::directory_iterator(*records)) found.insert(entry.path().filename().string());
        return found;
    }
    void run(const std::string& keys) {
        ScriptedProgram program(folder, keys);
        EXPECT_EQ(program.run().status(), 0);
        EXPECT_EQ(program.row(18).find(TROUBLE), std::string::npos) << program.row(18);
    }

    testing_support::TestFolder scratch;
    fs::path folder;
};

TEST_F(DurableSaves, ASaveOverAFileKeepsItsPermissionBits) {
    for (const Save& save : SAVES) {
        for (const unsigned bits : {0600u, 0640u, 0664u}) {
            SCOPED_TRACE(testing::Message() << save.what << " over a file of mode " << std::oct << bits);
            write(save.file, "old");
            fs::permissions(folder / save.file, static_cast<fs::perms>(bits));

            run(save.keys);

            EXPECT_EQ(fs::file_size(folder / save.file), save.bytes);
            EXPECT_EQ(mode_of(save.file), bits);
            EXPECT_EQ(names(), std::set<std::string>{save.file});
            fs::remove(folder / save.file);
        }
    }
}

// The scratch names the program saves under are those of DOS's records of
// runs that were killed: one record for each of them, as if each of eleven
// runs had been killed between its close and its rename. The next run
// removes them and saves under the first.
TEST_F(DurableSaves, TheScratchFilesOfKilledRunsNeverBlockASave) {
    write("PIC.BSV", "old");
    for (const char* extension : {"$$$", "$$0", "$$1", "$$2", "$$3", "$$4", "$$5", "$$6", "$$7", "$$8", "$$9"}) {
        const fs::path scratch_file = folder / (std::string("PIC.") + extension);
        write(scratch_file.filename().string(), "a killed run's new picture");
        const pid_t child = ::fork();
        if (child == 0) {
            machine::host_files::TemporaryRecord record;
            record.add_file(scratch_file, *machine::host_files::identity_of(scratch_file));
            ::raise(SIGKILL);
        }
        ::waitpid(child, nullptr, 0);
    }
    ASSERT_EQ(records().size(), 11u);

    run(SAVES[0].keys);

    EXPECT_EQ(names(), std::set<std::string>{"PIC.BSV"});
    EXPECT_EQ(fs::file_size(folder / "PIC.BSV"), PICTURE_FILE_BYTES);
    EXPECT_EQ(records(), std::set<std::string>{});
}

// A scratch file that no record names is someone else's: passed over, and kept.
TEST_F(DurableSaves, AScratchFileNoRecordNamesIsPassedOverAndKept) {
    write("PIC.BSV", "old");
    write("PIC.$$$", "someone else's");

    run(SAVES[0].keys);

    EXPECT_EQ(names(), (std::set<std::string>{"PIC.BSV", "PIC.$$$"}));
    EXPECT_EQ(fs::file_size(folder / "PIC.$$$"), std::string("someone else's").size());
}

// A picture under a new name, then over it, and a pattern: afterwards the
// folder holds the saved files alone, and the state folder no record.
TEST_F(DurableSaves, ACleanRunLeavesNoTemporaryAnywhere) {
    const std::string keys =
        from_the_menu(io_with_new_name("type s", "new") + io_with_new_name("type s", "new", "type y\nwait 300ms\n") +
                      io_with_new_name("type p\ntype s\nkey F7", "new"));

    run(keys);

    EXPECT_EQ(names(), (std::set<std::string>{"NEW.BSV", "NEW.PAT"}));
    EXPECT_EQ(records(), std::set<std::string>{});
}

}  // namespace
