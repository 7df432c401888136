// The virtual DOS's command prompt and the programs it comes with, as a user
// at the keyboard drives them: typed lines at virtual times, the text page and
// the frame buffer afterwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dos_programs/dos_programs.h"
#include "frontend/key_names.h"
#include "machine/pc.h"
#include "platform/program.h"
#include "support/test_folder.h"
#include "support/test_host.h"

namespace {

using machine::FarAddr;

// The prompt's first line, above its first "A>".
const std::string GREETING = "Type HELP for the commands.";

// The rows of a screen the prompt has not cleared since it started.
std::vector<std::string> greeted(std::vector<std::string> rows) {
    // The parameter is a copy, so a case table's rows stay as written. The greeting goes in at
    // index 0 because rows() reads from the top of the screen and the greeting is the prompt's
    // first line.
    rows.insert(rows.begin(), GREETING);
    return rows;
}

// A test first queues its keys and checks on the host at virtual times, then calls run_prompt(),
// which carries them out, and last reads the text page or the host's folders. Whatever is queued
// after run_prompt() has no part in that run.
class PromptPrograms : public ::testing::Test {
protected:
    // pc is built from host and folder, which works because both are declared before it. The
    // programs are installed here since run_prompt() starts the prompt by its name, and SHOW and
    // DEMO are typed by name as well.
    PromptPrograms() : pc(host, config(folder.path())) {
        for (const platform::ProgramDefinition& program : dos_programs::dos_programs()) platform::install_program(pc.dos(), program);
    }

    static machine::DosConfig config(const std::filesystem::path& a) {
        machine::DosConfig c;
        c.drives[0] = a;
        // Drive B's folder lies inside drive A's, so a path such as "..\one.txt" typed on B would
        // reach a file of A if the prompt let it through. The folder is made before the machine is
        // built with this configuration.
        std::filesystem::create_directories(a / "b");
        c.drives[1] = a / "b";
        return c;
    }

    // Every character of `text` pressed and released at `ms`, Shift held for capitals.
    void type_at(std::int64_t ms, const std::string& text) {
        // Characters go 10 ms apart, each pressed and released at one virtual time: "dir" at 100
        // gives 100, 110 and 120.
        for (char c : text) {
            auto key = frontend::key_for_character(c);
            // A failed ASSERT leaves only this helper, not the test that called it; the characters
            // before the unknown one stay queued.
            ASSERT_TRUE(key) << c;
            // The key is captured by value because the action runs long after this loop has ended.
            host.after_ms(ms, [key](machine::Machine& m) {
                // Shift goes down before the key and comes up after it, so the key's press is seen
                // with Shift held, and the next character starts with it released.
                if (key->shifted) m.keyboard().press(frontend::scan::LEFT_SHIFT, m.now());
                m.keyboard().press(key->scan_code, m.now());
                m.keyboard().release(key->scan_code, m.now());
                if (key->shifted) m.keyboard().release(frontend::scan::LEFT_SHIFT, m.now());
            });
            ms += 10;
        }
    }
    void key_at(std::int64_t ms, std::uint8_t scan) {
        host.after_ms(ms, [scan](machine::Machine& m) {
            m.keyboard().press(scan, m.now());
            m.keyboard().release(scan, m.now());
        });
    }
    // A command line typed and ended with Enter, a line every 500 ms from `ms` on.
    void lines_at(std::int64_t ms, const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            type_at(ms, line);
            // Enter comes 20 ms after the last character: "frob" at 100 has its letters at 100 to
            // 130 and Enter at 150.
            key_at(ms + 10 * static_cast<std::int64_t>(line.size()) + 10, frontend::scan::ENTER);
            // A line of up to 48 characters has its Enter at 490 ms or earlier, before the next
            // line begins. A longer line would mix its keys with those of the next.
            ms += 500;
        }
    }
    void at(std::int64_t ms, std::function<void()> check) {
        // The check runs in the middle of run_prompt(). It may capture a test's locals by
        // reference, as the tests here call run_prompt() before those locals go out of scope. An
        // ASSERT inside it ends the check alone, not the test.
        host.after_ms(ms, [check](machine::Machine&) { check(); });
    }

