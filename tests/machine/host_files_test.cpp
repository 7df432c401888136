// How the PC's files reach the host: a file written beside its name and put
// in its place in one step, with the bits of the file it replaces; and the
// record of the temporaries, by which a later writer removes those that a
// killed one left, and nothing else. A killed writer is a child process that
// kills itself while its files are being written.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "machine/host_files/durable_file.h"
#include "machine/host_files/process_mark.h"
#include "machine/host_files/temporary_record.h"
#include "support/test_folder.h"

namespace {

namespace fs = std::filesystem;
using machine::host_files::DurableFile;
using machine::host_files::ProcessMark;
using machine::host_files::TemporaryRecord;

// A DurableFile collects its bytes in a temporary, which a TemporaryRecord lists on disk, until
// put_in_place gives them the wanted name. The tests look at the folders and at the records before
// and after that step, and after a writer has died between the two. Two folders under one scratch
// folder show that cleaning is done folder by folder. The records lie in a folder of their own
// that the fixture does not choose, so the tests that count them rely on earlier ones having left
// none. A record must outlive the files made with it, hence its declaration first.
class HostFiles : public ::testing::Test {
protected:
    HostFiles() : folder(scratch.path() / "a"), other_folder(scratch.path() / "b") {
        fs::create_directories(folder);
        fs::create_directories(other_folder);
    }

