// The file name entry on the menu's text page, with drives A and B mapped to
// folders of the test's own, keys typed on the virtual clock, and the page
// read cell by cell.

#include "files/file_name_entry.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <unistd.h>

#include "control/continuation.h"
#include "frontend/key_names.h"
#include "platform/dos.h"
#include "platform/memory.h"
#include "support/text_mode_fixture.h"

namespace {

using namespace chroma;
using testing_support::key;
using testing_support::shifted;
using testing_support::Stroke;

namespace scan = testing_support::scan;

// Strokes for a text of printable characters and tabs, Shift where a character needs it.
std::vector<Stroke> strokes_of(const std::string& text) {
    std::vector<Stroke> strokes;
    for (char c : text) {
        // Tab has its own stroke and skips the lookup. A character with no key is recorded as a
        // failure and left out, while the rest of the text is still typed.
        if (c == '\t') {
            strokes.push_back(key(scan::TAB));
            continue;
        }
        const auto typed = frontend::key_for_character(c);
        if (!typed) ADD_FAILURE() << "no key for " << c;
        else strokes.push_back(typed->shifted ? shifted(typed->scan_code) : key(typed->scan_code));
    }
    return strokes;
}

// Process id, test name and drive name together keep the folders of tests running side by side
// apart. Anything left under the same name is removed first, so a listing starts from an empty
// drive.
std::filesystem::path folder_for(const std::string& name) {
    auto folder = std::filesystem::temp_directory_path() /
                  ("chroma-name-entry-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// Drives A and B, each a fresh folder of the test's own.
struct DriveFolders {
    // Index 0 is drive A and index 1 drive B, here and in create_file. The file control block
    // counts from 1 instead: 1 for A, 2 for B.
    std::array<std::filesystem::path, 2> folders{folder_for("a"), folder_for("b")};

    machine::DosConfig dos_config() const {
        machine::DosConfig dos;
        dos.drives[0] = folders[0];
        dos.drives[1] = folders[1];
        return dos;
    }
};

// DriveFolders must stay the first base: bases are built in the order listed, and the folders have
// to exist before dos_config() reads them for TextModeTest's constructor.
class FileNameEntry : private DriveFolders, public testing_support::TextModeTest {
protected:
    // The record buffer is DOS's transfer area, as start-up makes it.
    FileNameEntry() : TextModeTest(dos_config()) {
        platform::dos::set_transfer_address(
            pc(), platform::memory::address_of_field(ctx().state_address, state(), state().record_buffer));
    }

    // The temporary stream closes at the end of the statement, so the file is complete on the host
    // before the entry can list the drive.
    void create_file(int drive, const std::string& name) { std::ofstream(folders[drive] / name) << "x"; }

    // Each stroke 10 ms after the one before, from `ms` on.
    void type_at(std::int64_t ms, const std::vector<Stroke>& strokes) { type_later(strokes, ms); }
    // N for a new name, then `text` and Enter.
    void type_new_name(const std::string& text) {
        // N answers the question at 10 ms and the text starts at 30, which leaves 15 ms free for a
        // look at the empty prompt. With a stroke every 10 ms, Enter comes at 30 + 10 x length: at
        // 120 ms for the nine characters of "b:pic.xyz".
        type_at(10, {key(scan::N)});
        auto strokes = strokes_of(text);
        strokes.push_back(key(scan::ENTER));
        type_at(30, strokes);
    }
    // Tests schedule their looks before calling enter_file_name, and these run while it waits for
    // keys. The callers' lambdas hold references to test locals, so a look must fall due before
    // the test ends.
    void look_at(std::int64_t ms, std::function<void()> look) {
        at_ms(ms, [look](machine::Machine&) { look(); });
    }
    // Byte 0 of the control block is the drive; the eight bytes after it are the name, in capitals
    // and padded with blanks. The extension that follows is not read here.
    std::string block_name() {
        return {reinterpret_cast<const char*>(&state().file_control_block[1]), 8};
    }
    // The whole field is copied, padding included, so expected values must be filled with blanks
    // to 13 characters.
    std::string shown_name() { return {state().current_file_name.begin(), state().current_file_name.end()}; }
};

TEST_F(FileNameEntry, FirstOffersANonameOnDriveAAndYUsesIt) {
    std::string question;
    std::uint8_t name_attribute = 0;
    look_at(5, [&] {
        question = text_at({18, 5}, 63);
        // "Current File Name is : " takes 23 cells from column 5, so column 28 is the first cell
        // of the name itself.
        name_attribute = attribute_at({18, 28});
    });
    type_at(10, {key(scan::Y)});
    enter_file_name(ctx());
    EXPECT_EQ(question, "Current File Name is : A:NONAME          Use this Name (Y/N) ? ");
    EXPECT_EQ(name_attribute, 0x0A);
    EXPECT_EQ(state().file_control_block[0], 1);
    EXPECT_EQ(block_name(), "NONAME  ");
}

TEST_F(FileNameEntry, ATypedNameGivesItsDriveAndNameAndItsExtensionIsNotUsed) {
    std::string prompt;
    look_at(15, [&] { prompt = text_at({18, 5}, 22) + "|" + text_at({19, 3}, 26); });
    type_new_name("b:pic.xyz");
    enter_file_name(ctx());
    EXPECT_EQ(prompt, "Enter New File Name : |-or- RETURN for Directory!");
    EXPECT_EQ(state().file_control_block[0], 2);
    EXPECT_EQ(block_name(), "PIC     ");
    EXPECT_EQ(shown_name(), "b:pic        ");
}

// A DOS name may hold a '$'; the current name shows it, and what follows it.
TEST_F(FileNameEntry, ANameWithADollarSignIsShownWhole) {
    // DOS's print-string call ends at a '$', so a name printed through it would stop after "a".
    // The second entry is there to show the stored name again.
    type_new_name("a$b");
    enter_file_name(ctx());
    EXPECT_EQ(block_name(), "A$B     ");
    std::string question;
    look_at(5, [&] { question = text_at({18, 5}, 63); });
    type_at(10, {key(scan::Y)});
    enter_file_name(ctx());
    EXPECT_EQ(question, "Current File Name is : a$b               Use this Name (Y/N) ? ");
}

TEST_F(FileNameEntry, NamesWithWildcardsOrAMissingDriveAreRefusedAndThePreviousNameStays) {
    std::vector<std::string> errors;
    std::vector<std::string> names_meanwhile;
    // N is typed once for all four lines: a refusal leads back to the name prompt, not to the Y/N
    // question.
    type_at(10, {key(scan::N)});
    const std::pair<const char*, std::int64_t> attempts[] = {{"pi*", 30}, {"pi?", 600}, {"q:pic", 1200}};
    for (const auto& [text, ms] : attempts) {
        auto typed = strokes_of(text);
        typed.push_back(key(scan::ENTER));
        type_at(ms, typed);
        // The longest refused line, "q:pic", has its Enter 50 ms after its start, so a look at 150
        // ms finds the error up and the previous name still in place.
        look_at(ms + 150, [&] {
            errors.push_back(text_at({19, 5}, 56));
            names_meanwhile.push_back(shown_name());
        });
    }
    auto last = strokes_of("ok");
    last.push_back(key(scan::ENTER));
    type_at(1800, last);
    // Taken just before the entry, so that the difference counts its three refusals and no earlier
    // bell.
    const auto bells_before = bells();
    enter_file_name(ctx());
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], " Filename Entry Error -  Wildcards (*?) are NOT allowed!");
    EXPECT_EQ(errors[1], errors[0]);
    // The row is read 56 cells wide to fit the wildcard message; this one is 44 long, and the
    // cells after it are not compared.
    EXPECT_EQ(errors[2].substr(0, 44), " Filename Entry Error -  No such Disk drive!");
    for (const std::string& name : names_meanwhile) EXPECT_EQ(name, "A:NONAME     ");
    EXPECT_EQ(bells() - bells_before, 3u);
    EXPECT_EQ(block_name(), "OK      ");
    EXPECT_EQ(state().file_control_block[0], 1) << "a name without a drive letter keeps the drive";
}

TEST_F(FileNameEntry, ANameWithoutADriveLetterKeepsTheDriveOfTheNameBefore) {
    type_new_name("b:one");
    enter_file_name(ctx());
    type_new_name("two");
    enter_file_name(ctx());
    // The shown name is just what was typed, without a letter; the drive carried over from "b:one"
    // lives in the control block.
    EXPECT_EQ(state().file_control_block[0], 2);
    EXPECT_EQ(block_name(), "TWO     ");
    EXPECT_EQ(shown_name(), "two          ");
}

// Found by the monkey run (tests/monkey/scripts/tab-before-a-file-name.script):
// the name shown kept the Tab DOS had skipped, and named no file.
TEST_F(FileNameEntry, TheNameShownIsWhatDosTookForTheNameWithoutTheBlanksAroundIt) {
    struct Case {
        const char* typed;
        const char* shown;
        const char* block;
    };
    // Blanks and Tabs before the name are skipped, and the first one after it ends the name: "two"
    // is kept of "two\tthree". The cases share one machine, so each entry begins with the name the
    // case before it left.
    const Case cases[] = {
        {"\tpic", "pic          ", "PIC     "},
        {"  b:one", "b:one        ", "ONE     "},
        {"pic x", "pic          ", "PIC     "},
        {"two\tthree", "two          ", "TWO     "},
    };
    for (const auto& [typed, shown, block] : cases) {
        SCOPED_TRACE(typed);
        type_new_name(typed);
        enter_file_name(ctx());
        EXPECT_EQ(shown_name(), shown);
        EXPECT_EQ(block_name(), block);
    }
}

// Found by the monkey run (tests/monkey/scripts/dots-for-a-file-name.script):
// a line with nothing before its first "." gave the control block a blank name.
TEST_F(FileNameEntry, ALineThatNamesNoFileListsTheDirectoryAsEnterAloneDoes) {
    create_file(0, "ONE.BSV");
    state().shown_extension = {'B', 'S', 'V'};
    for (const char* typed : {"..", "a:", " ", ".bsv"}) {
        SCOPED_TRACE(typed);
        std::string prompt;
        type_new_name(typed);
        look_at(150, [&] { prompt = text_at({18, 5}, 35); });
        // Esc at the drive question returns to the question about the current name, and Y then
        // accepts it. NONAME is thus unchanged when the next line is tried.
        type_at(200, {key(scan::ESC)});
        type_at(250, {key(scan::Y)});
        enter_file_name(ctx());
        EXPECT_EQ(prompt, "Enter Drive Letter for Directory : ");
        EXPECT_EQ(block_name(), "NONAME  ");
        EXPECT_EQ(shown_name(), "A:NONAME     ");
    }
}

TEST_F(FileNameEntry, TenCharactersFillTheFieldAndDosRefusesAnEleventh) {
    std::string field;
    // The prompt's 22 cells from column 5 put the field at column 27. Enter is held back to 250 ms
    // so that the field can be read after the last letter, typed at 130 ms; the eleventh cell must
    // still be blank.
    type_at(10, {key(scan::N)});
    type_at(30, strokes_of("abcdefghijk"));
    look_at(200, [&] { field = text_at({18, 27}, 11); });
    type_at(250, {key(scan::ENTER)});
    enter_file_name(ctx());
    EXPECT_EQ(field, "abcdefghij ");
    EXPECT_EQ(block_name(), "ABCDEFGH") << "eight characters make a name";
}

TEST_F(FileNameEntry, EscAtTheFirstQuestionAbandonsTheOperation) {
    type_at(10, {key(scan::ESC)});
    // Esc leaves by throwing a Jump, so an ordinary return is itself the failure.
    try {
        enter_file_name(ctx());
        ADD_FAILURE() << "the entry came back";
    } catch (const Jump& jump) {
        EXPECT_EQ(jump.to, Continuation::redraw_menu);
    }
    EXPECT_EQ(block_name(), "NONAME  ");
}

TEST_F(FileNameEntry, EnterAloneListsTheFilesOfTheTypeEightToARowThenAsksAgain) {
    for (const char* name : {"ONE.BSV", "TWO.BSV", "THREE.BSV", "OTHER.PAT"}) create_file(0, name);
    state().shown_extension = {'B', 'S', 'V'};
    std::string drive_prompt, title, prompt_row;
    // A set, because the host promises no order for the files of a folder.
    std::set<std::string> listed;
    type_at(10, {key(scan::N)});
    type_at(30, {key(scan::ENTER)});
    look_at(60, [&] { drive_prompt = text_at({18, 5}, 35); });
    type_at(70, {key(scan::A)});
    look_at(120, [&] {
        title = text_at({18, 0}, 30);
        // Names stand ten columns apart, eight to an 80-column row. The three BSV files fill
        // columns 0, 10 and 20 of row 19, OTHER.PAT stays out, and the prompt follows on row 20.
        for (int column = 0; column < 30; column += 10) listed.insert(text_at({19, static_cast<std::uint8_t>(column)}, 8));
        prompt_row = text_at({20, 0}, 28);
    });
    type_at(150, {key(scan::X)});
    type_at(200, {key(scan::Y)});
    enter_file_name(ctx());
    EXPECT_EQ(drive_prompt, "Enter Drive Letter for Directory : ");
    EXPECT_EQ(title, "List of Valid names on drive A");
    EXPECT_EQ(listed, (std::set<std::string>{"ONE     ", "TWO     ", "THREE   "}));
    EXPECT_EQ(prompt_row, "Press ANY key to Continue : ");
    EXPECT_EQ(block_name(), "NONAME  ") << "Y after the list uses the name, not the pattern";
}

TEST_F(FileNameEntry, ADriveWithoutFilesOfTheTypeSaysSoAndOtherKeysAtTheDriveQuestionBeep) {
    state().shown_extension = {'P', 'A', 'T'};
    std::string message;
    type_at(10, {key(scan::N)});
    type_at(30, {key(scan::ENTER)});
    // The digit is no drive letter: it beeps and the question stays, so B at 80 ms still answers
    // it. B's folder is empty, which gives the message and the second bell.
    type_at(60, {key(scan::ONE)});
    type_at(80, {key(scan::B)});
    look_at(120, [&] { message = text_at({18, 5}, 35); });
    type_at(500, {key(scan::Y)});
    const auto bells_before = bells();
    enter_file_name(ctx());
    EXPECT_EQ(message, "No files of this TYPE on that Disk!");
    EXPECT_EQ(bells() - bells_before, 2u) << "the stray digit, and the empty drive";
}

TEST_F(FileNameEntry, AListLongerThanTheScreenKeepsToRowsNineteenToTwentyThreeAndPromptsOnTheLast) {
    // Fifty files are more than the five rows of eight can hold. The names all begin with F and
    // have the same length, so counting an F at each tenth column counts names: 40 when the rows
    // are full.
    for (int i = 0; i < 50; ++i) create_file(0, "F" + std::to_string(100 + i) + ".BSV");
    state().shown_extension = {'B', 'S', 'V'};
    int names = 0;
    std::string prompt_row;
    type_at(10, {key(scan::N)});
    type_at(30, {key(scan::ENTER)});
    type_at(60, {key(scan::A)});
    look_at(120, [&] {
        for (std::uint8_t row = 19; row <= 23; ++row)
            for (std::uint8_t column = 0; column < 80; column += 10) names += text_at({row, column}, 1) == "F";
        prompt_row = text_at({24, 0}, 28);
    });
    type_at(150, {key(scan::X)});
    type_at(200, {key(scan::Y)});
    enter_file_name(ctx());
    EXPECT_EQ(names, 40);
    EXPECT_EQ(prompt_row, "Press ANY key to Continue : ");
}

}  // namespace