    // True when the prompt ended by itself; false when the run stopped at a key wait.
    bool run_prompt() {
        try {
            pc.dos().run(dos_programs::PROMPT_NAME, "");
            return true;
        } catch (const machine::MachineStop& stop) {
            // A host with nothing left to do is how most of these runs end, with the prompt
            // waiting for a key. A stop for another reason is thrown on, so that the test fails
            // instead of taking it for a wait.
            if (stop.reason != machine::MachineStop::Reason::host_ended) throw;
            return false;
        }
    }

    std::string row(int r) {
        std::string s;
        // The text page holds two bytes a cell, the character first and its attribute second. Row
        // 1, column 2 is at (80 + 2) * 2 = 164.
        for (int c = 0; c < 80; ++c) s.push_back(static_cast<char>(pc.machine().memory().read8(FarAddr{0xB800, static_cast<std::uint16_t>((r * 80 + c) * 2)})));
        // In a blank row nothing is found and npos + 1 wraps to 0, so the whole string is erased.
        // Blanks typed at the end of a line are lost too.
        return s.erase(s.find_last_not_of(' ') + 1);
    }
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (int r = 0; r < 25; ++r) out.push_back(row(r));
        while (!out.empty() && out.back().empty()) out.pop_back();
        return out;
    }
    std::uint8_t frame_byte(std::uint16_t offset) { return pc.machine().memory().read8(FarAddr{0xB800, offset}); }
    int code_at(int x, int y) {
        // Even lines start at 0, odd lines at 0x2000, 80 bytes a line and four points a byte with
        // the leftmost in the top bits. Point (5, 3) is in byte 0x2000 + 80 + 1 = 0x2051, shifted
        // right by 4.
        return (frame_byte(static_cast<std::uint16_t>((y % 2) * 0x2000 + (y / 2) * 80 + x / 4)) >> (6 - 2 * (x % 4))) & 3;
    }

    // A picture file: the header, `image` as the frame buffer's 16,192 bytes (cut to `length` bytes of file).
    void write_picture(const std::filesystem::path& file, const std::vector<std::uint8_t>& image, std::size_t length) {
        std::vector<std::uint8_t> bytes{0xFD, 0x00, 0xB8, 0x00, 0x00, 0x40, 0x3F};
        bytes.insert(bytes.end(), image.begin(), image.end());
        // The length counts the seven header bytes, so a whole file is 7 + 16,192 = 16,199 bytes.
        // A greater length would add zeros.
        bytes.resize(length);
        // The stream is a temporary and closes at the end of this statement, so the bytes are in
        // the file before the prompt opens it. Binary mode keeps bytes equal to a newline from
        // being translated.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static std::vector<std::uint8_t> picture(std::uint8_t background, std::uint8_t palette) {
        std::vector<std::uint8_t> image(16'192);
        // Neighbouring bytes differ by 13 modulo 256 (5, 18, 31, and at index 20 it is 265 - 256 =
        // 9), so an image shifted by a few bytes would not compare equal.
        for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 13 + 5);
        // The even lines take 100 * 80 = 8,000 = 0x1F40 bytes and the odd ones start at 0x2000.
        // These two settings sit in the gap between, where no point is drawn from them. They are
        // set after the fill, which would overwrite them.
        image[0x1F40] = background;
        image[0x1F41] = palette;
        return image;
    }

    // Keep this order: members are built from top to bottom, and pc needs the folder's path and
    // the host. They are destroyed the other way round, so pc goes before what it uses.
    testing_support::TestFolder folder;
    testing_support::TestHost host;
    machine::VirtualPc pc;
};

TEST_F(PromptPrograms, StartsInColourTextWithTheDriveLetter) {
    // The letter is put on the page before the prompt starts, and row 0 must still read as the
    // greeting. With no keys queued, the run stops at the first key wait. The byte at 0040:0049 is
    // the BIOS's current video mode.
    pc.machine().memory().write8(FarAddr{0xB800, 0}, 'Z');
    EXPECT_FALSE(run_prompt());
    EXPECT_EQ(pc.machine().memory().read8(FarAddr{0x40, 0x49}), 3) << "80 x 25 colour text";
    EXPECT_EQ(rows(), greeted({"A>"}));
}

struct CommandCase {
    const char* name;
    std::vector<std::string> typed;
    std::vector<std::string> screen;  // the text page's rows below the greeting, blank rows at the end left out
    bool greeting_cleared = false;    // the screen was cleared after the greeting
};

