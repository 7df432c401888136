// The one record file: byte and nibble streams over DOS's 128-byte records,
// the question before a file is written over, and the five file errors as the
// menu's prompt area shows them. Files live in the test's own drive A.

#include "files/record_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "menu/main_menu.h"
#include "support/disk_fixture.h"

namespace {

using chroma::Continuation;
using testing_support::Bytes;
using namespace testing_support;

// Runs the create, write, open, read and close calls and checks the host file, the bytes in
// emulated memory and the program's state. Those calls take no file name, so each test puts name
// and extension into the state first. Bulk data passes through STAGING in both directions. A call
// that gives up leaves by a jump, which jump_of hands back as a value; nullopt means it ran to its
// end. Keys and screen probes are scheduled before the call that waits for them, because that call
// does not return until its key has come.
constexpr chroma::FileExtension TEST_EXTENSION{'T', 'S', 'T'};
constexpr platform::FarPtr STAGING{0x6000, 0x0000};
constexpr std::uint8_t DOS_WRITE = 0x15, DOS_CLOSE = 0x10;

class RecordFileTest : public DiskTest {
protected:
    // The name and this test's extension, as an operation sets them.
    void name_test_file(const std::string& name) {
        name_file(name);
        chroma::set_file_extension(ctx(), TEST_EXTENSION);
    }
    // Every call writes from offset 0 of the same segment, so a second one overwrites the first.
    // Offsets are 16 bits wide, which limits the data to 64 KB.
    platform::FarPtr stage(const Bytes& bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            platform::memory::write8(pc(), {STAGING.segment, static_cast<std::uint16_t>(i)}, bytes[i]);
        return STAGING;
    }
    Bytes staged(std::size_t count) {
        auto bytes = machine().memory().span(STAGING, count);
        return {bytes.begin(), bytes.end()};
    }
    // A buffer full of what earlier files left in it.
    void dirty_record_buffer() { state().record_buffer.fill(0xAA); }
};

// Steps of 3 wrap at 256: from 0xC0, byte 21 is 0xFF and byte 22 is 0x02. Bytes 128 apart differ
// by 128, so a record written twice or swapped with its neighbour shows up in a comparison.
Bytes counting_bytes(std::size_t count, std::uint8_t first) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(first + 3 * i);
    return bytes;
}

// Gives 5, 12, 3, 10, 1 and so on. As 7 and 16 share no factor, any 16 in a row hold every nibble
// value once.
std::vector<std::uint8_t> nibble_values(std::size_t count) {
    std::vector<std::uint8_t> values(count);
    for (std::size_t i = 0; i < count; ++i) values[i] = static_cast<std::uint8_t>((7 * i + 5) % 16);
    return values;
}

// Two values to a byte, the first in the high half; an odd last value has a low half 0.
Bytes packed(const std::vector<std::uint8_t>& values) {
    Bytes bytes;
    // The values 5, 12, 3 become 0x5C, 0x30: the last has no partner, so the test on i + 1
    // supplies the 0 and keeps the index inside the vector.
    for (std::size_t i = 0; i < values.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(values[i] << 4 | (i + 1 < values.size() ? values[i + 1] : 0)));
    return bytes;
}

// --- writing ---

struct WrittenFile {
    const char* what;
    std::size_t header_bytes;
    std::size_t nibbles;
    // The whole length on disk, (n / 128 + 1) * 128 for n bytes put in, since the close writes a
    // record even when the buffer has just been emptied: 17 gives 128, 128 gives 256, 300 gives
    // 384.
    std::size_t file_bytes;
};

constexpr WrittenFile WRITTEN_FILES[] = {
    {"4 header bytes and 26 nibbles: 17 bytes, one record", 4, 26, 128},
    {"4 header bytes and 124 bytes of nibbles fill a record; the close writes a second", 4, 248, 256},
    {"an odd number of nibbles ends with a low half 0", 4, 9, 128},
    {"nothing put in: the close still writes its record", 0, 0, 128},
    {"bytes alone over three records", 300, 0, 384},
};

