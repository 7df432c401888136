// File control blocks on a host folder, the directory search, delete, rename,
// the bytes a drive may take and the parse of file names, called as a program
// calls them: a block in memory, its address in DS:DX, then INT 21h. Each test
// has a fresh folder of its own as drive A.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "machine/dos/dos_files.h"
#include "machine/dos/dos_names.h"
#include "machine/pc.h"
#include "support/file_size_limit.h"
#include "support/test_host.h"

namespace {

namespace fs = std::filesystem;
using machine::FarAddr;
using machine::Registers;
using Bytes = std::vector<std::uint8_t>;

constexpr FarAddr FCB{0x2000, 0x0000};
// The rename block stands apart from FCB, so a rename can be made while the block at FCB stays
// open. Both are 37 bytes long: FCB ends at offset 0x24, this one at 0x64, and the transfer area
// begins at 0x100, so none of them overlaps another.
constexpr FarAddr RENAME_BLOCK{0x2000, 0x0040};
constexpr FarAddr DTA{0x2000, 0x0100};

// The values of AH for INT 21h. The result comes back in AL for all of them but DISK_FREE_SPACE,
// which answers in AX, BX, CX and DX.
constexpr std::uint8_t OPEN = 0x0F, CLOSE = 0x10, SEARCH_FIRST = 0x11, SEARCH_NEXT = 0x12, DELETE = 0x13,
                       READ = 0x14, WRITE = 0x15, CREATE = 0x16, RENAME = 0x17, DISK_FREE_SPACE = 0x36;

// A folder of this test's own, with the drive's folder inside it.
fs::path fresh_root() {
    // The process id keeps test programs that run side by side apart, and the counter does the
    // same for fixtures within one process.
    static std::atomic<int> counter{0};
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // A parameterised test's name holds a '/', as in "RemovesEveryFileTheNameMatches/0", which
    // would make a folder within a folder. The cast is needed because isalnum is undefined for a
    // negative char.
    std::replace_if(test.begin(), test.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    fs::path root = fs::temp_directory_path() /
                    ("dos-files-" + std::to_string(::getpid()) + "-" + test + "-" + std::to_string(counter++));
    // An earlier process with the same id may have left a folder of this name behind, and its
    // files would show up in the tests' lists of names.
    fs::remove_all(root);
    // The drive's folder lies one level down so that a test can put files beside it, under root,
    // and check that DOS does not reach them.
    fs::create_directories(root / "a");
    return root;
}

// Holds one PC with drives A and B and the helpers that act as the program in it. The helpers come
// in pairs: set_fcb and fcb_call work through DOS, while write_host, read_host and the name lists
// go to the host folder directly. A test makes its request with the first and checks the outcome
// with the second.
class DosFiles : public ::testing::Test {
protected:
    // The initialisers run in the order in which the members are declared: the folder must exist
    // and its path be set before config hands it to the PC. With no value for space_on_a drive A
    // has no limit of its own, which is not the same as a limit of 0.
    explicit DosFiles(std::optional<std::uint64_t> space_on_a = std::nullopt)
        : root(fresh_root()), folder(root / "a"), pc(host, config(folder, space_on_a)) {
        // Function 1Ah takes the transfer address from DS:DX. Reads, writes and searches all use
        // the area set here, so a test that moves it must not expect dta() to follow.
        cpu().ds = DTA.segment;
        cpu().dx = DTA.offset;
        dos(0x1A);
    }
    ~DosFiles() override {
        // The error code version is used because an exception must not leave a destructor. The
        // folder goes while the PC still exists, since members are destroyed after this body. What
        // a PC does to its folder as it ends can therefore be seen only with with_another_dos.
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    static machine::DosConfig config(const fs::path& folder, std::optional<std::uint64_t> space_on_a) {
        machine::DosConfig c;
        c.drives[0] = folder;
        // Drive B is a folder inside drive A's, and it is not created here. A test that uses B
        // creates it first, and from then on "b" is among the names host_names gives for drive A.
        c.drives[1] = folder / "b";
        c.disk_space[0] = space_on_a;
        return c;
    }

    Registers& cpu() { return dos_pc->machine().cpu(); }
    machine::Memory& memory() { return dos_pc->machine().memory(); }

    // The result is a reference to the live registers, not a copy: the next call through the same
    // PC changes what it shows. Read what is needed before calling again.
    Registers& dos(std::uint8_t function) {
        cpu().set_ah(function);
        dos_pc->machine().interrupt(0x21);
        return cpu();
    }
    // The calls in `use` go to a second PC on the same drives, which ends with it.
    void with_another_dos(const std::function<void()>& use) {
        // The host is declared before the PC that uses it, so it outlives it. The transfer address
        // has to be set again because it was set only in the first PC. dos_pc goes back to the
        // fixture's PC before the second one is destroyed at the closing brace, so it is not left
        // pointing at a PC that is gone.
        testing_support::TestHost other_host;
        machine::VirtualPc other(other_host, config(folder, std::nullopt));
        dos_pc = &other;
        cpu().ds = DTA.segment;
        cpu().dx = DTA.offset;
        dos(0x1A);
        use();
        dos_pc = &pc;
    }
    std::uint8_t fcb_call(std::uint8_t function, FarAddr block = FCB) {
        // DS and DX are set anew for each call, as a test may have changed them in between. AL is
        // 0x00 for success and 0xFF for a refusal; reads and writes have 0x01, 0x02 and 0x03 as
        // well.
        cpu().ds = block.segment;
        cpu().dx = block.offset;
        return dos(function).al();
    }

    // A fresh block: drive, and 11 characters of name and extension.
    void set_fcb(std::uint8_t drive, const std::string& name11) {
        // The 37 bytes run from the drive at 0 to the random record field that ends at 0x24.
        // Clearing them also wipes whatever DOS keeps in the block about an open file, so a block
        // filled again has to be opened again. Current block and record become 0, and reading
        // starts at the first record.
        memory().fill(FCB.linear(), 37, 0);
        memory().write8(FCB.linear(), drive);
        // A shorter name is filled up with blanks and a longer one is cut at 11. The characters go
        // in as they are, without a change of case, so that the tests can hand DOS lower case and
        // forbidden characters.
        for (std::size_t i = 0; i < 11; ++i)
            memory().write8(FCB.linear() + 1 + static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(i < name11.size() ? name11[i] : ' '));
    }
    // A rename's block: the drive, the old name at 1, the new name at 0x11.
    void set_rename(std::uint8_t drive, const std::string& old11, const std::string& new11) {
        memory().fill(RENAME_BLOCK.linear(), 37, 0);
        memory().write8(RENAME_BLOCK.linear(), drive);
        // The old name takes 0x01 to 0x0B and the new one 0x11 to 0x1B. The bytes between them
        // stay zero.
        for (std::uint32_t i = 0; i < 11; ++i) {
            memory().write8(RENAME_BLOCK.linear() + 0x01 + i, static_cast<std::uint8_t>(i < old11.size() ? old11[i] : ' '));
            memory().write8(RENAME_BLOCK.linear() + 0x11 + i, static_cast<std::uint8_t>(i < new11.size() ? new11[i] : ' '));
        }
    }
    std::uint8_t rename(std::uint8_t drive, const std::string& old11, const std::string& new11) {
        set_rename(drive, old11, new11);
        return fcb_call(RENAME, RENAME_BLOCK);
    }
    std::uint8_t remove(std::uint8_t drive, const std::string& name11) {
        // This fills the block at FCB, so a file that was open through it can no longer be reached
        // by that block. rename has a block of its own and does not disturb it.
        set_fcb(drive, name11);
        return fcb_call(DELETE);
    }

    std::uint8_t fcb_byte(std::uint16_t field) { return memory().read8(FCB.linear() + field); }
    std::uint16_t fcb_word(std::uint16_t field) { return memory().read16(FCB.linear() + field); }
    std::uint32_t fcb_dword(std::uint16_t field) {
        // The low word comes first: a size of 384 is 0x0180 at the field and 0 two bytes on. The
        // high word is widened before the shift so that its top bit does not fall into the sign of
        // an int.
        return fcb_word(field) | (std::uint32_t{fcb_word(static_cast<std::uint16_t>(field + 2))} << 16);
    }
    void set_position(std::uint16_t block, std::uint8_t record) {
        // A block is 128 records, so the record meant is block * 128 + record: block 1, record 0
        // is the 129th record, at byte 16384 with records of 128 bytes.
        memory().write16(FCB.linear() + 0x0C, block);
        memory().write8(FCB.linear() + 0x20, record);
    }

    // Tests fill the area with 0xEE before a read, so that zeros found afterwards must have been
    // put there by DOS and are not left from before.
    void fill_dta(std::uint8_t value) { memory().fill(DTA.linear(), 128, value); }
    Bytes dta(std::size_t count = 128) {
        auto bytes = memory().span(DTA.linear(), count);
        return {bytes.begin(), bytes.end()};
    }
    std::string found_name() {
        // A search puts the drive number in byte 0 and the 11 characters of the name after it,
        // blanks included and without a dot.
        Bytes found = dta(12);
        return {found.begin() + 1, found.end()};
    }
    void set_dta(const Bytes& bytes) { std::copy(bytes.begin(), bytes.end(), memory().span(DTA.linear(), bytes.size()).begin()); }

    void write_host(const std::string& name, const Bytes& bytes) {
        // This goes past DOS: the bytes are not counted against the drive's space limit, which the
        // disk space tests rely on. The stream closes at the end of the function, so the file is
        // complete when a DOS call follows.
        std::ofstream out(folder / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    Bytes read_host(const std::string& name) {
        // A file that is not there reads as empty too. A test that must tell a missing file from
        // an empty one has to look at the names or ask for the file's size.
        std::ifstream in(folder / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The folder's names once DOS has done all it was asked: the host files
    // of its deletes go at its next call, which this makes (get the transfer address).
    std::set<std::string> host_names() {
        dos(0x2F);
        return names_on_the_host();
    }
    // The folder's names as they are.
    std::set<std::string> names_on_the_host() {
        std::set<std::string> names;
        // The iterator gives the names in no fixed order; the set sorts them, so that tests can
        // compare them with a plain list.
        for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
        return names;
    }
    // Every host file of the folder and what it holds, as text.
    std::map<std::string, std::string> host_files() {
        std::map<std::string, std::string> files;
        for (const std::string& name : host_names()) {
            Bytes bytes = read_host(name);
            files[name] = std::string(bytes.begin(), bytes.end());
        }
        return files;
    }
    void write_host_text(const std::string& name, const std::string& text) {
        write_host(name, Bytes(text.begin(), text.end()));
    }

    static Bytes record(std::uint8_t seed, std::size_t size = 128) {
        Bytes r(size);
        // Byte i is seed * 31 + i, cut to 8 bits: record(1) starts 31, 32, 33 and record(2) starts
        // 62, 63, 64. As 31 is odd, no two seeds from 0 to 255 start alike, so a record read from
        // the wrong place does not pass for the right one.
        for (std::size_t i = 0; i < size; ++i) r[i] = static_cast<std::uint8_t>(seed * 31 + i);
        return r;
    }

    // The order of these members matters. The constructor fills them from top to bottom, with the
    // host and the folder before the PC that is given both, and they are destroyed in the opposite
    // order.
    testing_support::TestHost host;
    fs::path root;
    fs::path folder;  // drive A
    machine::VirtualPc pc;
    machine::VirtualPc* dos_pc = &pc;  // the PC the calls go to
};

TEST_F(DosFiles, RecordsWrittenAreReadBack) {
    // Drive 0 stands for the default drive. The create puts the real number in its place, 1 for A,
    // which is checked below.
    set_fcb(0, "DATA    BIN");
    ASSERT_EQ(fcb_call(CREATE), 0x00);
    EXPECT_EQ(fcb_word(0x0E), 128) << "record size";
    EXPECT_EQ(fcb_word(0x0C), 0) << "current block";
    EXPECT_EQ(fcb_byte(0x00), 1) << "the default drive is named";
    memory().write8(FCB.linear() + 0x20, 0);
    for (std::uint8_t i = 0; i < 3; ++i) {
        set_dta(record(i));
        ASSERT_EQ(fcb_call(WRITE), 0x00);
    }
    EXPECT_EQ(fcb_dword(0x10), 384u) << "file size";
    EXPECT_EQ(fcb_call(CLOSE), 0x00);

    Bytes expected;
    for (std::uint8_t i = 0; i < 3; ++i) {
        Bytes r = record(i);
        expected.insert(expected.end(), r.begin(), r.end());
    }
    // The host file is looked at only after the close: a newly created file takes its name in the
    // folder at that point.
    EXPECT_EQ(read_host("DATA.BIN"), expected);

    set_fcb(0, "DATA    BIN");
    ASSERT_EQ(fcb_call(OPEN), 0x00);
    EXPECT_EQ(fcb_dword(0x10), 384u);
    EXPECT_EQ(fcb_word(0x0E), 128);
    memory().write8(FCB.linear() + 0x20, 0);
    for (std::uint8_t i = 0; i < 3; ++i) {
        fill_dta(0xEE);
        ASSERT_EQ(fcb_call(READ), 0x00);
        EXPECT_EQ(dta(), record(i));
    }
    // The fourth read is past the end: it gives 0x01, clears the area and leaves the current
    // record at 3, so a program may ask again and gets the same answer.
    fill_dta(0xEE);
    EXPECT_EQ(fcb_call(READ), 0x01) << "end of file";
    EXPECT_EQ(dta(), Bytes(128, 0));
    EXPECT_EQ(fcb_byte(0x20), 3) << "the end does not advance";
}

TEST_F(DosFiles, PartialLastRecordIsPaddedWithZeros) {
    // 200 bytes are one whole record and 72 bytes of a second. The second read gives 0x03, the 72
    // bytes and 56 zeros. It still counts as a read record, so the one after it finds the end and
    // gives 0x01.
    Bytes content = record(7, 200);
    write_host("SHORT.DAT", content);
    set_fcb(1, "SHORT   DAT");
    ASSERT_EQ(fcb_call(OPEN), 0x00);
    EXPECT_EQ(fcb_dword(0x10), 200u);
    ASSERT_EQ(fcb_call(READ), 0x00);
    fill_dta(0xEE);
    EXPECT_EQ(fcb_call(READ), 0x03);
    Bytes expected(content.begin() + 128, content.end());
    expected.resize(128, 0);
    EXPECT_EQ(dta(), expected);
    EXPECT_EQ(fcb_call(READ), 0x01);
}

TEST_F(DosFiles, RecordsCountOnIntoTheNextBlock) {
    Bytes content;
    for (int i = 0; i < 129; ++i) {
        Bytes r = record(static_cast<std::uint8_t>(i));
        content.insert(content.end(), r.begin(), r.end());
    }
    write_host("BIG.DAT", content);
    set_fcb(0, "BIG     DAT");
    ASSERT_EQ(fcb_call(OPEN), 0x00);
    // The last record of block 0. Reading it must carry into the block number, giving block 1 and
    // record 0 rather than record 128, and the next read must find record 128 of the file there.
    set_position(0, 127);
    ASSERT_EQ(fcb_call(READ), 0x00);
    EXPECT_EQ(dta(), record(127));
    EXPECT_EQ(fcb_word(0x0C), 1);
    EXPECT_EQ(fcb_byte(0x20), 0);
    ASSERT_EQ(fcb_call(READ), 0x00);
    EXPECT_EQ(dta(), record(128));
}

TEST_F(DosFiles, OpenMatchesNamesWithoutRegardToCase) {
    write_host("Pic.Bsv", record(1, 300));
    for (const char* name : {"PIC     BSV", "pic     bsv", "Pic     bSv"}) {
        set_fcb(0, name);
        EXPECT_EQ(fcb_call(OPEN), 0x00) << name;
        EXPECT_EQ(fcb_dword(0x10), 300u) << name;
    }
    // The name must match as a whole: one letter more in the name, or one fewer in the extension,
    // is another file.
    set_fcb(0, "PICS    BSV");
    EXPECT_EQ(fcb_call(OPEN), 0xFF);
    set_fcb(0, "PIC     BS ");
    EXPECT_EQ(fcb_call(OPEN), 0xFF);
}

TEST_F(DosFiles, OpenGivesTheFilesDateAndTime) {
    write_host("DATED.TXT", record(1, 10));
    std::tm when{};
    when.tm_year = 1991 - 1900;
    when.tm_mon = 5;
    when.tm_mday = 17;
    when.tm_hour = 14;
    when.tm_min = 30;
    when.tm_sec = 42;
    // With -1 mktime works out for itself whether summer time holds on that day. The block has
    // local time, so a wrong guess would move the hour.
    when.tm_isdst = -1;
    auto stamp = std::chrono::system_clock::from_time_t(std::mktime(&when));
    fs::last_write_time(folder / "DATED.TXT", std::chrono::file_clock::from_sys(stamp));
    set_fcb(0, "DATED   TXT");
    ASSERT_EQ(fcb_call(OPEN), 0x00);
    // The date packs the years since 1980, the month from 1 and the day: 11 * 512 + 6 * 32 + 17 =
    // 5841. tm_mon counts from 0, which is why 5 above is month 6 here.
    EXPECT_EQ(fcb_word(0x14), ((1991 - 1980) << 9) | (6 << 5) | 17);
    // The time packs hours, minutes and seconds in steps of two: 14 * 2048 + 30 * 32 + 21 = 29653.
    // The 42 seconds are even, so nothing is lost in the halving.
    EXPECT_EQ(fcb_word(0x16), (14 << 11) | (30 << 5) | 21);
}

TEST_F(DosFiles, CreateMakesUpperCaseNames) {
    for (const char* name : {"new     pat", "Readme     "}) {
        set_fcb(0, name);
        EXPECT_EQ(fcb_call(CREATE), 0x00);
        EXPECT_EQ(fcb_call(CLOSE), 0x00);
    }
    // A blank extension gives a host name without a dot, so "Readme" becomes README.
    EXPECT_EQ(host_names(), (std::set<std::string>{"NEW.PAT", "README"}));
    EXPECT_EQ(fs::file_size(folder / "NEW.PAT"), 0u);
}

// Emptied as the close puts the new file in its place: until then the old
// file is there whole.
TEST_F(DosFiles, CreateEmptiesAnExistingFileWhateverItsCase) {
    write_host("old.pat", record(3, 500));
    set_fcb(0, "OLD     PAT");
    ASSERT_EQ(fcb_call(CREATE), 0x00);
    EXPECT_EQ(fcb_dword(0x10), 0u);
    EXPECT_EQ(read_host("old.pat"), record(3, 500));
    EXPECT_EQ(fcb_call(CLOSE), 0x00);
    // The new file takes over the host's spelling of the old one. A second file OLD.PAT beside
    // old.pat would leave two host files for one DOS name.
    EXPECT_EQ(host_names(), (std::set<std::string>{"old.pat"}));
    EXPECT_TRUE(read_host("old.pat").empty());
}

TEST_F(DosFiles, NamesThatCouldLeaveTheFolderAreRefused) {
    // SUB.DIR and LINK.TXT are good DOS names. They are refused for what they are on the host, a
    // folder and a link out of the drive, whereas the other names in the list are refused for
    // their characters.
    fs::create_directory(folder / "SUB.DIR");
    fs::path outside = root / "ETC.PAS";
    { std::ofstream(outside) << "keep"; }
    fs::create_symlink(outside, folder / "LINK.TXT");

    // The forbidden names cover path signs, a drive colon, blanks inside a name, an empty name,
    // wildcards, control characters and a byte above 0x7F. The strings with \x are split in two
    // because a hexadecimal escape takes in every hex digit after it, and the B would become part
    // of it.
    const std::vector<std::string> names = {
        "../ETC  PAS", "..         ", ".          ", "A/B     TXT", "A\\B     TXT", "C:X     TXT", "A B     TXT",
        "NAME    E T", "           ", "   NAME TXT", "NA*E    TXT", "NA?E    TXT", "NAME    T?T", "A\"B     TXT",
        "A|B     TXT", "A<B     TXT", std::string("A\x01" "B     TXT"), std::string("A\x7F" "B     TXT"),
        std::string("\xC4" "B      TXT"), "SUB     DIR", "LINK    TXT"};
    write_host_text("KEEP.TXT", "kept");
    for (const std::string& name : names) {
        set_fcb(0, name);
        EXPECT_EQ(fcb_call(CREATE), 0xFF) << "create " << name;
        // The block is filled again before each call, so that the second call is judged on the
        // name itself and not on anything the first one left in the block.
        set_fcb(0, name);
        EXPECT_EQ(fcb_call(OPEN), 0xFF) << "open " << name;
        EXPECT_EQ(remove(0, name), 0xFF) << "delete " << name;
        EXPECT_EQ(rename(0, name, "OTHER   TXT"), 0xFF) << "rename from " << name;
        // A '?' of a new name takes the old name's character, and makes a name of it.
        if (name.find('?') == std::string::npos) {
            // KEEP.TXT exists, so this can be refused only on account of the new name. That it
            // keeps its name and content is checked after the loop.
            EXPECT_EQ(rename(0, "KEEP    TXT", name), 0xFF) << "rename to " << name;
        }
    }
    EXPECT_EQ(host_names(), (std::set<std::string>{"SUB.DIR", "LINK.TXT", "KEEP.TXT"}));
    EXPECT_EQ(read_host("KEEP.TXT"), (Bytes{'k', 'e', 'p', 't'}));
    EXPECT_TRUE(fs::is_symlink(folder / "LINK.TXT"));
    EXPECT_TRUE(fs::is_empty(folder / "SUB.DIR"));
    std::ifstream kept(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
    EXPECT_EQ(fs::file_size(outside), 4u);
}

TEST_F(DosFiles, DrivesThatAreNotMappedAreRefused) {
    write_host("FILE.TXT", record(1, 10));
    // 3 is drive C, which has no folder, 26 is Z, and 27 and 200 are beyond the letters. FILE.TXT
    // is on drive A, so a call that fell back to A would succeed and be noticed.
    for (std::uint8_t drive : {3, 26, 27, 200}) {
        set_fcb(drive, "FILE    TXT");
        EXPECT_EQ(fcb_call(OPEN), 0xFF) << int{drive};
        set_fcb(drive, "FILE    TXT");
        EXPECT_EQ(fcb_call(CREATE), 0xFF) << int{drive};
        set_fcb(drive, "????????TXT");
        EXPECT_EQ(fcb_call(SEARCH_FIRST), 0xFF) << int{drive};
        EXPECT_EQ(remove(drive, "FILE    TXT"), 0xFF) << int{drive};
        EXPECT_EQ(rename(drive, "FILE    TXT", "NEW     TXT"), 0xFF) << int{drive};
    }
    EXPECT_EQ(host_names(), (std::set<std::string>{"FILE.TXT"}));
}

TEST_F(DosFiles, CloseKnowsWhichBlocksAreOpen) {
    set_fcb(0, "NOTOPEN TXT");
    EXPECT_EQ(fcb_call(CLOSE), 0xFF);
    ASSERT_EQ(fcb_call(CREATE), 0x00);
    EXPECT_EQ(fcb_call(CLOSE), 0x00);
    EXPECT_EQ(fcb_call(CLOSE), 0xFF) << "closed already";
}

TEST_F(DosFiles, WriteIntoATransferAreaThatWrapsIsRefused) {
    set_fcb(0, "WRAP    DAT");
    ASSERT_EQ(fcb_call(CREATE), 0x00);
    // The area starts at offset 0xFFC0, which leaves 64 bytes to the end of the segment for a
    // record of 128. The answer is 0x02, and the record is refused as a whole rather than taken
    // partly from the segment's start.
    cpu().ds = 0x3000;
    cpu().dx = 0xFFC0;
    dos(0x1A);
    EXPECT_EQ(fcb_call(WRITE), 0x02);
    EXPECT_EQ(fcb_byte(0x20), 0) << "nothing written, nothing advanced";
    EXPECT_EQ(fcb_call(CLOSE), 0x00);
    EXPECT_EQ(fs::file_size(folder / "WRAP.DAT"), 0u);
}

// The host lets no file grow past a byte: its writes fail as on a full disk.
TEST_F(DosFiles, WriteThatTheHostRefusesIsADiskFull) {
    set_fcb(0, "FULL    DAT");
    ASSERT_EQ(fcb_call(CREATE), 0x00);
    set_dta(record(1));
    std::uint8_t result = 0;
    {
        // The inner block holds the limit to this one call. The result is carried out of it, and
        // the close and the checks run without the limit.
        testing_support::FileSizeLimit one_byte(1);
        result = fcb_call(WRITE);
    }

    EXPECT_EQ(result, 0x01);
    EXPECT_EQ(fcb_call(CLOSE), 0x00);
    EXPECT_LE(fs::file_size(folder / "FULL.DAT"), 1u);
}

TEST_F(DosFiles, SearchFindsMatchingNamesInOrder) {
    // Only b.bsv, A.BSV, c.pat and noext can be written as a name of 8 and an extension of 3. The
    // others have too many characters, a blank, no name before the dot, two dots or a dot at the
    // end, and the search passes over them.
    for (const char* name : {"b.bsv", "A.BSV", "c.pat", "toolongname.bsv", "x.bsvx", "sp ace.bsv", "noext", ".bsv",
                             "two.dots.bsv", "end."})
        write_host(name, record(1, 5));
    fs::create_directory(folder / "D.BSV");
    // A.BSV gets a size unlike the others' 5 bytes, so that the size in the search result can be
    // told to be its own.
    write_host("A.BSV", record(1, 300));

    set_fcb(1, "????????BSV");
    ASSERT_EQ(fcb_call(SEARCH_FIRST), 0x00);
    Bytes found = dta(33);
    EXPECT_EQ(found[0], 1) << "drive A";
    EXPECT_EQ(std::string(found.begin() + 1, found.begin() + 12), "A       BSV");
    // The 32-byte directory entry follows the drive byte, so its size field at 0x1C is at 0x1D
    // here: 300 is 0x2C followed by 0x01.
    EXPECT_EQ(found[0x1D] | (found[0x1E] << 8), 300) << "size of the directory entry";
    ASSERT_EQ(fcb_call(SEARCH_NEXT), 0x00);
    EXPECT_EQ(found_name(), "B       BSV");
    EXPECT_EQ(fcb_call(SEARCH_NEXT), 0xFF);
    EXPECT_EQ(fcb_call(SEARCH_NEXT), 0xFF) << "still none";

    set_fcb(0, "???????????");
    std::vector<std::string> all;
    for (std::uint8_t r = fcb_call(SEARCH_FIRST); r == 0x00; r = fcb_call(SEARCH_NEXT))
        all.push_back(found_name());
    EXPECT_EQ(all, (std::vector<std::string>{"A       BSV", "B       BSV", "C       PAT", "NOEXT      "}));

    set_fcb(0, "?       PAT");
    ASSERT_EQ(fcb_call(SEARCH_FIRST), 0x00);
    EXPECT_EQ(found_name(), "C       PAT");
    set_fcb(0, "??      FNT");
    EXPECT_EQ(fcb_call(SEARCH_FIRST), 0xFF);
    // A search that found nothing has nothing to go on with, so the next call fails too instead of
    // taking up the earlier search.
    EXPECT_EQ(fcb_call(SEARCH_NEXT), 0xFF);
}

// One delete: the files there before it, the name asked for, what AL must be, and the host names
// left afterwards. A pattern succeeds if it removes at least one file.
struct DeleteCase {
    std::vector<std::string> files;  // host names
    const char* name11;
    std::uint8_t result;
    std::set<std::string> left;
};

class DosDelete : public DosFiles, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DosDelete, RemovesEveryFileTheNameMatches) {
    const DeleteCase& c = GetParam();
    for (const std::string& file : c.files) write_host_text(file, file);
    EXPECT_EQ(remove(0, c.name11), c.result);
    EXPECT_EQ(host_names(), c.left);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DosDelete,
    ::testing::Values(DeleteCase{{"PIC.BSV", "PIC.PAT"}, "PIC     BSV", 0x00, {"PIC.PAT"}},
                      DeleteCase{{"pic.bsv"}, "pic     BSV", 0x00, {}},
                      DeleteCase{{"PIC.PAT"}, "PIC     BSV", 0xFF, {"PIC.PAT"}},
                      DeleteCase{{}, "PIC     BSV", 0xFF, {}},
                      DeleteCase{{"A.BSV", "b.bsv", "C.PAT"}, "????????BSV", 0x00, {"C.PAT"}},
                      DeleteCase{{"A.BSV", "AB.BSV", "C"}, "?       ???", 0x00, {"AB.BSV"}},
                      DeleteCase{{"A.PAT"}, "????????BSV", 0xFF, {"A.PAT"}},
                      DeleteCase{{"toolongname.bsv", "x.bsvx", "sp ace.bsv"}, "???????????", 0xFF,
                                 {"toolongname.bsv", "x.bsvx", "sp ace.bsv"}},
                      // The one the search shows goes; the other was never shown, and is kept.
                      DeleteCase{{"a.bsv", "A.BSV"}, "A       BSV", 0x00, {"a.bsv"}}));

// Each file holds its own first name, so the content in `after` tells which file ended up under
// which name. A mere list of names would not show two files that had changed places.
struct RenameCase {
    std::vector<std::string> files;  // host names; each holds its own name
    const char* old11;
    const char* new11;
    std::uint8_t result;
    std::map<std::string, std::string> after;  // host name -> what it holds
};

class DosRename : public DosFiles, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(DosRename, RenamesOrLeavesEverythingAsItWas) {
    const RenameCase& c = GetParam();
    for (const std::string& file : c.files) write_host_text(file, file);
    EXPECT_EQ(rename(0, c.old11, c.new11), c.result);
    EXPECT_EQ(host_files(), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DosRename,
    ::testing::Values(
        RenameCase{{"OLD.PAT"}, "OLD     PAT", "NEW     PAT", 0x00, {{"NEW.PAT", "OLD.PAT"}}},
        RenameCase{{"old.pat"}, "OLD     PAT", "new     pat", 0x00, {{"NEW.PAT", "old.pat"}}},
        RenameCase{{"OLD.PAT"}, "OLD     PAT", "NEW        ", 0x00, {{"NEW", "OLD.PAT"}}},
        RenameCase{{"OTHER.PAT"}, "OLD     PAT", "NEW     PAT", 0xFF, {{"OTHER.PAT", "OTHER.PAT"}}},
        RenameCase{{"OLD.PAT", "NEW.PAT"}, "OLD     PAT", "NEW     PAT", 0xFF,
                   {{"OLD.PAT", "OLD.PAT"}, {"NEW.PAT", "NEW.PAT"}}},
        RenameCase{{"OLD.PAT", "new.pat"}, "OLD     PAT", "NEW     PAT", 0xFF,
                   {{"OLD.PAT", "OLD.PAT"}, {"new.pat", "new.pat"}}},
        RenameCase{{"OLD.PAT"}, "OLD     PAT", "OLD     PAT", 0xFF, {{"OLD.PAT", "OLD.PAT"}}},
        RenameCase{{"PIC1.BSV"}, "PIC1    BSV", "????????PAT", 0x00, {{"PIC1.PAT", "PIC1.BSV"}}},
        RenameCase{{"A1.BSV", "A2.BSV", "B1.BSV"}, "A?      BSV", "C?      ???", 0x00,
                   {{"C1.BSV", "A1.BSV"}, {"C2.BSV", "A2.BSV"}, {"B1.BSV", "B1.BSV"}}},
        RenameCase{{"A1.BSV", "A2.BSV"}, "A?      BSV", "C       BSV", 0xFF,
                   {{"A1.BSV", "A1.BSV"}, {"A2.BSV", "A2.BSV"}}},
        RenameCase{{"A1.BSV", "A2.BSV", "C2.BSV"}, "A?      BSV", "C?      BSV", 0xFF,
                   {{"A1.BSV", "A1.BSV"}, {"A2.BSV", "A2.BSV"}, {"C2.BSV", "C2.BSV"}}},
        RenameCase{{"AB.PAT"}, "AB      PAT", "????X   PAT", 0xFF, {{"AB.PAT", "AB.PAT"}}}));

TEST_F(DosFiles, ABlockOpenOnARenamedFileWritesOnUnderTheNewName) {
    write_host("DATA.BIN", {});
    set_fcb(0, "DATA    BIN");
    ASSERT_EQ(fcb_call(OPEN), 0x00);
    set_dta(record(1));
    ASSERT_EQ(fcb_call(WRITE), 0x00);
    // rename uses its own block, so the block at FCB stays open and keeps its position. The next
    // write goes to record 1, after the one already written, though the name in that block is
    // still the old one.
    ASSERT_EQ(rename(0, "DATA    BIN", "KEPT    BIN"), 0x00);
    set_dta(record(2));
    ASSERT_EQ(fcb_call(WRITE), 0x00);
    EXPECT_EQ(fcb_call(CLOSE), 0x00);

    Bytes expected = record(1);
    Bytes second = record(2);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(host_names(), (std::set<std::string>{"KEPT.BIN"}));
    EXPECT_EQ(read_host("KEPT.BIN"), expected);
}

// Drive A takes three records and a little more: 434 bytes.
class DosDiskSpace : public DosFiles {
protected:
    // The 50 bytes over are less than a record, so they show that a record is refused whole and
    // not cut to fit. The constant is static and can be passed to the base class before this
    // object's own part exists.
    static constexpr std::uint64_t LIMIT = 3 * 128 + 50;
    DosDiskSpace() : DosFiles(LIMIT) {}

    // Creates the file and writes records into it until one does not fit;
    // the count of those written.
    int fill(const std::string& name11, int at_most = 10) {
        set_fcb(0, name11);
        EXPECT_EQ(fcb_call(CREATE), 0x00) << name11;
        int written = 0;
        // The bound ends the loop when the drive never fills up; a bound of 0 just makes an empty
        // file. The count serves as the record's seed as well, so the file's content is known from
        // the returned number alone.
        while (written < at_most) {
            set_dta(record(static_cast<std::uint8_t>(written)));
            std::uint8_t result = fcb_call(WRITE);
            if (result != 0x00) {
                EXPECT_EQ(result, 0x01) << "disk full";
                break;
            }
            ++written;
        }
        EXPECT_EQ(fcb_call(CLOSE), 0x00);
        return written;
    }
};

TEST_F(DosDiskSpace, TheRecordThatDoesNotFitIsADiskFullAndWritesNothing) {
    set_fcb(0, "FULL    DAT");
    ASSERT_EQ(fcb_call(CREATE), 0x00);
    Bytes written;
    for (std::uint8_t i = 0; i < 3; ++i) {
        set_dta(record(i));
        ASSERT_EQ(fcb_call(WRITE), 0x00) << int{i};
        Bytes r = record(i);
        written.insert(written.end(), r.begin(), r.end());
    }
    set_dta(record(3));
    EXPECT_EQ(fcb_call(WRITE), 0x01);
    EXPECT_EQ(fcb_byte(0x20), 3) << "nothing written, nothing advanced";
    EXPECT_EQ(fcb_dword(0x10), 384u);
    EXPECT_EQ(fcb_call(CLOSE), 0x00);
    EXPECT_EQ(read_host("FULL.DAT"), written);
}

TEST_F(DosDiskSpace, EveryFileOnTheDriveCountsAgainstTheSameLimit) {
    // Two records take 256 of the 434 bytes. That leaves 178, enough for one record of the second
    // file, and the 50 after it are too few for another.
    EXPECT_EQ(fill("FIRST   DAT", 2), 2);
    EXPECT_EQ(fill("SECOND  DAT"), 1);
    EXPECT_EQ(fs::file_size(folder / "SECOND.DAT"), 128u);
}

// One write at a given record of a file that already holds some. Growth is counted from the old
// end: with 2 records there, writing at record 3 would take the file from 256 to 512 bytes, 256
// more where 178 are free, and is refused.
struct PlaceCase {
    int records_there;   // records the file already holds
    std::uint8_t write_at;
    std::uint8_t result;
    std::uintmax_t size_after;
};

class DosDiskSpacePlaces : public DosDiskSpace, public ::testing::WithParamInterface<PlaceCase> {};

// Writing over what a file holds takes nothing; a record past its end takes
// the bytes between as well.
TEST_P(DosDiskSpacePlaces, AWriteTakesOnlyTheBytesThatTheFileGrows) {
    const PlaceCase& c = GetParam();
    ASSERT_EQ(fill("PLACE   DAT", c.records_there), c.records_there);
    set_fcb(0, "PLACE   DAT");
    ASSERT_EQ(fcb_call(OPEN), 0x00);
    set_position(0, c.write_at);
    set_dta(record(9));
    EXPECT_EQ(fcb_call(WRITE), c.result);
    // The file is not closed first: writes to a file that was opened, not created, are on the host
    // at once, and a refused write leaves its size as it was.
    EXPECT_EQ(fs::file_size(folder / "PLACE.DAT"), c.size_after);
}

INSTANTIATE_TEST_SUITE_P(Cases, DosDiskSpacePlaces,
                         ::testing::Values(PlaceCase{0, 2, 0x00, 384}, PlaceCase{0, 3, 0x01, 0},
                                           PlaceCase{3, 0, 0x00, 384}, PlaceCase{3, 2, 0x00, 384},
                                           PlaceCase{3, 3, 0x01, 384}, PlaceCase{2, 3, 0x01, 256}));

// What is done to a full drive before the next file is tried. The enum exists so that one test
// body can serve every way of giving space back, or not giving it.
enum class Freeing { nothing, other_file_created, recreated, deleted, renamed };

struct FreeingCase {
    Freeing freeing;
    int records_that_fit_after;
};

class DosDiskSpaceFreeing : public DosDiskSpace, public ::testing::WithParamInterface<FreeingCase> {};

// OLD.DAT takes 384 bytes and leaves 50. Emptying or deleting it gives all 384 back, so three
// records fit again; a rename or another empty file changes nothing, and none fits.
TEST_P(DosDiskSpaceFreeing, EmptyingOrDeletingAFileGivesItsBytesBack) {
    const FreeingCase& c = GetParam();
    ASSERT_EQ(fill("OLD     DAT"), 3);
    switch (c.freeing) {
    case Freeing::nothing: break;
    case Freeing::other_file_created:
        set_fcb(0, "EMPTY   DAT");
        ASSERT_EQ(fcb_call(CREATE), 0x00);
        break;
    case Freeing::recreated:
        set_fcb(0, "OLD     DAT");
        ASSERT_EQ(fcb_call(CREATE), 0x00);
        ASSERT_EQ(fcb_call(CLOSE), 0x00);
        break;
    case Freeing::deleted: ASSERT_EQ(remove(0, "OLD     DAT"), 0x00); break;
    case Freeing::renamed: ASSERT_EQ(rename(0, "OLD     DAT", "MOVED   DAT"), 0x00); break;
    }
    EXPECT_EQ(fill("NEW     DAT"), c.records_that_fit_after);
}

INSTANTIATE_TEST_SUITE_P(Cases, DosDiskSpaceFreeing,
                         ::testing::Values(FreeingCase{Freeing::nothing, 0},
                                           FreeingCase{Freeing::other_file_created, 0},
                                           FreeingCase{Freeing::recreated, 3}, FreeingCase{Freeing::deleted, 3},
                                           FreeingCase{Freeing::renamed, 0}));

TEST_F(DosDiskSpace, AFileThatWasThereGivesItsBytesWhenDeleted) {
    write_host("THERE.DAT", record(1, 200));
    EXPECT_EQ(remove(0, "THERE   DAT"), 0x00);
    EXPECT_EQ(fill("NEW     DAT"), 4) << "434 + 200 bytes: four records";
}

TEST_F(DosDiskSpace, AnotherDriveHasNoLimit) {
    // Drive B's folder has to be there before a file can be made on it. The eight records are 1024
    // bytes, more than twice what drive A would take.
    fs::create_directory(folder / "b");
    set_fcb(2, "BIG     DAT");
    ASSERT_EQ(fcb_call(CREATE), 0x00);
    for (std::uint8_t i = 0; i < 8; ++i) {
        set_dta(record(i));
        ASSERT_EQ(fcb_call(WRITE), 0x00) << int{i};
    }
    ASSERT_EQ(fcb_call(CLOSE), 0x00);
    EXPECT_EQ(fs::file_size(folder / "b" / "BIG.DAT"), 8u * 128);
}

class DosNoDiskSpace : public DosFiles {
protected:
    // A limit of 0 is a limit, unlike no value at all: the drive is full from the start, though an
    // empty file can still be created on it.
    DosNoDiskSpace() : DosFiles(0) {}
};

TEST_F(DosNoDiskSpace, FilesAreCreatedButNoRecordIsWritten) {
    set_fcb(0, "EMPTY   DAT");
    ASSERT_EQ(fcb_call(CREATE), 0x00);
    set_dta(record(1));
    EXPECT_EQ(fcb_call(WRITE), 0x01);
    EXPECT_EQ(fcb_call(CLOSE), 0x00);
    EXPECT_EQ(fs::file_size(folder / "EMPTY.DAT"), 0u);
}

struct GeometryCase {
    std::uint64_t limit;
    std::uint16_t sectors_per_cluster, clusters;
};

class DosDiskGeometry : public DosFiles, public ::testing::WithParamInterface<GeometryCase> {
protected:
    // The limit has to be known while the base class is built. GetParam is a static function, so
    // it can be called this early.
    DosDiskGeometry() : DosFiles(GetParam().limit) {}

    Registers& free_space(std::uint8_t drive) {
        // DL counts drives as a block does: 0 is the default drive and 1 is A, so the test expects
        // the same answer from both.
        cpu().set_dl(drive);
        return dos(DISK_FREE_SPACE);
    }
};

// 512-byte sectors, as few to a cluster as let 16 bits count the drive.
TEST_P(DosDiskGeometry, ReportsTheLimitInClusters) {
    const GeometryCase& c = GetParam();
    // AX is the sectors in a cluster, BX the free clusters, CX the bytes in a sector and DX all
    // clusters. The drive is empty, so free and total are equal.
    for (std::uint8_t drive : {0, 1}) {
        Registers& r = free_space(drive);
        EXPECT_EQ(r.ax, c.sectors_per_cluster) << c.limit;
        EXPECT_EQ(r.bx, c.clusters) << "free, " << c.limit;
        EXPECT_EQ(r.cx, 512) << c.limit;
        EXPECT_EQ(r.dx, c.clusters) << "in all, " << c.limit;
    }
}

// Parts of a cluster are dropped: 1000 bytes are one cluster of 512. 65536 sectors are one too
// many for 16 bits, so clusters double to 2 sectors. 100,000,000 bytes are 195312 sectors: by twos
// 97656, still too many, by fours 48828. 2^32 bytes give 65536 clusters even at 128 sectors each,
// and 65535 is reported.
INSTANTIATE_TEST_SUITE_P(Cases, DosDiskGeometry,
                         ::testing::Values(GeometryCase{0, 1, 0}, GeometryCase{1000, 1, 1},
                                           GeometryCase{512ull * 65535, 1, 65535},
                                           GeometryCase{512ull * 65536, 2, 32768},
                                           GeometryCase{100'000'000, 4, 48828},
                                           GeometryCase{1ull << 32, 128, 65535}));

TEST_F(DosDiskSpace, FreeClustersFollowWhatIsWrittenAndDeleted) {
    auto free_clusters = [&] {
        cpu().set_dl(1);
        return dos(DISK_FREE_SPACE).bx;
    };
    // The 600 bytes were there without DOS writing them, so all 434 are still free, which is less
    // than one cluster. Deleting the file adds its 600 to what can be written.
    write_host("THERE.DAT", record(1, 600));
    EXPECT_EQ(free_clusters(), 0) << "434 bytes free";
    ASSERT_EQ(remove(0, "THERE   DAT"), 0x00);
    EXPECT_EQ(free_clusters(), 2) << "1034 bytes free";
    ASSERT_EQ(fill("NEW     DAT", 4), 4);
    EXPECT_EQ(free_clusters(), 1) << "522 bytes free";
    ASSERT_EQ(remove(0, "NEW     DAT"), 0x00);
    EXPECT_EQ(free_clusters(), 2);
}

TEST_F(DosFiles, FreeSpaceWithoutALimitIsTheHostsAndNoDriveIsNone) {
    cpu().set_dl(0);
    Registers& r = dos(DISK_FREE_SPACE);
    // 0xFFFF in AX is the answer for a drive that does not exist. The host's real figures are not
    // known here, so only their shape is checked: 512-byte sectors and no more free than there is
    // in all.
    EXPECT_NE(r.ax, 0xFFFF);
    EXPECT_EQ(r.cx, 512);
    EXPECT_LE(r.bx, r.dx);
    for (std::uint8_t drive : {3, 27}) {
        cpu().set_dl(drive);
        EXPECT_EQ(dos(DISK_FREE_SPACE).ax, 0xFFFF) << int{drive};
    }
}

// One call of the name parser. `consumed` is how far SI moves on from the start of the text, and
// `drive` and `name11` are what the block must hold afterwards.
struct ParseCase {
    const char* text;
    std::uint8_t options;
    std::uint8_t result;
    std::uint8_t drive;
    const char* name11;
    std::uint16_t consumed;
};

class DosParse : public DosFiles, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(DosParse, FillsTheBlockAndStopsAfterTheName) {
    const ParseCase& c = GetParam();
    const FarAddr text{0x2100, 0x0010};
    std::string typed = c.text;
    for (std::size_t i = 0; i < typed.size(); ++i)
        memory().write8(FarAddr{text.segment, static_cast<std::uint16_t>(text.offset + i)}, static_cast<std::uint8_t>(typed[i]));
    // The block starts with drive 2 and OLDNAME.OLD, so that a case can show what the options
    // leave alone: anything of these still there was kept, not written.
    set_fcb(2, "OLDNAME OLD");
    cpu().ds = text.segment;
    cpu().si = text.offset;
    cpu().es = FCB.segment;
    cpu().di = FCB.offset;
    // Bit 0 of the options lets separators before the name be skipped. Bits 1, 2 and 3 keep the
    // block's drive, name and extension when the text has none; 0x0E sets all three.
    cpu().set_al(c.options);
    Registers& r = dos(0x29);
    EXPECT_EQ(r.al(), c.result);
    EXPECT_EQ(r.si, text.offset + c.consumed);
    EXPECT_EQ(r.ds, text.segment);
    EXPECT_EQ(fcb_byte(0), c.drive);
    Bytes name(memory().span(FCB.linear() + 1, 11).begin(), memory().span(FCB.linear() + 1, 11).end());
    EXPECT_EQ(std::string(name.begin(), name.end()), c.name11);
}

// AL is 0x01 if the name has wildcards and 0xFF for an unmapped drive, which wins over wildcards.
// A '*' becomes '?' to the end of its field and the letters after it are skipped, and overlong
// fields are cut but read to their end. With 0x0E, "new" keeps the extension OLD while "new."
// blanks it, since the dot counts as an extension given.
INSTANTIATE_TEST_SUITE_P(
    Cases, DosParse,
    ::testing::Values(ParseCase{"pic.bsv\r", 0, 0x00, 0, "PIC     BSV", 7},
                      ParseCase{"b:pic.xyz\r", 0, 0x00, 2, "PIC     XYZ", 9},
                      ParseCase{"A:NONAME\r", 0, 0x00, 1, "NONAME     ", 8},
                      ParseCase{"c:pic\r", 0, 0xFF, 3, "PIC        ", 5},
                      ParseCase{"c:pi*\r", 0, 0xFF, 3, "PI??????   ", 5},
                      ParseCase{"pi*\r", 0, 0x01, 0, "PI??????   ", 3},
                      ParseCase{"pi*xyz.b*\r", 0, 0x01, 0, "PI??????B??", 9},
                      ParseCase{"*.*\r", 0, 0x01, 0, "???????????", 3},
                      ParseCase{"pi?.b?v\r", 0, 0x01, 0, "PI?     B?V", 7},
                      ParseCase{"longername.extension\r", 0, 0x00, 0, "LONGERNAEXT", 20},
                      ParseCase{"  \tname.ext\r", 0, 0x00, 0, "NAME    EXT", 11},
                      ParseCase{" ;, name.ext\r", 1, 0x00, 0, "NAME    EXT", 12},
                      ParseCase{" ;name\r", 0, 0x00, 0, "           ", 1},
                      ParseCase{"x.y+z\r", 0, 0x00, 0, "X       Y  ", 3},
                      ParseCase{"name/b\r", 0, 0x00, 0, "NAME       ", 4},
                      ParseCase{"a:\r", 0, 0x00, 1, "           ", 2},
                      ParseCase{"new\r", 0x0E, 0x00, 2, "NEW     OLD", 3},
                      ParseCase{"new.\r", 0x0E, 0x00, 2, "NEW        ", 4},
                      ParseCase{"\r", 0x0E, 0x00, 2, "OLDNAME OLD", 0},
                      ParseCase{"\r", 0x00, 0x00, 0, "           ", 0}));

}  // namespace

// --- faults the drives can be set to meet ---

namespace {

class DosFaults : public DosFiles {
protected:
    // The faults go to the fixture's own PC, not to one started by with_another_dos. Tests pass a
    // fresh DiskFaults in which only the fault wanted is set.
    void set_faults(const machine::DiskFaults& faults) { pc.dos().set_disk_faults(faults); }
    // Creates the file and writes `count` records; the result of each write.
    std::vector<int> write_records(const std::string& name11, int count) {
        // The file is left open, so the caller closes it or goes on with it. Writing does not stop
        // at a refusal, because the writes after the first refused one are part of what is tested.
        set_fcb(0, name11);
        EXPECT_EQ(fcb_call(CREATE), 0x00) << name11;
        std::vector<int> results;
        for (int i = 0; i < count; ++i) {
            set_dta(record(static_cast<std::uint8_t>(i)));
            results.push_back(fcb_call(WRITE));
        }
        return results;
    }
    // Uses the same seeds as write_records, 0 upwards, so the two can be compared directly.
    Bytes records(int count) {
        Bytes bytes;
        for (int i = 0; i < count; ++i) {
            Bytes r = record(static_cast<std::uint8_t>(i));
            bytes.insert(bytes.end(), r.begin(), r.end());
        }
        return bytes;
    }
};

}  // namespace

TEST_F(DosFaults, ADiskFullAtTheKthWriteRefusesItAndEveryWriteAfter) {
    for (std::uint32_t k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        machine::DiskFaults faults;
        faults.full_at_write = k;
        // Setting the faults again must restart the count of writes and lift the full state of the
        // round before. Otherwise the first write of the round with k = 2 would be refused, where
        // it is expected to succeed.
        set_faults(faults);

        std::vector<int> results = write_records("FULL    DAT", 5);

        std::vector<int> expected(5, 0x01);
        // With k = 3 the first two results are 0x00 and the other three 0x01.
        std::fill_n(expected.begin(), k - 1, 0x00);
        EXPECT_EQ(results, expected);
        EXPECT_EQ(fcb_call(CLOSE), 0x00);
        EXPECT_EQ(read_host("FULL.DAT"), records(static_cast<int>(k - 1))) << "nothing of the refused records";
    }
}

TEST_F(DosFaults, AWriteProtectedDriveIsReadButNothingOnItChanges) {
    write_host_text("KEEP.TXT", "kept");
    set_fcb(0, "OPEN    TXT");
    ASSERT_EQ(fcb_call(CREATE), 0x00);  // open for writing before the disk is protected
    machine::DiskFaults faults;
    faults.write_protected[0] = true;
    set_faults(faults);

    set_dta(record(1));
    EXPECT_EQ(fcb_call(WRITE), 0x01) << "a write on a block opened before";
    set_fcb(0, "NEW     TXT");
    EXPECT_EQ(fcb_call(CREATE), 0xFF);
    set_fcb(0, "KEEP    TXT");
    EXPECT_EQ(fcb_call(CREATE), 0xFF) << "not emptied";
    EXPECT_EQ(remove(0, "KEEP    TXT"), 0xFF);
    EXPECT_EQ(rename(0, "KEEP    TXT", "MOVED   TXT"), 0xFF);
    set_fcb(0, "KEEP    TXT");
    ASSERT_EQ(fcb_call(OPEN), 0x00);
    fill_dta(0xEE);
    // Four bytes are less than a record, so the read gives 0x03, as it does on a drive without
    // protection.
    EXPECT_EQ(fcb_call(READ), 0x03) << "read as ever";
    EXPECT_EQ(dta(4), (Bytes{'k', 'e', 'p', 't'}));
    set_fcb(0, "????????TXT");
    EXPECT_EQ(fcb_call(SEARCH_FIRST), 0x00);

    // The file being created when the disk was protected never reached it:
    // the block was opened again for the others before it was closed.
    EXPECT_EQ(host_files(), (std::map<std::string, std::string>{{"KEEP.TXT", "kept"}}));
    // The folder for drive B is made only now, as "b" would otherwise have been among drive A's
    // names in the check above.
    fs::create_directories(folder / "b");
    set_fcb(2, "OTHER   TXT");
    EXPECT_EQ(fcb_call(CREATE), 0x00) << "drive B is not protected";
}

TEST_F(DosFaults, AFileThatVanishesAfterARecordIsReadReadsNoMore) {
    write_host("GOING.DAT", records(3));
    machine::DiskFaults faults;
    // The file goes from the host once its second record has been read. The third is there in the
    // host file's content, so only the fault can account for the end of file the program meets.
    faults.vanish_after_read = 2;
    set_faults(faults);
    set_fcb(0, "GOING   DAT");
    ASSERT_EQ(fcb_call(OPEN), 0x00);

    std::vector<int> results;
    std::vector<Bytes> read;
    for (int i = 0; i < 3; ++i) {
        fill_dta(0xEE);
        results.push_back(fcb_call(READ));
        read.push_back(dta());
    }

    EXPECT_EQ(results, (std::vector<int>{0x00, 0x00, 0x01}));
    EXPECT_EQ(read[0], record(0));
    EXPECT_EQ(read[1], record(1));
    EXPECT_EQ(read[2], Bytes(128, 0)) << "the end of a file that is gone";
    EXPECT_TRUE(host_names().empty());
    set_fcb(0, "GOING   DAT");
    EXPECT_EQ(fcb_call(OPEN), 0xFF);
}

// --- links in a drive's folder ---

TEST_F(DosFiles, LinksToFilesAndFoldersOutsideAreNeitherListedNorOpened) {
    fs::create_directories(root / "outside");
    { std::ofstream(root / "outside" / "SECRET.BSV") << "outside"; }
    fs::create_symlink(root / "outside" / "SECRET.BSV", folder / "LINK.BSV");
    fs::create_directory_symlink(root / "outside", folder / "DIR.BSV");
    // This link's target does not exist. Creating through it would make NEW.BSV outside the drive,
    // which is looked for at the end.
    fs::create_symlink(root / "outside" / "NEW.BSV", folder / "DANGLING.BSV");
    write_host_text("REAL.BSV", "real");

    set_fcb(0, "????????BSV");
    std::vector<std::string> listed;
    // The next calls go through dos directly and rely on DS:DX still holding the block's address
    // from the first call.
    for (std::uint8_t result = fcb_call(SEARCH_FIRST); result == 0x00; result = dos(SEARCH_NEXT).al())
        listed.push_back(found_name());
    EXPECT_EQ(listed, (std::vector<std::string>{"REAL    BSV"}));

    for (const std::string name : {"LINK    BSV", "DIR     BSV", "DANGLINGBSV"}) {
        SCOPED_TRACE(name);
        set_fcb(0, name);
        EXPECT_EQ(fcb_call(OPEN), 0xFF);
        set_fcb(0, name);
        EXPECT_EQ(fcb_call(CREATE), 0xFF) << "not made through the link";
        EXPECT_EQ(remove(0, name), 0xFF);
        EXPECT_EQ(rename(0, name, "OTHER   BSV"), 0xFF);
        // REAL.BSV exists and is an ordinary file, so a refusal here comes from the link that has
        // the new name.
        EXPECT_EQ(rename(0, "REAL    BSV", name), 0xFF) << "no rename onto the link";
    }
    EXPECT_EQ(remove(0, "????????BSV"), 0x00) << "the one real file goes";
    EXPECT_EQ(host_names(), (std::set<std::string>{"LINK.BSV", "DIR.BSV", "DANGLING.BSV"}));
    EXPECT_FALSE(fs::exists(root / "outside" / "NEW.BSV"));
    std::ifstream kept(root / "outside" / "SECRET.BSV");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "outside");
}

// Someone puts a link where the file was after a program opened it: its
// reads and writes do not go through the link.
TEST_F(DosFiles, ALinkPutInPlaceOfAnOpenFileIsNotFollowed) {
    { std::ofstream(root / "SECRET.DAT") << std::string(300, 's'); }
    write_host("SWAP.DAT", record(1));
    set_fcb(0, "SWAP    DAT");
    ASSERT_EQ(fcb_call(OPEN), 0x00);
    // The block stays open while the file under its name is exchanged on the host.
    fs::remove(folder / "SWAP.DAT");
    fs::create_symlink(root / "SECRET.DAT", folder / "SWAP.DAT");

    fill_dta(0xEE);
    // The answer is the end of file with a cleared area: neither the 's' bytes of the link's
    // target nor the record of the file that was opened is given.
    EXPECT_EQ(fcb_call(READ), 0x01);
    EXPECT_EQ(dta(), Bytes(128, 0)) << "nothing of the file outside";
    set_dta(record(2));
    EXPECT_EQ(fcb_call(WRITE), 0x01);
    EXPECT_EQ(fs::file_size(root / "SECRET.DAT"), 300u);
    std::ifstream kept(root / "SECRET.DAT");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), std::string(300, 's'));
}

// --- no name without its whole file on the host ---

namespace {

class DosSafeFiles : public DosFiles {
protected:
    static ino_t inode_of(const fs::path& file) {
        struct stat status {};
        ::lstat(file.c_str(), &status);
        return status.st_ino;
    }
    static Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }
};

}  // namespace

TEST_F(DosSafeFiles, ADeletedFileStaysOnTheHostUntilTheNextCallThatIsNoRenameOntoIt) {
    for (const std::uint8_t next_call : {OPEN, SEARCH_FIRST, CREATE, RENAME}) {
        SCOPED_TRACE(int{next_call});
        write_host_text("PIC.BSV", "old");
        write_host_text("OTHER.BSV", "other");
        ASSERT_EQ(remove(0, "PIC     BSV"), 0x00);
        // names_on_the_host makes no DOS call. host_names would, and with that call the deleted
        // file would go before it could be seen.
        EXPECT_EQ(names_on_the_host(), (std::set<std::string>{"OTHER.BSV", "PIC.BSV"}));

        if (next_call == RENAME) {
            // This rename has another name as its target, so the deleted PIC.BSV is not needed for
            // it and goes like with any other call.
            EXPECT_EQ(rename(0, "OTHER   BSV", "MOVED   BSV"), 0x00);
        } else {
            set_fcb(0, "PIC     BSV");
            EXPECT_EQ(fcb_call(next_call), next_call == CREATE ? 0x00 : 0xFF) << "gone for DOS";
        }

        if (next_call == CREATE) {
            EXPECT_EQ(read_host("PIC.BSV"), Bytes{}) << "emptied, as DOS creates it anew";
            fcb_call(CLOSE);
        } else {
            EXPECT_FALSE(names_on_the_host().contains("PIC.BSV"));
        }
        // Clears the folder for the next round, as the files differ with the call that was tried.
        for (const std::string& name : names_on_the_host()) fs::remove(folder / name);
    }
}

// The old file's name holds the old file until the rename, and the new one
// from then on: the rename is the host's one step, and the new file keeps
// the old one's bits.
TEST_F(DosSafeFiles, ARenameOntoADeletedFileTakesItsPlaceInOneStep) {
    write_host_text("PIC.BSV", "old picture");
    // Read and write for the owner alone is narrower than what a new file commonly gets, so
    // finding the same bits afterwards shows they were carried over.
    fs::permissions(folder / "PIC.BSV", fs::perms::owner_read | fs::perms::owner_write);
    write_host_text("PIC.$$$", "new picture");
    const ino_t new_file = inode_of(folder / "PIC.$$$");

    ASSERT_EQ(remove(0, "PIC     BSV"), 0x00);
    EXPECT_EQ(read_host("PIC.BSV"), text("old picture"));
    ASSERT_EQ(rename(0, "PIC     $$$", "PIC     BSV"), 0x00);

    // The same inode under the new name: the file itself was moved into place and its content not
    // copied.
    EXPECT_EQ(inode_of(folder / "PIC.BSV"), new_file);
    EXPECT_EQ(host_files(), (std::map<std::string, std::string>{{"PIC.BSV", "new picture"}}));
    EXPECT_EQ(fs::status(folder / "PIC.BSV").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(DosSafeFiles, ADeletedFileComesBackWholeWhenTheRenameOntoItCannotBeMade) {
    write_host_text("PIC.BSV", "old");
    write_host_text("pic.bsv", "unseen");  // the name DOS shows once PIC.BSV is deleted
    write_host_text("PIC.$$$", "new");

    ASSERT_EQ(remove(0, "PIC     BSV"), 0x00);
    // With PIC.BSV deleted, DOS shows pic.bsv under that name, so the target is taken. The refusal
    // also takes the delete back, and the three host files are as they were. This needs a host
    // folder that tells upper from lower case.
    EXPECT_EQ(rename(0, "PIC     $$$", "PIC     BSV"), 0xFF) << "never over a file DOS shows";

    EXPECT_EQ(host_files(),
              (std::map<std::string, std::string>{{"PIC.BSV", "old"}, {"pic.bsv", "unseen"}, {"PIC.$$$", "new"}}));
    set_fcb(0, "PIC     BSV");
    ASSERT_EQ(fcb_call(OPEN), 0x00);
    ASSERT_EQ(fcb_call(READ), 0x03);
    EXPECT_EQ(dta(3), (Bytes{'o', 'l', 'd'})) << "DOS shows the old file again";
}

TEST_F(DosSafeFiles, DosEndingCarriesOutItsDeletesAndRemovesItsScratchFiles) {
    write_host_text("GONE.BSV", "deleted");
    write_host_text("THEIRS.$$$", "another program's");
    // A second PC is used because it ends while the folder still exists. Within the lambda a
    // failed ASSERT leaves only the lambda, and the checks below run all the same.
    with_another_dos([&] {
        ASSERT_EQ(remove(0, "GONE    BSV"), 0x00);
        for (const char* name : {"LEFT    $$$", "KEPT    $$$"}) {
            set_fcb(0, name);
            ASSERT_EQ(fcb_call(CREATE), 0x00);
            ASSERT_EQ(fcb_call(CLOSE), 0x00);
        }
        ASSERT_EQ(rename(0, "KEPT    $$$", "KEPT    BSV"), 0x00);
        set_fcb(0, "OPEN    BSV");
        ASSERT_EQ(fcb_call(CREATE), 0x00);  // never closed
        EXPECT_EQ(names_on_the_host().size(), 4u) << "LEFT.$$$, KEPT.BSV, the temporary of OPEN.BSV and THEIRS.$$$";
    });

    // LEFT.$$$ was made by the PC that ended and goes with it, as does the temporary of the file
    // never closed. KEPT.BSV stays because its rename gave it a lasting name, and THEIRS.$$$
    // because that PC did not make it.
    EXPECT_EQ(names_on_the_host(), (std::set<std::string>{"THEIRS.$$$", "KEPT.BSV"}));
}

// A DOS killed in the middle of its work: its scratch file and the host
// temporary of the file it was creating go when DOS comes to the folder
// again; a scratch file of another program's stays.
TEST_F(DosSafeFiles, AKilledDossTemporariesGoWhenDosBootsAgainOnTheFolder) {
    write_host_text("THEIRS.$$$", "another program's");
    write_host_text("PIC.BSV", "old");
    // The child works on the same folder, then kills itself with a signal it cannot catch. No
    // destructor runs, so the PC in it has no chance to tidy up, and the child does not go on into
    // the rest of the test.
    const pid_t child = ::fork();
    if (child == 0) {
        with_another_dos([&] {
            set_fcb(0, "PIC     $$$");
            fcb_call(CREATE);
            set_dta(record(1));
            fcb_call(WRITE);
            fcb_call(CLOSE);
            // This second file is not closed, so its record is still in a host temporary when the
            // process dies. PIC.$$$ above was closed and stands under its own name.
            set_fcb(0, "NEW     BSV");
            fcb_call(CREATE);
            fcb_call(WRITE);
            ::raise(SIGKILL);
        });
    }
    ::waitpid(child, nullptr, 0);
    ASSERT_EQ(names_on_the_host().size(), 4u) << "PIC.$$$ and the new file's temporary beside the others";

    // Starting a PC on the folder and ending it is enough; no call on a file is needed for the
    // leftovers to go.
    with_another_dos([] {});

    EXPECT_EQ(host_files(), (std::map<std::string, std::string>{{"THEIRS.$$$", "another program's"}, {"PIC.BSV", "old"}}));
}

TEST_F(DosSafeFiles, DeletingAFileBeingCreatedGivesItUp) {
    set_fcb(0, "HALF    BSV");
    ASSERT_EQ(fcb_call(CREATE), 0x00);
    set_dta(record(1));
    ASSERT_EQ(fcb_call(WRITE), 0x00);
    ASSERT_EQ(remove(0, "HALF    BSV"), 0x00);
    // The file was never closed, so no whole file stands under the name and there is nothing to
    // keep for a later rename. It goes with the delete itself, without waiting for the next call.
    EXPECT_TRUE(names_on_the_host().empty());
}

TEST_F(DosSafeFiles, ASearchWalksTheFilesThereAtItsStart) {
    write_host_text("A.BSV", "a");
    write_host_text("C.BSV", "c");
    set_fcb(0, "????????BSV");
    ASSERT_EQ(fcb_call(SEARCH_FIRST), 0x00);
    EXPECT_EQ(found_name(), "A       BSV");
    // B.BSV would come between the two, but the list was made by the first call, so the search
    // goes straight from A to C.
    write_host_text("B.BSV", "b");
    ASSERT_EQ(fcb_call(SEARCH_NEXT), 0x00);
    EXPECT_EQ(found_name(), "C       BSV");
    EXPECT_EQ(fcb_call(SEARCH_NEXT), 0xFF);
}

// The superuser reads every file; the real program is tried as an ordinary
// user by the tests of unreadable files in tests/files.
TEST_F(DosSafeFiles, AFileTheHostWillNotLetDosReadIsNotThereToOpenOrToEmpty) {
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser reads every file (tests/files/unreadable_files_test.cpp drops to an ordinary user)";
    write_host_text("SECRET.BSV", "secret");
    fs::permissions(folder / "SECRET.BSV", fs::perms::none);
    set_fcb(0, "SECRET  BSV");
    EXPECT_EQ(fcb_call(OPEN), 0xFF);
    set_fcb(0, "SECRET  BSV");
    EXPECT_EQ(fcb_call(CREATE), 0xFF);
    // The test itself must be able to read the file again to see that the refused create did not
    // empty it.
    fs::permissions(folder / "SECRET.BSV", fs::perms::owner_read);
    EXPECT_EQ(read_host("SECRET.BSV"), (Bytes{'s', 'e', 'c', 'r', 'e', 't'}));
}

// A file that a full disk cut short is not kept for a rename onto its name:
// nothing whole is under it. It goes at once.
TEST_F(DosDiskSpace, AFileCutShortByAFullDiskGoesFromTheHostAtOnceWhenDeleted) {
    // The fourth record was refused, which marks the file as cut short although it was closed
    // afterwards.
    EXPECT_EQ(fill("CUT     DAT"), 3);
    ASSERT_EQ(remove(0, "CUT     DAT"), 0x00);
    EXPECT_TRUE(names_on_the_host().empty());
}

namespace {

// The result is dereferenced without a check, so pass only names that DOS can write as 8 and 3
// characters.
machine::dos_names::FcbName fcb_name(const std::string& host_name) { return *machine::dos_names::from_host_name(host_name); }

}  // namespace

// A file put on drive A from outside the PC takes the place of the file of
// that name, whatever its case on the host, DOS then reads it, and it goes
// again at once; its bytes count against the drive's space.
TEST_F(DosDiskSpace, AFilePutOnTheDriveFromOutsideReplacesTheFileOfThatNameAndCountsAgainstTheSpace) {
    machine::DosFiles& files = pc.dos().files();
    write_host_text("pic.bsv", "old");
    // Drives are numbered as in a block, 1 for A. The name is given in another case than the
    // host's, and the file on the host keeps its own spelling.
    ASSERT_TRUE(files.put_from_host(1, fcb_name("Pic.Bsv"), record(7, 300)));
    EXPECT_EQ(names_on_the_host(), (std::set<std::string>{"pic.bsv"})) << "in place of the file of that name";
    EXPECT_EQ(read_host("pic.bsv"), record(7, 300));
    set_fcb(0, "PIC     BSV");
    ASSERT_EQ(fcb_call(OPEN), 0x00);
    EXPECT_EQ(fcb_dword(0x10), 300u) << "DOS sees the new file";
    fcb_call(CLOSE);

    // Of the 434 bytes the drive could take, 300 are taken and the replaced file's 3 given back.
    EXPECT_FALSE(files.put_from_host(1, fcb_name("MORE.BSV"), record(1, 138))) << "one byte too many";
    EXPECT_FALSE(fs::exists(folder / "MORE.BSV"));
    EXPECT_TRUE(files.put_from_host(1, fcb_name("MORE.BSV"), record(1, 137)));

    // A file DOS deleted, whose host file is still there, is replaced too.
    ASSERT_EQ(remove(0, "MORE    BSV"), 0x00);
    EXPECT_TRUE(files.put_from_host(1, fcb_name("MORE.BSV"), record(2, 10)));
    // host_names makes a DOS call, at which waiting deletes are carried out. The delete asked for
    // MORE.BSV must no longer be waiting then, or it would take the new file of that name.
    EXPECT_EQ(host_names(), (std::set<std::string>{"MORE.BSV", "pic.bsv"})) << "the new file is not deleted after it";
    EXPECT_EQ(read_host("MORE.BSV"), record(2, 10));

    EXPECT_TRUE(files.remove_from_host(1, fcb_name("PIC.BSV")));
    EXPECT_FALSE(files.remove_from_host(1, fcb_name("PIC.BSV"))) << "gone already";
    EXPECT_FALSE(files.remove_from_host(1, fcb_name("NONE.BSV")));
    EXPECT_FALSE(files.put_from_host(3, fcb_name("X.BSV"), record(1, 1))) << "drive C is not mapped";
    EXPECT_EQ(names_on_the_host(), (std::set<std::string>{"MORE.BSV"}));
    // The delete of MORE.BSV gave 137 bytes back and its replacement took 10, which leaves 127.
    // The 300 of pic.bsv make it 427, and 424 fit. Without them they would not.
    EXPECT_TRUE(files.put_from_host(1, fcb_name("BIG.BSV"), record(3, 424))) << "the space 300 bytes gave back";
}