class PromptCommands : public PromptPrograms, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(PromptCommands, ShowWhatTheyDo) {
    // TWO.BSV holds a single byte, so "show two" finds a file but refuses it, where "show nothing"
    // finds none. DIR on drive A counts two files: the folder "b" is not among them.
    std::ofstream(folder.path() / "ONE.TXT") << "1";
    std::ofstream(folder.path() / "TWO.BSV") << "2";
    std::ofstream(folder.path() / "b" / "THREE.DAT") << "3";
    lines_at(100, GetParam().typed);
    EXPECT_FALSE(run_prompt());
    EXPECT_EQ(rows(), GetParam().greeting_cleared ? GetParam().screen : greeted(GetParam().screen));
}

// Drive changes last from one case's line to the next, as the prompt letters show. In "BlankLine"
// the typed blanks are cut off by row(), which leaves "A>" for that line. DIR pads a name to eight
// characters and puts a space before the extension.
INSTANTIATE_TEST_SUITE_P(
    Lines, PromptCommands,
    ::testing::Values(
        CommandCase{"UnknownName", {"frob"}, {"A>frob", "Bad command or file name", "A>"}},
        CommandCase{"BlankLine", {"   "}, {"A>", "A>"}},
        CommandCase{"DriveChangeInEitherCase", {"b:", "a:", "B:"}, {"A>b:", "B>a:", "A>B:", "B>"}},
        CommandCase{"DriveThatIsNotThere", {"q:"}, {"A>q:", "No such drive", "A>"}},
        CommandCase{"DirListsTheCurrentDrive", {"dir"}, {"A>dir", "ONE      TXT", "TWO      BSV", "    2 File(s)", "A>"}},
        CommandCase{"DirOnAnotherDrive", {"b:", "Dir"}, {"A>b:", "B>Dir", "THREE    DAT", "    1 File(s)", "B>"}},
        CommandCase{"ClsClearsTheScreen", {"frob", "cls"}, {"A>"}, true},
        CommandCase{"MissingPicture", {"show nothing"}, {"A>show nothing", "File not found", "A>"}},
        CommandCase{"ShowWithoutAName", {"show"}, {"A>show", "File not found", "A>"}},
        CommandCase{"ShortPicture", {"SHOW two"}, {"A>SHOW two", "Not a whole picture file", "A>"}}),
    [](const auto& test) { return std::string(test.param.name); });

class HelpCommand : public PromptPrograms, public ::testing::WithParamInterface<std::string> {};

TEST_P(HelpCommand, ListsTheCommandsALineEach) {
    // CLS goes first to take the greeting away, so the list starts at row 0 with the echoed
    // command and is compared without greeted().
    lines_at(100, {"cls", GetParam()});
    EXPECT_FALSE(run_prompt());
    EXPECT_EQ(rows(), (std::vector<std::string>{
                          "A>" + GetParam(),
                          "DIR              lists the files of the current drive",
                          "DEL NAME         deletes the files NAME matches; ? and * are wildcards",
                          "REN OLD NEW      renames the files OLD matches to NEW",
                          "CLS              clears the screen",
                          "EXIT             ends the prompt",
                          "HELP or ?        lists these commands",
                          "A:, B:, ...      makes that drive the current one",
                          "SHOW NAME        shows the picture file NAME (.BSV when no extension is typed)",
                          "DEMO             draws columns of colour across the screen until Esc",
                          "NAME TAIL        runs the program NAME with the rest of the line for its tail",
                          "Ctrl+Alt+=       the hot key of a resident program; so is Ctrl+Alt+keypad Plus",
                          "A>",
                      }));
}

// GoogleTest allows only letters, digits and underscores in a test's name, so "?" is given one in
// words. It is picked by its index, 1, which must follow if the values are reordered.
INSTANTIATE_TEST_SUITE_P(Names, HelpCommand, ::testing::Values("help", "?", "HeLp"),
                         [](const auto& test) { return test.index == 1 ? std::string("QuestionMark") : test.param; });

// DEL and REN on files of drive A (the test's folder) and drive B (its
// folder "b"), as the host's folders hold them afterwards.
struct FileCommandCase {
    const char* name;
    std::vector<std::string> a_files, b_files;  // host names, before
    std::vector<std::string> typed;
    std::vector<std::string> screen;            // below the greeting
    // The order is by byte value, as files_in() sorts: capitals before small letters, so "ONE.TXT"
    // comes before "two.bsv".
    std::vector<std::string> a_after, b_after;  // host names, sorted
    bool write_protected = false;               // drive A
};