TEST_F(RecordFileTest, AWrittenFileIsWholeRecordsWithZerosAfterTheLastByte) {
    for (const WrittenFile& c : WRITTEN_FILES) {
        SCOPED_TRACE(c.what);
        // Size and nibble count together differ in every row and fit DOS's eight characters
        // (W256N248), so no row meets an earlier row's file and gets the overwrite question.
        const std::string name = "W" + std::to_string(c.file_bytes) + "N" + std::to_string(c.nibbles);
        const Bytes header = counting_bytes(c.header_bytes, 0xC0);
        const std::vector<std::uint8_t> values = nibble_values(c.nibbles);
        // With 0xAA in the buffer, zeros after the last byte can only come from the code under
        // test, not from a buffer that happened to be clear.
        dirty_record_buffer();
        name_test_file(name);

        // An assertion that stops the test, because after a jump there is no finished file to
        // compare.
        ASSERT_EQ(jump_of([&] {
                      chroma::create_record_file(ctx());
                      if (!header.empty()) chroma::write_bytes(ctx(), stage(header), static_cast<std::uint16_t>(header.size()));
                      for (std::uint8_t v : values) chroma::write_nibble(ctx(), v);
                      chroma::close_written_file(ctx());
                  }),
                  std::nullopt);

        Bytes expected = header;
        const Bytes data = packed(values);
        expected.insert(expected.end(), data.begin(), data.end());
        // The padding is the expected tail: 17 bytes of data are followed by 111 zeros.
        expected.resize(c.file_bytes, 0x00);
        EXPECT_EQ(read_host(name + ".TST"), expected);
        EXPECT_EQ(state().nibble_phase, 0xFF);
    }
}

// --- reading ---