    static void write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    static std::string read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static std::set<std::string> names_in(const fs::path& folder) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
        return names;
    }
    // Asks about the name itself and does not follow a link; the mask drops the file type and
    // keeps the permission, set-id and sticky bits.
    static unsigned mode_of(const fs::path& file) {
        struct stat status {};
        ::lstat(file.c_str(), &status);
        return status.st_mode & 07777;
    }
    // A failed write skips the placing, so false can come from either step and error() has to tell
    // why.
    static bool put(DurableFile& file, const std::string& text) {
        return file.write_at(0, text.data(), text.size()) && file.put_in_place();
    }
    // A writer that is killed while it works: `work` runs in a child
    // process and ends by calling die(), with its files still open. Its
    // process is gone afterwards.
    static void die() { ::raise(SIGKILL); }
    // SIGKILL cannot be caught, so no destructor runs in the child and its temporaries and record
    // stay on disk. The second raise covers work that returns without calling die(): the child
    // must not go on into the parent's remaining tests.
    static void killed_writer(const std::function<void()>& work) {
        const pid_t child = ::fork();
        if (child == 0) {
            work();
            ::raise(SIGKILL);
        }
        // Waiting also reaps the child. Until then its id would still belong to a zombie process,
        // and the writer might not count as gone.
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    // No records folder, or one not yet made, counts as no records.
    static std::set<std::string> records() {
        const auto folder = machine::host_files::records_folder();
        return folder && fs::exists(*folder) ? names_in(*folder) : std::set<std::string>{};
    }

    testing_support::TestFolder scratch;
    fs::path folder, other_folder;
};

TEST_F(HostFiles, TheOldFileStaysWholeUntilTheNewOneTakesItsName) {
    write(folder / "PIC.BSV", "old picture");
    TemporaryRecord record;
    DurableFile file(folder / "PIC.BSV", record);
    ASSERT_TRUE(file);
    // The bytes go to the temporary only, so a reader of the real name still gets the old text.
    ASSERT_TRUE(file.write_at(0, "new", 3));
    EXPECT_EQ(read(folder / "PIC.BSV"), "old picture");
    EXPECT_EQ(file.temporary().parent_path(), folder) << "beside its name, so that the rename is one step";
    EXPECT_EQ(file.temporary().filename().string()[0], '.') << "no DOS name, and hidden";

    ASSERT_TRUE(file.put_in_place());

    EXPECT_EQ(read(folder / "PIC.BSV"), "new");
    EXPECT_EQ(names_in(folder), std::set<std::string>{"PIC.BSV"});
}

TEST_F(HostFiles, AReplacedFileKeepsItsPermissionBitsAndANewOneTakesTheUsersMask) {
    // The mask belongs to the whole process, so it is fixed here and restored at the end. With 022
    // a new file gets 0666 less the write bits of group and others, which is 0644.
    const mode_t mask = ::umask(022);
    for (const unsigned bits : {0600u, 0640u, 0444u, 0755u}) {
        SCOPED_TRACE(bits);
        write(folder / "KEPT.BSV", "old");
        fs::permissions(folder / "KEPT.BSV", static_cast<fs::perms>(bits));
        TemporaryRecord record;
        DurableFile file(folder / "KEPT.BSV", record);
        EXPECT_EQ(mode_of(file.temporary()), 0600u) << "no more readable than the old one while written";
        ASSERT_TRUE(put(file, "new"));
        EXPECT_EQ(mode_of(folder / "KEPT.BSV"), bits);
    }
    TemporaryRecord record;
    DurableFile file(folder / "NEW.BSV", record);
    ASSERT_TRUE(put(file, "new"));
    EXPECT_EQ(mode_of(folder / "NEW.BSV"), 0644u);
    ::umask(mask);
}

TEST_F(HostFiles, AFileGivenUpLeavesNothingAndTheOldFileAsItWas) {
    write(folder / "PIC.BSV", "old");
    TemporaryRecord record;
    {
        // The inner scope destroys the file without put_in_place, and that is what gives it up.
        // The record outlives it and can be asked afterwards.
        DurableFile file(folder / "PIC.BSV", record);
        ASSERT_TRUE(file.write_at(0, "half", 4));
        EXPECT_TRUE(record.holds(file.temporary()));
        ASSERT_TRUE(record.file());
        EXPECT_TRUE(fs::exists(*record.file())) << "recorded before it was made";
    }
    EXPECT_EQ(names_in(folder), std::set<std::string>{"PIC.BSV"});
    EXPECT_EQ(read(folder / "PIC.BSV"), "old");
    EXPECT_FALSE(record.file()) << "a record that lists nothing is removed";
    EXPECT_EQ(records(), std::set<std::string>{});
}

TEST_F(HostFiles, NothingButARegularFileIsReplaced) {
    fs::create_directory(folder / "DIR.BSV");
    write(other_folder / "TARGET", "outside");
    // The link leads to a real file, so writing through it would show as a changed TARGET, and
    // replacing it as a lost link.
    fs::create_symlink(other_folder / "TARGET", folder / "LINK.BSV");
    for (const char* name : {"DIR.BSV", "LINK.BSV"}) {
        SCOPED_TRACE(name);
        TemporaryRecord record;
        DurableFile file(folder / name, record);
        EXPECT_FALSE(put(file, "new"));
        EXPECT_EQ(file.error(), EEXIST);
    }
    EXPECT_EQ(names_in(folder), (std::set<std::string>{"DIR.BSV", "LINK.BSV"}));
    EXPECT_TRUE(fs::is_symlink(folder / "LINK.BSV"));
    EXPECT_EQ(read(other_folder / "TARGET"), "outside");
}

TEST_F(HostFiles, BesideATakenNameTheFileWaitsToBeAimedAtAnother) {
    write(folder / "PRINT001.PNG", "someone's");
    TemporaryRecord record;
    DurableFile file(folder / "PRINT001.PNG", record);
    ASSERT_TRUE(file.write_at(0, "page", 4));

    // Unlike the default placing, this one refuses a name that is taken, even by a regular file.
    // The temporary keeps its bytes after the refusal, so aiming at the next number and trying
    // again needs no second write.
    EXPECT_FALSE(file.put_in_place(DurableFile::Placing::beside));
    EXPECT_EQ(file.error(), EEXIST);
    file.aim_at(folder / "PRINT002.PNG");
    EXPECT_TRUE(file.put_in_place(DurableFile::Placing::beside));

    EXPECT_EQ(read(folder / "PRINT001.PNG"), "someone's");
    EXPECT_EQ(read(folder / "PRINT002.PNG"), "page");
    EXPECT_EQ(names_in(folder), (std::set<std::string>{"PRINT001.PNG", "PRINT002.PNG"}));
}

TEST_F(HostFiles, AKilledWritersTemporariesGoWhenTheNextWriterComesToTheirFolder) {
    // Two decoys, one hidden by its dot and one with a scratch file's ending, show that cleaning
    // goes by the record and not by how a name looks.
    write(folder / ".SOMEONE.ELSES", "theirs");
    write(folder / "PIC.$$$", "theirs too");
    killed_writer([&] {
        TemporaryRecord record;
        DurableFile here(folder / "PIC.BSV", record);
        DurableFile there(other_folder / "PIC.BSV", record);
        here.write_at(0, "half", 4);
        there.write_at(0, "half", 4);
        die();
    });
    // The two decoys and one temporary make three. The single record below lists the temporaries
    // of both folders, since one writer made them.
    ASSERT_EQ(names_in(folder).size(), 3u) << "the killed writer's temporary is left";
    ASSERT_EQ(records().size(), 1u);

    TemporaryRecord record;
    DurableFile next(folder / "NEXT.BSV", record);
    ASSERT_TRUE(put(next, "next"));

    EXPECT_EQ(names_in(folder), (std::set<std::string>{".SOMEONE.ELSES", "PIC.$$$", "NEXT.BSV"}));
    EXPECT_EQ(names_in(other_folder).size(), 1u) << "another folder's, until a writer comes there";
    // This is the dead writer's record, kept because it still lists a temporary in the other
    // folder. It goes once that one is removed too.
    EXPECT_EQ(records().size(), 1u);
    machine::host_files::remove_stale_temporaries(other_folder);
    EXPECT_EQ(names_in(other_folder), std::set<std::string>{});
    EXPECT_EQ(records(), std::set<std::string>{});
}

// A scratch file recorded as that very file: if someone has put another file
// under its name since, that one is theirs.
TEST_F(HostFiles, AFileRecordedByIdentityIsRemovedOnlyWhileItIsThatFile) {
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced since" : "as it was");
        write(folder / "PIC.$$$", "the writer's");
        killed_writer([&] {
            TemporaryRecord record;
            // The identity is taken while the writer's file is in place, so a later file under the
            // same name can be told from it.
            record.add_file(folder / "PIC.$$$", *machine::host_files::identity_of(folder / "PIC.$$$"));
            die();
        });
        if (replaced) {
            // Moved rather than deleted, because a file system may give a freed inode number to
            // the next file, which could then pass for the recorded one.
            fs::rename(folder / "PIC.$$$", folder / "KEPT");  // its inode stays taken
            write(folder / "PIC.$$$", "someone else's");
        }

        machine::host_files::remove_stale_temporaries(folder);

        EXPECT_EQ(fs::exists(folder / "PIC.$$$"), replaced);
        if (replaced) {
            EXPECT_EQ(read(folder / "PIC.$$$"), "someone else's");
        }
        // The record goes in both cases: a file that has become someone else's is no longer worth
        // listing.
        EXPECT_EQ(records(), std::set<std::string>{});
        // KEPT exists only in the second round; removing a missing file is no error here.
        fs::remove(folder / "KEPT");
    }
}