class FileCommands : public PromptPrograms, public ::testing::WithParamInterface<FileCommandCase> {
protected:
    static std::vector<std::string> files_in(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        // A directory is iterated in no fixed order, so the names are sorted before they are
        // compared. Taking regular files only leaves out drive B's folder when drive A's is
        // listed.
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_P(FileCommands, ChangeOnlyWhatTheNamesMatch) {
    const FileCommandCase& c = GetParam();
    // Each file holds its own name as its content, so that after a rename the bytes still tell
    // which file they came from.
    for (const std::string& name : c.a_files) std::ofstream(folder.path() / name) << name;
    for (const std::string& name : c.b_files) std::ofstream(folder.path() / "b" / name) << name;
    if (c.write_protected) {
        machine::DiskFaults faults;
        // Index 0 is drive A. The fault is set on the virtual DOS, after the host has written the
        // files.
        faults.write_protected[0] = true;
        pc.dos().set_disk_faults(faults);
    }
    lines_at(100, c.typed);
    EXPECT_FALSE(run_prompt());
    EXPECT_EQ(rows(), greeted(c.screen));
    EXPECT_EQ(files_in(folder.path()), c.a_after);
    EXPECT_EQ(files_in(folder.path() / "b"), c.b_after);
    for (const std::string& name : c.a_after) {
        std::ifstream in(folder.path() / name);
        std::string content;
        std::getline(in, content);
        // After "ren one.txt uno.dat", UNO.DAT holds "ONE.TXT", which is among the starting names.
        // The check asks for one of those names, not for a particular one, and catches a file left
        // empty or with other bytes.
        EXPECT_TRUE(std::find(c.a_files.begin(), c.a_files.end(), content) != c.a_files.end())
            << name << " holds " << content << ", no file's bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(
    DelAndRen, FileCommands,
    ::testing::Values(
        FileCommandCase{"DelOneFile", {"ONE.TXT", "TWO.BSV"}, {}, {"del one.txt"}, {"A>del one.txt", "A>"}, {"TWO.BSV"}, {}},
        FileCommandCase{"DelAcrossCase", {"pic.bsv", "Keep.bsv"}, {}, {"DEL Pic.Bsv"}, {"A>DEL Pic.Bsv", "A>"}, {"Keep.bsv"}, {}},
        FileCommandCase{"DelQuestionMarks",
                        {"A1.BSV", "A2.BSV", "AB1.BSV", "B1.BSV", "A1.TXT"}, {}, {"del a?.bsv"}, {"A>del a?.bsv", "A>"},
                        {"A1.TXT", "AB1.BSV", "B1.BSV"}, {}},
        FileCommandCase{"DelStar", {"A1.BSV", "B1.BSV", "A1.TXT"}, {}, {"del *.bsv"}, {"A>del *.bsv", "A>"}, {"A1.TXT"}, {}},
        FileCommandCase{"DelOnAnotherDrive", {"THREE.DAT"}, {"THREE.DAT", "FOUR.DAT"}, {"del b:three.dat"},
                        {"A>del b:three.dat", "A>"}, {"THREE.DAT"}, {"FOUR.DAT"}},
        FileCommandCase{"DelEveryFileAnsweredYes", {"A1.BSV", "B1.TXT"}, {"THREE.DAT"}, {"del *.*", "y"},
                        {"A>del *.*", "Are you sure (Y/N)?y", "A>"}, {}, {"THREE.DAT"}},
        FileCommandCase{"DelEveryFileAskedAgainThenNo", {"A1.BSV", "B1.TXT"}, {}, {"del ????????.???", "x", "", "N"},
                        {"A>del ????????.???", "Are you sure (Y/N)?x", "Are you sure (Y/N)?", "Are you sure (Y/N)?N", "A>"},
                        {"A1.BSV", "B1.TXT"}, {}},
        FileCommandCase{"DelEveryFileOnAnotherDrive", {"A1.BSV"}, {"THREE.DAT"}, {"del b:*.*", "Y"},
                        {"A>del b:*.*", "Are you sure (Y/N)?Y", "A>"}, {"A1.BSV"}, {}},
        FileCommandCase{"DelMissingFile", {"ONE.TXT"}, {}, {"del two.txt"}, {"A>del two.txt", "File not found", "A>"},
                        {"ONE.TXT"}, {}},
        FileCommandCase{"DelParentFolder", {"ONE.TXT"}, {}, {"b:", "del ..\\one.txt", "del ..", "del ../one.txt"},
                        {"A>b:", "B>del ..\\one.txt", "File not found", "B>del ..", "File not found", "B>del ../one.txt",
                         "File not found", "B>"},
                        {"ONE.TXT"}, {}},
        // "b" is drive B's folder and a file of drive A.
        FileCommandCase{"DelSubfolder", {"B"}, {"THREE.DAT"}, {"del b\\three.dat", "del \\b\\*.*"},
                        {"A>del b\\three.dat", "File not found", "A>del \\b\\*.*", "File not found", "A>"}, {"B"},
                        {"THREE.DAT"}},
        FileCommandCase{"DelWithoutAName", {"ONE.TXT"}, {}, {"del", "del one.txt two.txt"},
                        {"A>del", "Required parameter missing", "A>del one.txt two.txt", "Invalid number of parameters", "A>"},
                        {"ONE.TXT"}, {}},
        FileCommandCase{"DelOnADriveThatIsNotThere", {}, {}, {"del q:one.txt"},
                        {"A>del q:one.txt", "Invalid drive specification", "A>"}, {}, {}},
        FileCommandCase{"DelOnAWriteProtectedDisk", {"ONE.TXT"}, {}, {"del one.txt", "del two.txt"},
                        {"A>del one.txt", "Access denied", "A>del two.txt", "File not found", "A>"}, {"ONE.TXT"}, {}, true},
        FileCommandCase{"RenOneFile", {"ONE.TXT", "TWO.BSV"}, {}, {"ren one.txt uno.dat"}, {"A>ren one.txt uno.dat", "A>"},
                        {"TWO.BSV", "UNO.DAT"}, {}},
        FileCommandCase{"RenAcrossCase", {"one.txt"}, {}, {"REN One.Txt Uno.Txt"}, {"A>REN One.Txt Uno.Txt", "A>"},
                        {"UNO.TXT"}, {}},
        FileCommandCase{"RenWildcards", {"A1.TXT", "B1.TXT", "C1.BSV"}, {}, {"ren *.txt *.old", "ren ?1.bsv ?2"},
                        {"A>ren *.txt *.old", "A>ren ?1.bsv ?2", "A>"}, {"A1.OLD", "B1.OLD", "C2"}, {}},
        FileCommandCase{"RenOntoAnExistingName", {"ONE.TXT", "two.bsv"}, {}, {"ren one.txt TWO.BSV", "ren two.bsv TWO.BSV"},
                        {"A>ren one.txt TWO.BSV", "Duplicate file name or File not found", "A>ren two.bsv TWO.BSV",
                         "Duplicate file name or File not found", "A>"},
                        {"ONE.TXT", "two.bsv"}, {}},
        FileCommandCase{"RenMissingFile", {"ONE.TXT"}, {}, {"ren two.txt three.txt"},
                        {"A>ren two.txt three.txt", "Duplicate file name or File not found", "A>"}, {"ONE.TXT"}, {}},
        FileCommandCase{"RenAcrossFolders", {"ONE.TXT"}, {"THREE.DAT"},
                        {"ren one.txt b\\one.txt", "ren b\\three.dat three.txt", "b:", "ren three.dat ..\\three.dat"},
                        {"A>ren one.txt b\\one.txt", "Duplicate file name or File not found", "A>ren b\\three.dat three.txt",
                         "Duplicate file name or File not found", "A>b:", "B>ren three.dat ..\\three.dat",
                         "Duplicate file name or File not found", "B>"},
                        {"ONE.TXT"}, {"THREE.DAT"}},
        FileCommandCase{"RenWithOneName", {"ONE.TXT"}, {}, {"ren one.txt", "ren a b c"},
                        {"A>ren one.txt", "Invalid number of parameters", "A>ren a b c", "Invalid number of parameters", "A>"},
                        {"ONE.TXT"}, {}},
        FileCommandCase{"RenOnAWriteProtectedDisk", {"ONE.TXT"}, {}, {"ren one.txt two.txt"},
                        {"A>ren one.txt two.txt", "Duplicate file name or File not found", "A>"}, {"ONE.TXT"}, {}, true}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(PromptPrograms, ExitEndsThePrompt) {
    lines_at(100, {"EXIT"});
    // EXIT lets the run return by itself, so no stop is thrown and run_prompt() gives true.
    EXPECT_TRUE(run_prompt());
}

TEST_F(PromptPrograms, TheFirstCommandComesFromTheTailAsIfTyped) {
    EXPECT_FALSE([&] {
        try {
            // run_prompt() passes an empty tail, so the run is made here. The tail begins with the
            // blank that parts it from a program's name, and the screen shows the command without
            // that blank.
            pc.dos().run(dos_programs::PROMPT_NAME, " frob");
            return true;
        } catch (const machine::MachineStop&) {
            return false;
        }
    }());
    EXPECT_EQ(rows(), greeted({"A>frob", "Bad command or file name", "A>"}));
}

// The mode follows from the palette in the file: in these cases palettes 0 and 1 give mode 4, four
// colours, and palette 2 gives mode 6, two colours.
struct ShowCase {
    const char* name;
    std::string file;    // as written to drive A
    std::string typed;   // the line at the prompt
    std::uint8_t background, palette;
    std::uint8_t mode;   // the video mode SHOW sets
};

class ShowPictures : public PromptPrograms, public ::testing::WithParamInterface<ShowCase> {};

// The picture's bytes are the frame buffer's; the gap's background and
// palette set the adapter's colour register; keys other than Esc and Enter
// leave the picture up, and Esc or Enter gives the prompt back.
TEST_P(ShowPictures, PutTheFileOnTheScreenUntilEscOrEnter) {
    const ShowCase& c = GetParam();
    const auto image = picture(c.background, c.palette);
    write_picture(folder.path() / c.file, image, 7 + 16'192);
    lines_at(100, {c.typed});
    // "show pic" has its Enter at 100 + 80 + 10 = 190, so by now the picture is up. Neither key
    // may end it before the check at 1500.
    key_at(1000, 0x1E);  // 'a'
    key_at(1010, frontend::scan::SPACE);
    // If the run stopped before 1500 the check would never be made and the test would pass without
    // it. The flag shows that it was.
    bool looked = false;
    at(1500, [&] {
        looked = true;
        EXPECT_EQ(pc.machine().memory().read8(FarAddr{0x40, 0x49}), c.mode);
        // The loop ends at the first wrong byte, since a picture in the wrong place would
        // otherwise report thousands.
        for (std::uint16_t i = 0; i < image.size(); ++i) ASSERT_EQ(frame_byte(i), image[i]) << "byte " << i;
        // The colour register has the background in its low four bits and the palette in bit 5.
        // Palette 2 does not fit in that one bit, so the register is compared in mode 4 only.
        if (c.mode == 4) {
            EXPECT_EQ(pc.machine().cga().colour() & 0x0F, c.background);
            EXPECT_EQ((pc.machine().cga().colour() >> 5) & 1, c.palette);
        }
    });
    key_at(2000, frontend::scan::ESC);
    EXPECT_FALSE(run_prompt());
    EXPECT_TRUE(looked);
    EXPECT_EQ(pc.machine().memory().read8(FarAddr{0x40, 0x49}), 3);
    // The greeting is gone, along with the typed line: SHOW changed the mode, and the prompt
    // starts again on an empty text page.
    EXPECT_EQ(rows(), (std::vector<std::string>{"A>"}));
}

INSTANTIATE_TEST_SUITE_P(
    Files, ShowPictures,
    ::testing::Values(ShowCase{"PaletteOne", "PIC.BSV", "show pic", 5, 1, 4},
                      ShowCase{"PaletteZero", "PIC.BSV", "SHOW PIC", 9, 0, 4},
                      ShowCase{"TwoColours", "PIC.BSV", "Show Pic", 0, 2, 6},
                      ShowCase{"ExtensionTyped", "PIC.IMG", "show pic.img", 2, 1, 4},
                      ShowCase{"DriveTyped", "PIC.BSV", "show a:pic", 3, 0, 4}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(PromptPrograms, EnterAlsoEndsShow) {
    write_picture(folder.path() / "PIC.BSV", picture(1, 1), 7 + 16'192);
    lines_at(100, {"show pic"});
    // Looking before Enter is pressed shows that the picture was up and that Enter, not a failure
    // to load, brought the prompt back.
    at(900, [&] { EXPECT_EQ(pc.machine().memory().read8(FarAddr{0x40, 0x49}), 4); });
    key_at(1000, frontend::scan::ENTER);
    EXPECT_FALSE(run_prompt());
    EXPECT_EQ(rows(), (std::vector<std::string>{"A>"}));
}

TEST_F(PromptPrograms, AFileOneByteShortIsNotShown) {
    write_picture(folder.path() / "PIC.BSV", picture(1, 1), 7 + 16'191);
    lines_at(100, {"show pic"});
    EXPECT_FALSE(run_prompt());
    // The greeting and the typed line are still there, so the file was refused without the screen
    // being cleared.
    EXPECT_EQ(rows(), greeted({"A>show pic", "Not a whole picture file", "A>"}));
}

// DEMO draws frame n into column n mod 320 in colour 1 + (n / 320) mod 3, a
// frame a timer tick: after t seconds about 18.2 t frames. The column the
// next frame takes is the first whose top point differs from the one before it.
struct DemoCase {
    const char* name;
    std::int64_t look_at_ms;  // after DEMO was typed
    int pass;                 // of 320 frames, from 0
    int drawn, undrawn;       // the colours of the columns before and after the next frame's
};

class DemoFrames : public PromptPrograms, public ::testing::WithParamInterface<DemoCase> {};

TEST_P(DemoFrames, FillAColumnATimerTick) {
    const DemoCase& c = GetParam();
    lines_at(100, {"demo"});
    // The letters come at 100 to 130 and Enter at 100 + 40 + 10 = 150. The look and the Esc are
    // timed from there.
    const std::int64_t typed_at = 100 + 50;  // Enter, after four characters
    bool looked = false;
    at(typed_at + c.look_at_ms, [&] {
        looked = true;
        EXPECT_EQ(pc.machine().memory().read8(FarAddr{0x40, 0x49}), 4);
        EXPECT_EQ(pc.machine().cga().colour(), 0x20) << "palette 1, background 0";
        int next = 0;
        while (next < 320 && code_at(next, 0) == c.drawn) ++next;
        // The timer counts 1,193,182 times a second and ticks every 65,536 counts, about 18.2
        // ticks a second. For 2,000 ms that is 36.4, so 35 to 38 frames are accepted: the start
        // need not fall on a tick.
        const double ticks = static_cast<double>(c.look_at_ms) / 1000.0 * 1'193'182.0 / 65'536.0;
        const int frames = next + 320 * c.pass;
        EXPECT_GE(frames, static_cast<int>(ticks) - 1);
        EXPECT_LE(frames, static_cast<int>(ticks) + 2);
        // Every point is compared, so a column drawn only partly, or one out of turn, fails even
        // where its top point is right.
        for (int x = 0; x < 320; ++x)
            for (int y = 0; y < 200; ++y) ASSERT_EQ(code_at(x, y), x < next ? c.drawn : c.undrawn) << x << ", " << y;
    });
    key_at(typed_at + c.look_at_ms + 100, frontend::scan::ESC);
    EXPECT_FALSE(run_prompt());
    EXPECT_TRUE(looked);
    EXPECT_EQ(rows(), (std::vector<std::string>{"A>"}));
}

// The times fall well inside a pass, so a frame more or less cannot move the look into another
// one: 20,000 ms is 364 ticks, column 44 of the second pass, and 55,000 ms is 1,001, column 41 of
// the fourth. There the colour is 1 + 3 mod 3 = 1 again, drawn over the 3 of the pass before.
INSTANTIATE_TEST_SUITE_P(Times, DemoFrames,
                         ::testing::Values(DemoCase{"FirstPass", 2'000, 0, 1, 0}, DemoCase{"SecondPass", 20'000, 1, 2, 1},
                                           DemoCase{"ThirdPass", 37'000, 2, 3, 2}, DemoCase{"FourthPass", 55'000, 3, 1, 3}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(PromptPrograms, DemoDropsKeysOtherThanEsc) {
    lines_at(100, {"DEMO"});
    type_at(500, "q x");
    // Enter ends SHOW but not DEMO, so mode 4 must still be set at 1000. Had these keys been kept
    // for the prompt, they would show after "A>" once Esc is pressed.
    key_at(510, frontend::scan::ENTER);
    at(1000, [&] { EXPECT_EQ(pc.machine().memory().read8(FarAddr{0x40, 0x49}), 4); });
    key_at(1100, frontend::scan::ESC);
    EXPECT_FALSE(run_prompt());
    EXPECT_EQ(rows(), (std::vector<std::string>{"A>"})) << "the keys before Esc reach no one";
}

}  // namespace
