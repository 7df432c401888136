// A save over an existing file writes the new one beside it and puts it in
// place only once it is whole, so a save that fails (here DOS answers "disk
// full", or refuses the close) leaves the old file as it was and nothing of
// its own behind.
//
// The tests that look at the new file in place, or at what a failed save
// cleans up, need DOS's delete (13h) and rename (17h) services; on a DOS
// without them they are skipped.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "files/file_formats.h"
#include "support/disk_fixture.h"

namespace {

using chroma::Continuation;
using namespace testing_support;

constexpr std::uint8_t DOS_WRITE = 0x15, DOS_CLOSE = 0x10, DOS_DELETE = 0x13, DOS_RENAME = 0x17;
constexpr std::uint8_t DISK_FULL = 0x01, REFUSED = 0xFF;
constexpr std::size_t PICTURE_FILE_BYTES = 16'256;

#define SKIP_WITHOUT_DELETE_AND_RENAME()                                                       \
    if (!dos_deletes_and_renames())                                                            \
    GTEST_SKIP() << "this DOS has no delete (13h) and rename (17h): they come with the branch " \
                    "that adds them to the virtual DOS"

class SafeSaveTest : public DiskTest {
protected:
    SafeSaveTest() {
        name_file("PIC");
        for (std::size_t i = 0; i < program.undo_copy().size(); ++i) program.undo_copy()[i] = static_cast<std::uint8_t>(i % 251);
    }

    // Saves the picture, answering `answer` to the question over an existing
    // file and, after a failure, any key to its message. Where it jumped.
    std::optional<Continuation> save(std::uint8_t answer = scan::Y) {
        type_later({key(answer), key(scan::SPACE)});
        return jump_of([&] { chroma::save_picture_file(ctx()); });
    }
    std::string name_in_control_block() {
        return {state().file_control_block.begin() + 1, state().file_control_block.begin() + 12};
    }
};

const Bytes OLD_PICTURE(1000, 0x5A);

struct Failure {
    const char* what;
    std::uint8_t function;
    int nth;
    std::uint8_t result;
};

// A picture is 127 records: the close writes the last.
constexpr Failure FAILURES[] = {
    {"the disk is full after the first records", DOS_WRITE, 40, DISK_FULL},
    {"the disk is full at the record the close writes", DOS_WRITE, 127, DISK_FULL},
    {"DOS refuses the close", DOS_CLOSE, 1, REFUSED},
};

TEST_F(SafeSaveTest, AFailedSaveOverAFileLeavesItWholeAndNamedForTheNextOperation) {
    for (const Failure& c : FAILURES) {
        SCOPED_TRACE(c.what);
        write_host("PIC.BSV", OLD_PICTURE);
        refuse_dos_service(c.function, c.nth, c.result);

        EXPECT_EQ(save(), Continuation::redraw_menu);

        EXPECT_EQ(read_host("PIC.BSV"), OLD_PICTURE);
        EXPECT_EQ(name_in_control_block(), "PIC     BSV");
        stop_refusing();
    }
}

TEST_F(SafeSaveTest, AFailedSaveLeavesNothingOfItsOwnOnTheDisk) {
    SKIP_WITHOUT_DELETE_AND_RENAME();
    for (const Failure& c : FAILURES) {
        for (const bool replacing : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (replacing ? ", over a file" : ", under a new name"));
            std::filesystem::remove(folder / "PIC.BSV");
            if (replacing) write_host("PIC.BSV", OLD_PICTURE);
            refuse_dos_service(c.function, c.nth, c.result);

            EXPECT_EQ(save(), Continuation::redraw_menu);

            EXPECT_EQ(host_names(), replacing ? std::set<std::string>{"PIC.BSV"} : std::set<std::string>{});
            stop_refusing();
        }
    }
}