TEST_F(RecordFileTest, TheFirstTwoNibblesAfterAnOpenAreNotTheFilesAndTheThirdIsItsFirstHighHalf) {
    write_host("NIBBLES.TST", {0x12, 0x34, 0x56});
    name_test_file("NIBBLES");
    state().nibble_byte = 0xAB;  // whatever the last file left

    chroma::open_record_file(ctx());
    chroma::read_nibble(ctx());
    // Both results are dropped unchecked, as they depend on the leftover state. A reader of nibble
    // data has to make these two calls before the first real value.
    chroma::read_nibble(ctx());
    std::vector<std::uint8_t> data;
    for (int i = 0; i < 6; ++i) data.push_back(chroma::read_nibble(ctx()));

    EXPECT_EQ(data, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
}

struct Reading {
    const char* what;
    // skipped + count stays within the 300 bytes of the test file, so no row reads past its end.
    std::uint16_t skipped;
    std::uint16_t count;
};

constexpr Reading READINGS[] = {
    {"within the first record", 7, 100},
    {"ending exactly where the first record ends", 7, 121},
    {"across the second record into the third", 5, 200},
    {"from the very start over whole records", 0, 256},
};

TEST_F(RecordFileTest, ReadBytesTakesTheFileInOrderAndFetchesTheNextRecordOnceOneIsUsedUp) {
    const Bytes file = counting_bytes(300, 1);
    write_host("BYTES.TST", file);
    for (const Reading& c : READINGS) {
        SCOPED_TRACE(c.what);
        name_test_file("BYTES");

        chroma::open_record_file(ctx());
        chroma::skip_bytes(ctx(), c.skipped);
        chroma::read_bytes(ctx(), STAGING, c.count);

        EXPECT_EQ(staged(c.count), Bytes(file.begin() + c.skipped, file.begin() + c.skipped + c.count));
        const std::size_t taken = std::size_t{c.skipped} + c.count;
        // An index of 0 means the next record is already in the buffer. With 7 skipped and 121
        // read, taken is 128, the index is back at 0 and the buffer holds the file from byte 128
        // on.
        EXPECT_EQ(state().record_index, taken % 128);
        // Starts at the record that holds the next unread byte and runs to the end of the file;
        // the resize then cuts it to one record or fills it up. After 256 bytes only 44 are left,
        // followed by 84 zeros.
        Bytes in_hand(file.begin() + static_cast<std::ptrdiff_t>(taken / 128 * 128), file.end());
        in_hand.resize(128, 0x00);  // DOS pads a short last record with zeros
        EXPECT_EQ(Bytes(state().record_buffer.begin(), state().record_buffer.end()), in_hand);
    }
}

// --- the question before a file is written over ---

TEST_F(RecordFileTest, CreatingOverAFileThatExistsAsksAndNoLeavesItUntouchedAndRedrawsTheMenu) {
    const Bytes old = counting_bytes(200, 9);
    write_host("OLD.TST", old);
    name_test_file("OLD");
    // Has to be scheduled before the create, which waits for the answer inside the call.
    type_later({key(scan::N)});

    EXPECT_EQ(jump_of([&] { chroma::create_record_file(ctx()); }), Continuation::redraw_menu);

    // The jump only asks for a redraw and nothing here carries it out, so the question is still on
    // the page to be read.
    EXPECT_EQ(text_at({18, 5}, 23), "File Already Exists! - ");
    EXPECT_EQ(text_at({18, 28}, 22), " Are You Sure (Y/N) ? ");
    EXPECT_EQ(attribute_at({18, 28}), 0x2F);
    EXPECT_EQ(read_host("OLD.TST"), old);
    // The folder listing also shows that answering No leaves no additional file behind.
    EXPECT_EQ(host_names(), (std::set<std::string>{"OLD.TST"}));
}

TEST_F(RecordFileTest, CreatingANewFileAsksNothing) {
    name_test_file("NEW");

    EXPECT_EQ(jump_of([&] { chroma::create_record_file(ctx()); }), std::nullopt);

    // 23 blanks cover exactly the columns where the question's first part would stand.
    EXPECT_EQ(text_at({18, 5}, 23), std::string(23, ' '));
    EXPECT_EQ(state().record_index, 0);
    EXPECT_EQ(state().nibble_phase, 0xFF);
}

// --- the file errors ---

struct ShownError {
    std::uint8_t code;
    const char* message;
};

constexpr ShownError SHOWN_ERRORS[] = {
    {1, " The Disk Directory is Full."},
    {2, " File is NOT on the disk."},
    {3, " The Disk Directory is messed up."},
    {4, " Your Disk is completely FULL."},
    {5, " Internal : Disk Write Error #2!"},
};

class FileErrorTest : public RecordFileTest {
protected:
    // Runs `operation`, which is to end in the error message; reads what the
    // prompt area shows and the code while the message waits for its key.
    void run_to_message(const std::function<void()>& operation) {
        // The probe at 500 ms falls between the message appearing and the key at 1000 ms that ends
        // it. Keep that order when changing either time, or the probe sees the page too early or
        // too late.
        at_ms(500, [this](machine::Machine&) {
            trouble = text_at({18, 5}, 10);
            trouble_attribute = attribute_at({18, 5});
            message_attribute = attribute_at({18, 15});
            press_a_key = text_at({19, 8}, 26);
            code_while_waiting = state().file_error_code;
        });
        type_later({key(scan::SPACE)}, 1000);
        // Stays false for a normal return as well as for a jump to anywhere else.
        redrawn = jump_of(operation) == Continuation::redraw_menu;
    }
    // The message right after "Trouble - ", in its attribute.
    void expect_message(std::string_view expected) {
        // The text is read now, after the operation has ended, while the attribute was taken
        // during the wait. "Trouble - " fills columns 5 to 14, so the message starts at 15.
        EXPECT_EQ(text_at({18, 15}, expected.size()), expected);
        EXPECT_EQ(message_attribute, 0x0E);
    }

    std::string trouble, press_a_key;
    // 0xEE is no expected value, so a probe that never ran fails the check for a cleared code
    // instead of passing as 0.
    std::uint8_t trouble_attribute = 0, message_attribute = 0, code_while_waiting = 0xEE;
    bool redrawn = false;
};

TEST_F(FileErrorTest, EachCodeShowsTroubleAndItsMessageThenAKeyRedrawsTheMenuWithTheCodeCleared) {
    for (const ShownError& c : SHOWN_ERRORS) {
        SCOPED_TRACE(c.message);
        // Fills the page with x so that blanks found later prove the prompt area was cleared.
        fill_page('x', 0x70);

        run_to_message([&] { chroma::report_file_error(ctx(), c.code); });

        EXPECT_EQ(trouble, "Trouble - ");
        EXPECT_EQ(trouble_attribute, 0xCF);
        expect_message(c.message);
        EXPECT_EQ(press_a_key, "Press A Key to Continue : ");
        EXPECT_EQ(text_at({20, 0}, 80), std::string(80, ' ')) << "the prompt area is cleared first";
        // The code is already 0 while the message is still up, so clearing it does not depend on
        // the key.
        EXPECT_EQ(code_while_waiting, 0);
        EXPECT_TRUE(redrawn);
    }
}

TEST_F(FileErrorTest, OpeningAFileThatIsNotThereIsTroubleAndNothingIsRead) {
    name_test_file("MISSING");

    run_to_message([&] { chroma::open_record_file(ctx()); });

    EXPECT_EQ(trouble, "Trouble - ");
    expect_message(" File is NOT on the disk.");
    EXPECT_TRUE(redrawn);
}

TEST_F(FileErrorTest, ACreateDosRefusesIsAFullDirectory) {
    std::filesystem::create_directory(folder / "TAKEN.TST");  // not a file DOS could empty
    name_test_file("TAKEN");

    run_to_message([&] { chroma::create_record_file(ctx()); });

    expect_message(" The Disk Directory is Full.");
    EXPECT_TRUE(redrawn);
}

struct RefusedWrite {
    const char* what;
    std::uint16_t bytes;
    std::uint8_t function;
    // Which call of that DOS function is refused, counted from 1. Writing 300 bytes fills two
    // records, so write 2 fails inside write_bytes; 5 bytes fill none, so write 1 belongs to the
    // close.
    int nth;
    std::uint8_t result;
    const char* message;
};

constexpr RefusedWrite REFUSED_WRITES[] = {
    {"a full disk in the middle of the file", 300, DOS_WRITE, 2, 1, " Your Disk is completely FULL."},
    {"a full disk at the record the close writes", 5, DOS_WRITE, 1, 1, " Your Disk is completely FULL."},
    {"a transfer area DOS cannot use", 300, DOS_WRITE, 1, 2, " Internal : Disk Write Error #2!"},
    {"a close DOS refuses", 5, DOS_CLOSE, 1, 0xFF, " The Disk Directory is messed up."},
};

TEST_F(FileErrorTest, AWriteOrCloseDosRefusesEndsTheFileWithItsMessage) {
    int file = 0;
    for (const RefusedWrite& c : REFUSED_WRITES) {
        SCOPED_TRACE(c.what);
        // A new name for each row, since a file left by a refused row would bring up the overwrite
        // question in the next.
        name_test_file("REFUSED" + std::to_string(file++));
        refuse_dos_service(c.function, c.nth, c.result);
        const Bytes bytes = counting_bytes(c.bytes, 0);

        // The jump leaves from whichever call meets the refusal and skips the rest: when a write
        // fails inside write_bytes, the close below is not reached.
        run_to_message([&] {
            chroma::create_record_file(ctx());
            chroma::write_bytes(ctx(), stage(bytes), c.bytes);
            chroma::close_written_file(ctx());
        });

        expect_message(c.message);
        EXPECT_EQ(state().file_error_code, 0);
        EXPECT_TRUE(redrawn);
        // Lifts the refusal so that it cannot carry over into the next row.
        stop_refusing();
    }
}

TEST_F(FileErrorTest, FromTheEditScreenTheErrorWaitsForTheMenu) {
    state().edit_screen_active = chroma::FLAG_ON;
    fill_page('x', 0x70);

    // No key is scheduled, because on the edit screen the report jumps at once without waiting for
    // one. The code stays set for the menu to show.
    EXPECT_EQ(jump_of([&] { chroma::report_file_error(ctx(), chroma::ERR_FILE_NOT_FOUND); }), Continuation::enter_menu);

    EXPECT_EQ(state().file_error_code, chroma::ERR_FILE_NOT_FOUND);
    EXPECT_EQ(text_at({18, 5}, 10), "xxxxxxxxxx") << "nothing is shown on the edit screen";
}

TEST_F(FileErrorTest, TheMenusPromptShowsAnErrorThatWaitedForIt) {
    // Sets the code directly, as a report from the edit screen leaves it, so the prompt is tested
    // without going through that screen.
    state().file_error_code = chroma::ERR_DISK_FULL;

    run_to_message([&] { chroma::run_refresh_menu_prompt(ctx()); });

    EXPECT_EQ(trouble, "Trouble - ");
    expect_message(" Your Disk is completely FULL.");
    EXPECT_EQ(code_while_waiting, 0);
    EXPECT_TRUE(redrawn);
}

}  // namespace