TEST_F(HostFiles, ALinkUnderARecordedNameIsNeitherFollowedNorRemoved) {
    write(other_folder / "TARGET", "outside");
    const fs::path name = folder / ".PIC.BSV.0123456789abcdef";
    killed_writer([&] {
        TemporaryRecord record;
        // Only the name is recorded and no file is made, as when a writer dies between the two
        // steps. The link is put there afterwards.
        record.add_name(name);
        die();
    });
    fs::create_symlink(other_folder / "TARGET", name);

    machine::host_files::remove_stale_temporaries(folder);

    EXPECT_TRUE(fs::is_symlink(name));
    EXPECT_EQ(read(other_folder / "TARGET"), "outside");
}

TEST_F(HostFiles, AWriterStillRunningKeepsItsTemporaries) {
    TemporaryRecord record;
    DurableFile file(folder / "PIC.BSV", record);
    ASSERT_TRUE(file.write_at(0, "half", 4));

    // The record belongs to this very process, which is running, so neither this call nor the
    // second writer's arrival in the folder may touch the half-written file.
    machine::host_files::remove_stale_temporaries(folder);
    TemporaryRecord another;
    DurableFile beside(folder / "OTHER.BSV", another);

    EXPECT_TRUE(fs::exists(file.temporary()));
    EXPECT_TRUE(fs::exists(beside.temporary()));
}

TEST(ProcessMark, TellsAProcessThatIsGoneFromOneThatRuns) {
    const ProcessMark self = machine::host_files::this_process();
    EXPECT_TRUE(machine::host_files::is_running(self));
    EXPECT_EQ(ProcessMark::from_text(self.text()), self);

    // Ids are used again, so the start time has to match as well; otherwise a dead writer's files
    // would be kept for a stranger's sake.
    ProcessMark restarted = self;
    restarted.start += 1;
    EXPECT_FALSE(machine::host_files::is_running(restarted)) << "the same id, started at another time";
    // Id and start time are compared only within one boot, so a mark from another boot is gone
    // whatever its numbers.
    ProcessMark another_boot = self;
    another_boot.boot = "0123abcd";
    EXPECT_FALSE(machine::host_files::is_running(another_boot));

    const pid_t child = ::fork();
    // Leaves at once, without running the exit handlers and stream flushes copied from the parent.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    EXPECT_FALSE(machine::host_files::is_running(ProcessMark{self.boot, child, self.start}));

    // The text is boot, id and start joined by dots. These have too few fields, an id that is no
    // number, a field too many, or no boot.
    for (const char* text : {"", "boot", "boot.12", "boot.x.1", "boot.1.1.1", ".1.1"})
        EXPECT_FALSE(ProcessMark::from_text(text)) << text;
}

}  // namespace