TEST_F(SafeSaveTest, TheFileBeingReplacedStaysWholeWhileTheNewOneIsWritten) {
    write_host("PIC.BSV", OLD_PICTURE);
    type_later({key(scan::Y)});
    std::vector<Bytes> seen_at_each_record;

    EXPECT_EQ(jump_of([&] {
                  chroma::set_file_extension(ctx(), chroma::PICTURE_EXTENSION);
                  chroma::create_record_file(ctx());
                  for (int record = 0; record < 3; ++record) {
                      chroma::write_bytes(ctx(), {ProgramFixture::UNDO_COPY_SEGMENT, 0}, 128);
                      seen_at_each_record.push_back(read_host("PIC.BSV"));
                  }
              }),
              std::nullopt);

    ASSERT_EQ(seen_at_each_record.size(), 3u);
    for (const Bytes& seen : seen_at_each_record) EXPECT_EQ(seen, OLD_PICTURE);
}

TEST_F(SafeSaveTest, AConfirmedSaveOverAFilePutsTheNewOneInItsPlace) {
    SKIP_WITHOUT_DELETE_AND_RENAME();
    write_host("PIC.BSV", OLD_PICTURE);

    EXPECT_EQ(save(), std::nullopt);

    EXPECT_EQ(host_names(), (std::set<std::string>{"PIC.BSV"}));
    EXPECT_EQ(read_host("PIC.BSV").size(), PICTURE_FILE_BYTES);
    EXPECT_EQ(name_in_control_block(), "PIC     BSV");
}

TEST_F(SafeSaveTest, AnOldFileThatCannotBeDeletedStaysAndTheNewOneGoes) {
    SKIP_WITHOUT_DELETE_AND_RENAME();
    write_host("PIC.BSV", OLD_PICTURE);
    refuse_dos_service(DOS_DELETE, 1, REFUSED, 1);  // the old file's delete; the rename onto its name then fails

    EXPECT_EQ(save(), Continuation::redraw_menu);

    EXPECT_EQ(text_at({18, 15}, 33), " The Disk Directory is messed up.");
    EXPECT_EQ(host_names(), (std::set<std::string>{"PIC.BSV"}));
    EXPECT_EQ(read_host("PIC.BSV"), OLD_PICTURE);
}

TEST_F(SafeSaveTest, ARenameThatFailsOnceTheOldFileIsGoneKeepsTheNewOneUnderItsTemporaryName) {
    SKIP_WITHOUT_DELETE_AND_RENAME();
    write_host("PIC.BSV", OLD_PICTURE);
    refuse_dos_service(DOS_RENAME, 1, REFUSED);

    EXPECT_EQ(save(), Continuation::redraw_menu);

    EXPECT_EQ(text_at({18, 15}, 33), " The Disk Directory is messed up.");
    EXPECT_EQ(host_names(), (std::set<std::string>{"PIC.$$$"})) << "the only copy of the picture is not thrown away";
    EXPECT_EQ(read_host("PIC.$$$").size(), PICTURE_FILE_BYTES);
}

TEST_F(SafeSaveTest, AFileOfTheTemporaryNameIsPassedOverAndKeptWhetherTheSaveGoesThroughOrNot) {
    SKIP_WITHOUT_DELETE_AND_RENAME();
    const Bytes FOREIGN(300, 0x24);
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the disk full at the third record" : "the save goes through");
        for (const std::string& name : host_names()) std::filesystem::remove(folder / name);
        write_host("PIC.BSV", OLD_PICTURE);
        write_host("PIC.$$$", FOREIGN);
        if (fails) refuse_dos_service(DOS_WRITE, 3, DISK_FULL);

        EXPECT_EQ(save(), fails ? std::optional{Continuation::redraw_menu} : std::nullopt);

        EXPECT_EQ(host_names(), (std::set<std::string>{"PIC.BSV", "PIC.$$$"}));
        EXPECT_EQ(read_host("PIC.$$$"), FOREIGN);
        EXPECT_EQ(read_host("PIC.BSV").size(), fails ? OLD_PICTURE.size() : PICTURE_FILE_BYTES);
        stop_refusing();
    }
}

