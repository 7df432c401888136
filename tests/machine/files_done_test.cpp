// What the virtual PC tells its host of the files it is done with: DOS's
// close of a file it wrote whole, the read that reaches a file's last byte
// from its start, a rename, and the printer's page. A failed write, a read
// that skips a record and a close of a file only read tell nothing.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "machine/pc.h"
#include "support/test_host.h"

namespace {

namespace fs = std::filesystem;
using machine::FarAddr;
using machine::FileDone;

// The DOS tests lay a file control block in the virtual PC's memory, run functions on it through
// interrupt 0x21 and compare what reached the host with a list of short reports. The block names
// the file, DS:DX tells DOS where the block lies, and the machine answers through file_done, which
// ReportingHost stores. Reports are then cut down to bare file names, so that they do not depend
// on the temporary folder serving as the drive. The transfer address must be set before a record
// moves; the fixture's constructor does that once.
constexpr FarAddr FCB{0x2000, 0x0000};
// Blocks are cleared over 37 bytes, so this one covers 0x40 to 0x64, clear of FCB at 0x00 to 0x24
// and of the transfer area at 0x100.
constexpr FarAddr RENAME_BLOCK{0x2000, 0x0040};
constexpr FarAddr DTA{0x2000, 0x0100};
constexpr std::uint8_t OPEN = 0x0F, CLOSE = 0x10, READ = 0x14, WRITE = 0x15, CREATE = 0x16, RENAME = 0x17,
                       SET_TRANSFER_ADDRESS = 0x1A;

class ReportingHost : public testing_support::TestHost {
public:
    void file_done(machine::Machine&, const FileDone& done) override { reports.push_back(done); }
    std::vector<FileDone> reports;
};

struct Report {
    FileDone::Kind kind;
    std::string file, new_name;
    bool operator==(const Report&) const = default;
};

void PrintTo(const Report& r, std::ostream* out) {
    *out << static_cast<int>(r.kind) << ' ' << r.file << ' ' << r.new_name;
}

class FilesDone : public ::testing::Test {
protected:
    FilesDone() : folder(fresh_folder()), pc(host, config(folder)) {
        at_dta();
        dos(SET_TRANSFER_ADDRESS);
    }
    ~FilesDone() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    static fs::path fresh_folder() {
        static std::atomic<int> counter{0};
        // The process id keeps test programs run side by side apart, the counter the tests within
        // one; a folder left under a reused id is cleared first.
        fs::path folder = fs::temp_directory_path() / ("files-done-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(folder);
        fs::create_directories(folder);
        return folder;
    }
    static machine::DosConfig config(const fs::path& folder) {
        machine::DosConfig c;
        c.drives[0] = folder;
        return c;
    }

    machine::Machine& m() { return pc.machine(); }
    void at_dta() {
        m().cpu().ds = DTA.segment;
        m().cpu().dx = DTA.offset;
    }
    std::uint8_t dos(std::uint8_t function) {
        m().cpu().set_ah(function);
        m().interrupt(0x21);
        return m().cpu().al();
    }
    std::uint8_t call(std::uint8_t function, FarAddr block = FCB) {
        m().cpu().ds = block.segment;
        m().cpu().dx = block.offset;
        return dos(function);
    }
    // Names in a block have no dot: eight characters and three, padded with spaces, so "NEW
    // $$$" stands for NEW.$$$.
    void name_block(FarAddr block, std::uint16_t at, const std::string& name11) {
        for (std::uint32_t i = 0; i < 11; ++i)
            m().memory().write8(block.linear() + at + i, static_cast<std::uint8_t>(i < name11.size() ? name11[i] : ' '));
    }
    // Clearing also puts the current record at 0x20 back to 0, so the next sequential read or
    // write starts at the file's first record.
    void set_fcb(const std::string& name11) {
        m().memory().fill(FCB.linear(), 37, 0);
        name_block(FCB, 1, name11);
    }
    void set_record(std::uint8_t record) { m().memory().write8(FCB.linear() + 0x20, record); }
    void write_host(const std::string& name, std::size_t bytes) {
        std::ofstream(folder / name, std::ios::binary) << std::string(bytes, 'x');
    }
    std::vector<Report> reports() const {
        std::vector<Report> seen;
        for (const FileDone& done : host.reports)
            seen.push_back({done.kind, done.file.filename().string(), done.new_path.filename().string()});
        return seen;
    }

    // The order matters: pc is built from host and folder, and is destroyed before them.
    ReportingHost host;
    fs::path folder;
    machine::VirtualPc pc;
};

TEST_F(FilesDone, AFileWrittenAndClosedIsReportedOnceAtItsClose) {
    set_fcb("PICTURE BSV");
    ASSERT_EQ(call(CREATE), 0);
    ASSERT_EQ(call(WRITE), 0);
    ASSERT_EQ(call(WRITE), 0);
    EXPECT_TRUE(reports().empty()) << "reported before the close";
    ASSERT_EQ(call(CLOSE), 0);
    EXPECT_EQ(reports(), (std::vector<Report>{{FileDone::Kind::written, "PICTURE.BSV", ""}}));
}

TEST_F(FilesDone, AFileOneOfWhoseWritesFailedOrThatWasNeverWrittenIsNotReported) {
    set_fcb("FULL    BSV");
    ASSERT_EQ(call(CREATE), 0);
    ASSERT_EQ(call(WRITE), 0);
    machine::DiskFaults full;
    full.full_at_write = 1;
    pc.dos().set_disk_faults(full);
    EXPECT_NE(call(WRITE), 0);
    // The fault is lifted and the next write succeeds, yet the file stays unreported: one failed
    // write is enough to rule it out at its close.
    pc.dos().set_disk_faults({});
    ASSERT_EQ(call(WRITE), 0);
    ASSERT_EQ(call(CLOSE), 0);

    set_fcb("EMPTY   BSV");
    ASSERT_EQ(call(CREATE), 0);
    ASSERT_EQ(call(CLOSE), 0);
    EXPECT_TRUE(reports().empty());
}

TEST_F(FilesDone, AFileIsReadWholeWhenTheReadsFromItsStartReachItsLastByte) {
    struct Case {
        std::size_t bytes;
        std::vector<std::uint8_t> records_read;
        bool whole;
    };
    // Records are 128 bytes: a file of 200 ends 72 bytes into record 1, and one of 384 takes
    // records 0 to 2, so reading 0 and 2 reaches the last byte but misses bytes 128 to 255.
    const Case cases[] = {
        {256, {0, 1}, true},
        {200, {0, 1}, true},      // the last record only in part
        {256, {0}, false},        // a record short
        {256, {1}, false},        // not from the start
        {384, {0, 2}, false},     // a gap
        {256, {0, 1, 0, 1}, true},  // once
    };
    for (const Case& c : cases) {
        host.reports.clear();
        write_host("READ.BSV", c.bytes);
        set_fcb("READ    BSV");
        ASSERT_EQ(call(OPEN), 0);
        for (std::uint8_t record : c.records_read) {
            set_record(record);
            // The result is not asserted, because DOS returns a nonzero code for a short last
            // record even though it delivers the data.
            call(READ);
        }
        call(CLOSE);
        std::vector<Report> expected;
        if (c.whole) expected.push_back({FileDone::Kind::read_whole, "READ.BSV", ""});
        EXPECT_EQ(reports(), expected) << c.bytes << " bytes, " << c.records_read.size() << " reads";
    }
}

TEST_F(FilesDone, ARenameIsReportedWithTheFilesNewPath) {
    write_host("NEW.$$$", 128);
    m().memory().fill(RENAME_BLOCK.linear(), 37, 0);
    name_block(RENAME_BLOCK, 0x01, "NEW     $$$");
    // The new name lies at 0x11, 16 bytes after the old one.
    name_block(RENAME_BLOCK, 0x11, "PICTURE BSV");
    ASSERT_EQ(call(RENAME, RENAME_BLOCK), 0);
    EXPECT_EQ(reports(), (std::vector<Report>{{FileDone::Kind::renamed, "NEW.$$$", "PICTURE.BSV"}}));
}

TEST_F(FilesDone, APrintedPageIsReportedAndAFailedOneIsNot) {
    std::array<std::uint8_t, machine::FRAME_BUFFER_BYTES> picture{};
    m().print_page(picture, 0x0A, 0x30);
    EXPECT_EQ(reports(), (std::vector<Report>{{FileDone::Kind::printed, "PRINT001.PNG", ""}}));
    // The page cannot be stored there, so the count below stays at the first page's one report.
    m().printer().set_output_folder(folder / "no-such-folder");
    EXPECT_EQ(m().print_page(picture, 0x0A, 0x30).status, machine::PrintStatus::disk_error);
    EXPECT_EQ(reports().size(), 1u);
}

}  // namespace
