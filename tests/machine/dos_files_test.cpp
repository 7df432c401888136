// File control blocks on a host folder, the directory search and the parse of
// file names, called as a program calls them: a block in memory, its address
// in DS:DX, then INT 21h. Each test has a fresh folder of its own as drive A.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "machine/pc.h"
#include "support/test_host.h"

namespace {

namespace fs = std::filesystem;
using machine::FarAddr;
using machine::Registers;
using Bytes = std::vector<std::uint8_t>;

constexpr FarAddr FCB{0x2000, 0x0000};
constexpr FarAddr DTA{0x2000, 0x0100};

constexpr std::uint8_t OPEN = 0x0F, CLOSE = 0x10, SEARCH_FIRST = 0x11, SEARCH_NEXT = 0x12, READ = 0x14,
                       WRITE = 0x15, CREATE = 0x16;

// A folder of this test's own, with the drive's folder inside it.
fs::path fresh_root() {
    static std::atomic<int> counter{0};
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace_if(test.begin(), test.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    fs::path root = fs::temp_directory_path() /
                    ("dos-files-" + std::to_string(::getpid()) + "-" + test + "-" + std::to_string(counter++));
    fs::remove_all(root);
    fs::create_directories(root / "a");
    return root;
}

class DosFiles : public ::testing::Test {
protected:
    DosFiles() : root(fresh_root()), folder(root / "a"), pc(host, config(folder)) {
        cpu().ds = DTA.segment;
        cpu().dx = DTA.offset;
        dos(0x1A);
    }
    ~DosFiles() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    static machine::DosConfig config(const fs::path& folder) {
        machine::DosConfig c;
        c.drives[0] = folder;
        c.drives[1] = folder / "b";
        return c;
    }

    Registers& cpu() { return pc.machine().cpu(); }
    machine::Memory& memory() { return pc.machine().memory(); }

    Registers& dos(std::uint8_t function) {
        cpu().set_ah(function);
        pc.machine().interrupt(0x21);
        return cpu();
    }
    std::uint8_t fcb_call(std::uint8_t function, FarAddr block = FCB) {
        cpu().ds = block.segment;
        cpu().dx = block.offset;
        return dos(function).al();
    }

    // A fresh block: drive, and 11 characters of name and extension.
    void set_fcb(std::uint8_t drive, const std::string& name11) {
        memory().fill(FCB.linear(), 37, 0);
        memory().write8(FCB.linear(), drive);
        for (std::size_t i = 0; i < 11; ++i)
            memory().write8(FCB.linear() + 1 + static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(i < name11.size() ? name11[i] : ' '));
    }
    std::uint8_t fcb_byte(std::uint16_t field) { return memory().read8(FCB.linear() + field); }
    std::uint16_t fcb_word(std::uint16_t field) { return memory().read16(FCB.linear() + field); }
    std::uint32_t fcb_dword(std::uint16_t field) {
        return fcb_word(field) | (std::uint32_t{fcb_word(static_cast<std::uint16_t>(field + 2))} << 16);
    }
    void set_position(std::uint16_t block, std::uint8_t record) {
        memory().write16(FCB.linear() + 0x0C, block);
        memory().write8(FCB.linear() + 0x20, record);
    }

    void fill_dta(std::uint8_t value) { memory().fill(DTA.linear(), 128, value); }
    Bytes dta(std::size_t count = 128) {
        auto bytes = memory().span(DTA.linear(), count);
        return {bytes.begin(), bytes.end()};
    }
    std::string found_name() {
        Bytes found = dta(12);
        return {found.begin() + 1, found.end()};
    }
    void set_dta(const Bytes& bytes) { std::copy(bytes.begin(), bytes.end(), memory().span(DTA.linear(), bytes.size()).begin()); }

    void write_host(const std::string& name, const Bytes& bytes) {
        std::ofstream out(folder / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    Bytes read_host(const std::string& name) {
        std::ifstream in(folder / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::set<std::string> host_names() {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
        return names;
    }

    static Bytes record(std::uint8_t seed, std::size_t size = 128) {
        Bytes r(size);
        for (std::size_t i = 0; i < size; ++i) r[i] = static_cast<std::uint8_t>(seed * 31 + i);
        return r;
    }

    testing_support::TestHost host;
    fs::path root;
    fs::path folder;  // drive A
    machine::VirtualPc pc;
};

TEST_F(DosFiles, RecordsWrittenAreReadBack) {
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
    fill_dta(0xEE);
    EXPECT_EQ(fcb_call(READ), 0x01) << "end of file";
    EXPECT_EQ(dta(), Bytes(128, 0));
    EXPECT_EQ(fcb_byte(0x20), 3) << "the end does not advance";
}

TEST_F(DosFiles, PartialLastRecordIsPaddedWithZeros) {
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
    when.tm_isdst = -1;
    auto stamp = std::chrono::system_clock::from_time_t(std::mktime(&when));
    fs::last_write_time(folder / "DATED.TXT", std::chrono::file_clock::from_sys(stamp));
    set_fcb(0, "DATED   TXT");
    ASSERT_EQ(fcb_call(OPEN), 0x00);
    EXPECT_EQ(fcb_word(0x14), ((1991 - 1980) << 9) | (6 << 5) | 17);
    EXPECT_EQ(fcb_word(0x16), (14 << 11) | (30 << 5) | 21);
}

TEST_F(DosFiles, CreateMakesUpperCaseNames) {
    set_fcb(0, "new     pat");
    EXPECT_EQ(fcb_call(CREATE), 0x00);
    set_fcb(0, "Readme     ");
    EXPECT_EQ(fcb_call(CREATE), 0x00);
    EXPECT_EQ(host_names(), (std::set<std::string>{"NEW.PAT", "README"}));
    EXPECT_EQ(fs::file_size(folder / "NEW.PAT"), 0u);
}

TEST_F(DosFiles, CreateEmptiesAnExistingFileWhateverItsCase) {
    write_host("old.pat", record(3, 500));
    set_fcb(0, "OLD     PAT");
    ASSERT_EQ(fcb_call(CREATE), 0x00);
    EXPECT_EQ(fcb_dword(0x10), 0u);
    EXPECT_EQ(host_names(), (std::set<std::string>{"old.pat"}));
    EXPECT_TRUE(read_host("old.pat").empty());
}

TEST_F(DosFiles, NamesThatCouldLeaveTheFolderAreRefused) {
    fs::create_directory(folder / "SUB.DIR");
    fs::path outside = root / "ETC.PAS";
    { std::ofstream(outside) << "keep"; }
    fs::create_symlink(outside, folder / "LINK.TXT");

    const std::vector<std::string> names = {
        "../ETC  PAS", "..         ", ".          ", "A/B     TXT", "A\\B     TXT", "C:X     TXT", "A B     TXT",
        "NAME    E T", "           ", "   NAME TXT", "NA*E    TXT", "NA?E    TXT", "NAME    T?T", "A\"B     TXT",
        "A|B     TXT", "A<B     TXT", std::string("A\x01" "B     TXT"), std::string("A\x7F" "B     TXT"),
        std::string("\xC4" "B      TXT"), "SUB     DIR", "LINK    TXT"};
    for (const std::string& name : names) {
        set_fcb(0, name);
        EXPECT_EQ(fcb_call(CREATE), 0xFF) << "create " << name;
        set_fcb(0, name);
        EXPECT_EQ(fcb_call(OPEN), 0xFF) << "open " << name;
    }
    EXPECT_EQ(host_names(), (std::set<std::string>{"SUB.DIR", "LINK.TXT"}));
    EXPECT_TRUE(fs::is_empty(folder / "SUB.DIR"));
    std::ifstream kept(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
    EXPECT_EQ(fs::file_size(outside), 4u);
}

TEST_F(DosFiles, DrivesThatAreNotMappedAreRefused) {
    write_host("FILE.TXT", record(1, 10));
    for (std::uint8_t drive : {3, 26, 27, 200}) {
        set_fcb(drive, "FILE    TXT");
        EXPECT_EQ(fcb_call(OPEN), 0xFF) << int{drive};
        set_fcb(drive, "FILE    TXT");
        EXPECT_EQ(fcb_call(CREATE), 0xFF) << int{drive};
        set_fcb(drive, "????????TXT");
        EXPECT_EQ(fcb_call(SEARCH_FIRST), 0xFF) << int{drive};
    }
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
    cpu().ds = 0x3000;
    cpu().dx = 0xFFC0;
    dos(0x1A);
    EXPECT_EQ(fcb_call(WRITE), 0x02);
    EXPECT_EQ(fs::file_size(folder / "WRAP.DAT"), 0u);
    EXPECT_EQ(fcb_byte(0x20), 0) << "nothing written, nothing advanced";
}

TEST_F(DosFiles, WriteThatTheHostRefusesIsADiskFull) {
    set_fcb(0, "GONE    DAT");
    ASSERT_EQ(fcb_call(CREATE), 0x00);
    fs::remove(folder / "GONE.DAT");
    EXPECT_EQ(fcb_call(WRITE), 0x01);
    EXPECT_FALSE(fs::exists(folder / "GONE.DAT"));
}

TEST_F(DosFiles, SearchFindsMatchingNamesInOrder) {
    for (const char* name : {"b.bsv", "A.BSV", "c.pat", "toolongname.bsv", "x.bsvx", "sp ace.bsv", "noext", ".bsv",
                             "two.dots.bsv", "end."})
        write_host(name, record(1, 5));
    fs::create_directory(folder / "D.BSV");
    write_host("A.BSV", record(1, 300));

    set_fcb(1, "????????BSV");
    ASSERT_EQ(fcb_call(SEARCH_FIRST), 0x00);
    Bytes found = dta(33);
    EXPECT_EQ(found[0], 1) << "drive A";
    EXPECT_EQ(std::string(found.begin() + 1, found.begin() + 12), "A       BSV");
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
    EXPECT_EQ(fcb_call(SEARCH_NEXT), 0xFF);
}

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
    set_fcb(2, "OLDNAME OLD");
    cpu().ds = text.segment;
    cpu().si = text.offset;
    cpu().es = FCB.segment;
    cpu().di = FCB.offset;
    cpu().set_al(c.options);
    Registers& r = dos(0x29);
    EXPECT_EQ(r.al(), c.result);
    EXPECT_EQ(r.si, text.offset + c.consumed);
    EXPECT_EQ(r.ds, text.segment);
    EXPECT_EQ(fcb_byte(0), c.drive);
    Bytes name(memory().span(FCB.linear() + 1, 11).begin(), memory().span(FCB.linear() + 1, 11).end());
    EXPECT_EQ(std::string(name.begin(), name.end()), c.name11);
}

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