TEST_F(SafeSaveTest, WithEveryTemporaryNameTakenTheSaveIsRefusedAndNothingChanges) {
    write_host("PIC.BSV", OLD_PICTURE);
    for (const chroma::FileExtension& temporary : chroma::TEMPORARY_EXTENSIONS)
        write_host("PIC." + std::string(temporary.begin(), temporary.end()), Bytes{static_cast<std::uint8_t>(temporary[2])});
    const std::set<std::string> names = host_names();

    EXPECT_EQ(save(), Continuation::redraw_menu);

    EXPECT_EQ(text_at({18, 15}, 28), " The Disk Directory is Full.");
    EXPECT_EQ(host_names(), names);
    EXPECT_EQ(read_host("PIC.BSV"), OLD_PICTURE);
    EXPECT_EQ(read_host("PIC.$$9"), Bytes{'9'});
    EXPECT_EQ(name_in_control_block(), "PIC     BSV");
}

// The host folder holds a second file whose name differs only in case, which
// DOS never shows: the save puts nothing in its place, and keeps it. The
// rename onto the name finds that file there, so the one DOS showed is not
// replaced: it comes back whole.
TEST_F(SafeSaveTest, AFileDosNeverShowedIsNotDeletedByASaveOverTheOneItShows) {
    SKIP_WITHOUT_DELETE_AND_RENAME();
    const Bytes UNSEEN(500, 0x75);
    write_host("PIC.BSV", OLD_PICTURE);
    write_host("pic.bsv", UNSEEN);

    EXPECT_EQ(save(), Continuation::redraw_menu);

    EXPECT_EQ(text_at({18, 15}, 33), " The Disk Directory is messed up.");
    EXPECT_EQ(host_names(), (std::set<std::string>{"PIC.BSV", "pic.bsv", "PIC.$$$"}));
    EXPECT_EQ(read_host("PIC.BSV"), OLD_PICTURE);
    EXPECT_EQ(read_host("pic.bsv"), UNSEEN);
    EXPECT_EQ(read_host("PIC.$$$").size(), PICTURE_FILE_BYTES) << "the new picture, under its temporary name";
}

class DiscardedSaveTest : public SafeSaveTest {
protected:
    // A block save over PIC.BLK begun, two records written, then given up.
    void begin_and_discard() {
        write_host("PIC.BLK", OLD_PICTURE);
        type_later({key(scan::Y)});
        ASSERT_EQ(jump_of([&] {
                      chroma::create_block_file(ctx());
                      chroma::write_bytes(ctx(), {ProgramFixture::UNDO_COPY_SEGMENT, 0}, 256);
                      chroma::discard_written_file(ctx());
                  }),
                  std::nullopt);
    }
};

TEST_F(DiscardedSaveTest, ASaveGivenUpLeavesTheFileItWasToReplace) {
    begin_and_discard();

    EXPECT_EQ(read_host("PIC.BLK"), OLD_PICTURE);
    EXPECT_EQ(name_in_control_block(), "PIC     BLK");
}

TEST_F(DiscardedSaveTest, ASaveGivenUpLeavesNothingOfItsOwn) {
    SKIP_WITHOUT_DELETE_AND_RENAME();
    begin_and_discard();

    EXPECT_EQ(host_names(), (std::set<std::string>{"PIC.BLK"}));
}

TEST_F(SafeSaveTest, NoAtTheQuestionWritesNothing) {
    write_host("PIC.BSV", OLD_PICTURE);

    EXPECT_EQ(save(scan::N), Continuation::redraw_menu);

    EXPECT_EQ(host_names(), (std::set<std::string>{"PIC.BSV"}));
    EXPECT_EQ(read_host("PIC.BSV"), OLD_PICTURE);
}

}  // namespace
