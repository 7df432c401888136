// Faults on disk, met through the program's own dialogs: the real program runs
// headless on the virtual clock with drive A a folder of the test's, the keys
// come from a script, and the virtual DOS is told which fault its drive meets.
// Each fault must give the program's own message, and every file that was on
// the disk before must still hold its bytes afterwards, with nothing of the
// failed save left beside it.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "control/program_memory.h"
#include "machine/machine.h"
#include "state/editor_state.h"
#include "state/fill_pattern.h"
#include "state/font.h"
#include "support/scripted_program.h"
#include "support/test_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::files_in;
using testing_support::FolderFiles;
using testing_support::from_the_menu;
using testing_support::io_with_new_name;
using testing_support::ScriptedProgram;
using Bytes = std::vector<std::uint8_t>;

const std::string DISK_FULL = "     Trouble -  Your Disk is completely FULL.";
const std::string NOT_CREATED = "     Trouble -  The Disk Directory is Full.";
const std::string NOT_ON_THE_DISK = "     Trouble -  File is NOT on the disk.";
const std::string KEY_PROMPT = "        Press A Key to Continue :";
constexpr int MODE_ROW = 15;

Bytes counting_bytes(std::size_t size, std::uint8_t seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

// Drive A: a folder with a file of each type the program writes and one of another kind.
class DiskFaults : public ::testing::Test {
protected:
    DiskFaults() : folder(scratch.path() / "a") {}

    // The disk as it is before each save: the files of `names`, and a file of
    // each kind under another name, each with bytes of its own.
    void lay_out(const std::vector<std::string>& names) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::vector<std::string> all = names;
        all.insert(all.end(), {"KEEP.BSV", "KEEP.PAT", "KEEP.BLK", "KEEP.FNT", "NOTES.TXT"});
        std::uint8_t seed = 1;
        for (const std::string& name : all) {
            write(name, counting_bytes(200 + seed, seed));
            ++seed;
        }
    }
    void write(const std::string& name, const Bytes& bytes) {
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    Bytes read(const std::string& name) {
        std::ifstream in(folder / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    testing_support::TestFolder scratch;
    fs::path folder;
};

struct Save {
    const char* name;  // for the test's name
    const char* file;
    std::string keys;    // from the start to the file's creation
    std::string choose;  // then, on the edit screen, the block's choice
    int records;         // what the save writes, the record of the close included
    std::string all_keys() const { return keys + choose; }
};

// The question over an existing file is answered Yes; a new name asks none.
std::string answer(bool replacing) { return replacing ? "type y\nwait 300ms\n" : ""; }

// Block Save of the block from the cross-hair's start, 40 points across and 20
// down at five points a tap: 41 x 21 codes, 435 bytes with the spans, four records.
std::string choose_a_block() {
    std::string keys = "wait 100ms\ndown Space\nwait 100ms\nup Space\nwait 100ms\n";
    for (int i = 0; i < 8; ++i) keys += "key Right\nwait 60ms\n";
    for (int i = 0; i < 4; ++i) keys += "key Down\nwait 60ms\n";
    keys += "down Space\nwait 100ms\nup Space\nwait 100ms\ndown Space\nwait 100ms\nup Space\nwait 300ms\n";
    return keys;
}

std::vector<Save> saves(bool replacing) {
    return {
        {"SavePicture", "PIC.BSV", from_the_menu(io_with_new_name("type s", "pic", answer(replacing))), "", 127},
        {"PatternSave", "PIC.PAT", from_the_menu(io_with_new_name("type p\ntype s\nkey F8", "pic", answer(replacing))), "",
         1},
        // A dot first, so that the block holds more than colour 0.
        {"BlockSave", "PIC.BLK",
         "wait 4s\ntype +\nwait 100ms\ndown Space\nwait 100ms\nup Space\nwait 100ms\ntype +\nwait 300ms\n" +
             io_with_new_name("type b\ntype s", "pic", answer(replacing)),
         choose_a_block(), 4},
    };
}

// Over a file, under a new name, and over a file beside which another
// program has left a file of the name the save would write the new one under.
struct Disk {
    const char* name;
    bool replacing;
    bool foreign_temporary;
};
constexpr Disk DISKS[] = {{"OverAFile", true, false}, {"UnderANewName", false, false}, {"OverAFileBesideAFileOfItsTemporaryName", true, true}};

// One save onto one disk; the full disk meets it at one of its records, told by
// DOS to fail that write, or given room for one byte less than that many records.
struct SaveOnDisk {
    Disk disk;
    Save save;
    int full_at_record = 0;
    bool full_by_bytes = false;
};

void PrintTo(const SaveOnDisk& c, std::ostream* out) {
    *out << c.save.name << c.disk.name;
    if (c.full_at_record != 0) *out << "FullAtRecord" << c.full_at_record << (c.full_by_bytes ? "ByItsBytes" : "ByDos");
}
// A case's name, for the test's.
template <class Case>
std::string name_of(const testing::TestParamInfo<Case>& test) {
    return testing::PrintToString(test.param);
}

std::vector<SaveOnDisk> every_save_on_every_disk() {
    std::vector<SaveOnDisk> cases;
    for (const Disk& disk : DISKS)
        for (const Save& save : saves(disk.replacing)) cases.push_back({disk, save});
    return cases;
}

// Every record of a save is written the same way: the first, one in the
// middle and the last (the close's) stand for them all.
std::vector<SaveOnDisk> a_full_disk_at_a_record_of_every_save() {
    std::vector<SaveOnDisk> cases;
    for (const SaveOnDisk& c : every_save_on_every_disk())
        for (const int k : std::set<int>{1, (c.save.records + 1) / 2, c.save.records})
            for (const bool by_bytes : {false, true}) cases.push_back({c.disk, c.save, k, by_bytes});
    return cases;
}

std::vector<std::string> files_of(const Disk& disk, const Save& save) {
    std::vector<std::string> files;
    if (disk.replacing) files.push_back(save.file);
    if (disk.foreign_temporary) files.push_back("PIC.$$$");
    return files;
}

class ASave : public DiskFaults, public testing::WithParamInterface<SaveOnDisk> {};

TEST_P(ASave, WritesTheRecordsTheFaultsBelowCountAndKeepsEveryOtherFile) {
    const SaveOnDisk& c = GetParam();
    lay_out(files_of(c.disk, c.save));
    FolderFiles others = files_in(folder);
    std::erase_if(others, [&](const auto& file) { return file.first == c.save.file; });
    ScriptedProgram program(folder, c.save.all_keys());

    EXPECT_EQ(program.run().status(), 0);

    EXPECT_EQ(program.row(18).find("Trouble"), std::string::npos);
    EXPECT_EQ(read(c.save.file).size(), 128u * c.save.records);
    FolderFiles after = files_in(folder);
    std::erase_if(after, [&](const auto& file) { return file.first == c.save.file; });
    EXPECT_EQ(after, others);
}

INSTANTIATE_TEST_SUITE_P(EverySave, ASave, testing::ValuesIn(every_save_on_every_disk()), name_of<SaveOnDisk>);

class AFullDisk : public ASave {};

TEST_P(AFullDisk, AtARecordOfASaveSaysSoAndLeavesEveryFileAsItWas) {
    const SaveOnDisk& c = GetParam();
    lay_out(files_of(c.disk, c.save));
    const FolderFiles before = files_in(folder);
    machine::DiskFaults faults;
    if (!c.full_by_bytes) faults.full_at_write = static_cast<std::uint32_t>(c.full_at_record);
    const std::vector<std::string> room{"--disk-space", "A=" + std::to_string(128 * c.full_at_record - 1)};
    ScriptedProgram program(folder, c.save.all_keys(), faults, c.full_by_bytes ? room : std::vector<std::string>{});

    EXPECT_EQ(program.run().status(), 0);

    EXPECT_EQ(program.row(18), DISK_FULL);
    EXPECT_EQ(program.row(19), KEY_PROMPT);
    EXPECT_EQ(files_in(folder), before) << "every file as it was, and no PIC.$$$ beside them";
}

INSTANTIATE_TEST_SUITE_P(EverySave, AFullDisk, testing::ValuesIn(a_full_disk_at_a_record_of_every_save()),
                         name_of<SaveOnDisk>);

// A drive DOS may not write on, and a folder the host will not let be written
// (the superuser's are not stopped): over a file and under a new name.
std::vector<SaveOnDisk> every_save_over_a_file_and_under_a_new_name() {
    std::vector<SaveOnDisk> cases;
    for (const SaveOnDisk& c : every_save_on_every_disk())
        if (!c.disk.foreign_temporary) cases.push_back(c);
    return cases;
}

class AnUnwritableDrive : public ASave {
protected:
    void lay_out_the_disk() {
        const SaveOnDisk& c = GetParam();
        lay_out(c.disk.replacing ? std::vector<std::string>{c.save.file} : std::vector<std::string>{});
    }
};

TEST_P(AnUnwritableDrive, ThatDosMayNotWriteOnRefusesTheSaveAndKeepsItsFiles) {
    const SaveOnDisk& c = GetParam();
    lay_out_the_disk();
    const FolderFiles before = files_in(folder);
    machine::DiskFaults faults;
    faults.write_protected[0] = true;
    ScriptedProgram program(folder, c.save.keys, faults);  // the block is never to be chosen

    EXPECT_EQ(program.run().status(), 0);

    EXPECT_EQ(program.row(18), NOT_CREATED);
    EXPECT_EQ(files_in(folder), before);
    EXPECT_NE(program.row(MODE_ROW).find("Current Mode is  Dot"), std::string::npos)
        << "the edit screen does not come for a block";
}

TEST_P(AnUnwritableDrive, ThatTheHostWillNotLetBeWrittenRefusesTheSaveAndKeepsItsFiles) {
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
    const SaveOnDisk& c = GetParam();
    lay_out_the_disk();
    const FolderFiles before = files_in(folder);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    ScriptedProgram program(folder, c.save.keys);

    EXPECT_EQ(program.run().status(), 0);

    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(program.row(18), NOT_CREATED);
    EXPECT_EQ(files_in(folder), before);
}

INSTANTIATE_TEST_SUITE_P(EverySave, AnUnwritableDrive, testing::ValuesIn(every_save_over_a_file_and_under_a_new_name()),
                         name_of<SaveOnDisk>);

// --- files shorter than their format ---

struct ShortFile {
    const char* name;
    const char* file;
    std::size_t whole;  // the bytes its reader takes
    std::string keys;
};

const ShortFile SHORT_FILES[] = {
    {"LoadPicture", "PIC.BSV", 16'199, from_the_menu(io_with_new_name("type l", "pic"))},
    {"FormLoad", "PIC.BSV", 16'199, from_the_menu(io_with_new_name("type /", "pic"))},
    {"FontLoad", "PIC.FNT", 5'763, from_the_menu(io_with_new_name("type f", "pic"))},
    {"PatternLoad", "PIC.PAT", 64, from_the_menu(io_with_new_name("type p\ntype l\nkey F8", "pic"))},
    // Spans 2 and 1: 3 x 2 codes in three bytes after the four of the spans.
    {"BlockLoad", "PIC.BLK", 7, from_the_menu(io_with_new_name("type b\ntype l", "pic"))},
};

bool is_a_block(const ShortFile& c) { return std::string(c.file) == "PIC.BLK"; }

// The file's bytes: a block's spans, then 0xD5 everywhere, which nothing the program starts with holds.
Bytes short_file(const ShortFile& c, std::size_t size) {
    Bytes bytes(size, 0xD5);
    const Bytes spans{0x02, 0x00, 0x01, 0x00};
    if (is_a_block(c)) std::copy_n(spans.begin(), std::min(size, spans.size()), bytes.begin());
    return bytes;
}

bool holds_the_files_bytes(std::span<const std::uint8_t> area) {
    return std::count(area.begin(), area.end(), std::uint8_t{0xD5}) > 2;
}

// A load of a file of `size` bytes.
struct LoadOfSize {
    ShortFile load;
    std::size_t size;
};

void PrintTo(const LoadOfSize& c, std::ostream* out) { *out << c.load.name << "Of" << c.size << "Bytes"; }

// Empty, all but empty (a block's spans only), and one byte short.
std::vector<LoadOfSize> short_files() {
    std::vector<LoadOfSize> cases;
    for (const ShortFile& c : SHORT_FILES)
        for (const std::size_t size : {std::size_t{0}, std::size_t{is_a_block(c) ? 4u : 1u}, c.whole - 1})
            cases.push_back({c, size});
    return cases;
}

std::vector<LoadOfSize> whole_files() {
    std::vector<LoadOfSize> cases;
    for (const ShortFile& c : SHORT_FILES) cases.push_back({c, c.whole});
    return cases;
}

class ALoadOfAFile : public DiskFaults, public testing::WithParamInterface<LoadOfSize> {
protected:
    // The disk with the file to load and a file of each kind.
    void lay_out_the_file() {
        lay_out({});
        write(GetParam().load.file, short_file(GetParam().load, GetParam().size));
    }
};

class AFileShorterThanItsFormat : public ALoadOfAFile {};

TEST_P(AFileShorterThanItsFormat, IsNotOnTheDiskAndChangesNothing) {
    lay_out_the_file();
    const FolderFiles before = files_in(folder);
    ScriptedProgram program(folder, GetParam().load.keys);

    EXPECT_EQ(program.run().status(), 0);

    EXPECT_EQ(program.row(18), NOT_ON_THE_DISK);
    EXPECT_EQ(files_in(folder), before);
    EXPECT_NE(program.row(MODE_ROW).find("Current Mode is  Dot"), std::string::npos);
    auto ctx = program.program();
    ASSERT_TRUE(ctx);
    const chroma::EditorState& s = ctx->state;
    machine::Memory& memory = ctx->pc.machine().memory();
    EXPECT_FALSE(holds_the_files_bytes(memory.span(std::uint32_t{s.undo_copy_segment} << 4, 0x4000))) << "the picture";
    ASSERT_NE(s.form_buffer_segment, 0);
    EXPECT_FALSE(holds_the_files_bytes(memory.span(std::uint32_t{s.form_buffer_segment} << 4, 0x4000))) << "the form";
    EXPECT_EQ(s.fill_patterns, chroma::FILL_PATTERNS_AT_LOAD);
    const chroma::Font& font = chroma::font_of(*ctx);
    EXPECT_EQ(font.cell_width, 8);
    EXPECT_EQ(font.cell_height, 8);
    EXPECT_FALSE(holds_the_files_bytes(font.glyphs)) << "the font";
    EXPECT_EQ(s.background, 0);
    EXPECT_EQ(s.palette, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryLoad, AFileShorterThanItsFormat, testing::ValuesIn(short_files()),
                         name_of<LoadOfSize>);

class AFileOfItsFormatsWholeLength : public ALoadOfAFile {};

TEST_P(AFileOfItsFormatsWholeLength, IsRead) {
    lay_out_the_file();
    ScriptedProgram program(folder, GetParam().load.keys);

    EXPECT_EQ(program.run().status(), 0);

    EXPECT_NE(program.row(18), NOT_ON_THE_DISK);
}

INSTANTIATE_TEST_SUITE_P(EveryLoad, AFileOfItsFormatsWholeLength, testing::ValuesIn(whole_files()),
                         name_of<LoadOfSize>);

// --- a block file that vanishes while Block Load places it ---

// Block Load of PIC.BLK from the menu; its outline is centred, and one point
// confirmed where it stands lays it.
const std::string PLACE_ONE_BLOCK =
    from_the_menu(io_with_new_name("type b\ntype l", "pic")) + "wait 100ms\ndown Space\nwait 100ms\nup Space\nwait 300ms\n";

int code_at(std::span<const std::uint8_t> picture, int x, int y) {
    return (picture[static_cast<std::size_t>((y % 2) * 0x2000 + (y / 2) * 80 + x / 4)] >> (6 - 2 * (x % 4))) & 3;
}

TEST_F(DiskFaults, ABlockFileThatVanishesBetweenPlacementsIsNotOnTheDiskAfterTheFirst) {
    lay_out({});
    // Spans 1 and 1: the codes 1 2 / 3 1 in one record.
    Bytes block{0x01, 0x00, 0x01, 0x00, 0x12, 0x31};
    block.resize(128, 0);
    write("PIC.BLK", block);
    FolderFiles others = files_in(folder);
    std::erase_if(others, [](const auto& file) { return file.first == "PIC.BLK"; });
    machine::DiskFaults faults;
    faults.vanish_after_read = 1;  // the record the Blocks dialog's open reads
    ScriptedProgram program(folder, PLACE_ONE_BLOCK, faults);

    EXPECT_EQ(program.run().status(), 0);

    EXPECT_EQ(program.row(18), NOT_ON_THE_DISK) << "the open before the next placement finds no file";
    EXPECT_NE(program.row(MODE_ROW).find("Current Mode is  Dot"), std::string::npos);
    EXPECT_EQ(files_in(folder), others) << "the other files untouched";
    auto ctx = program.program();
    ASSERT_TRUE(ctx);
    const auto picture = ctx->pc.machine().memory().span(std::uint32_t{ctx->state.undo_copy_segment} << 4, 0x4000);
    EXPECT_EQ(code_at(picture, 160, 100), 1) << "the first placement was laid whole";
    EXPECT_EQ(code_at(picture, 161, 100), 2);
    EXPECT_EQ(code_at(picture, 160, 101), 3);
    EXPECT_EQ(code_at(picture, 161, 101), 1);
}

TEST_F(DiskFaults, ABlockFileThatVanishesDuringAPlacementEndsItWithTheSameMessage) {
    lay_out({});
    // Spans 39 and 19: 800 codes of colour 2, 400 bytes, four records; only the first is read before it goes.
    Bytes block(512, 0);
    block[0] = 39;
    block[2] = 19;
    std::fill_n(block.begin() + 4, 400, 0x22);
    write("PIC.BLK", block);
    machine::DiskFaults faults;
    faults.vanish_after_read = 1;
    ScriptedProgram program(folder, PLACE_ONE_BLOCK, faults);

    EXPECT_EQ(program.run().status(), 0);

    EXPECT_EQ(program.row(18), NOT_ON_THE_DISK);
    EXPECT_FALSE(fs::exists(folder / "PIC.BLK"));
}

}  // namespace
