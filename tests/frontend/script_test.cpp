/*
 * Checks how a script's text becomes data: a list of timed events, the time at which the script
 * ends, and the setup that its first lines ask for. Most tests parse a string held in memory and
 * compare the events, often written out as a short line of key codes, or the error that a bad line
 * raises. The setup is followed one step further, into the options of a command line. The tests at
 * the end write real files to a temporary folder and load them, because size, kind of file and the
 * files beside a script matter there. No session is run; only the parsed result is examined.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "frontend/key_names.h"
#include "frontend/script.h"
#include "support/test_folder.h"

using frontend::parse_script;
using frontend::Script;
using frontend::ScriptError;
using frontend::ScriptEvent;
using Kind = frontend::ScriptEvent::Kind;

namespace {

// Parses without a folder, so an upload line has nowhere to look for its file. The name given here
// opens each error message, and the test of bad lines relies on it.
Script parse(const std::string& text) {
    std::istringstream in(text);
    return parse_script(in, "test.script");
}

// Writes a press as 'v' and a release as '^', each with two hexadecimal digits and a blank: 1E
// pressed and released is "v1E ^1E ". Any kind other than key_down comes out as '^', so use it on
// scripts made of keys alone.
std::string keys_of(const Script& s) {
    std::string out;
    for (const ScriptEvent& e : s.events) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%c%02X ", e.kind == Kind::key_down ? 'v' : '^', e.scan_code);
        out += buf;
    }
    return out;
}

}  // namespace

TEST(Script, TypePressesAndReleasesEachCharacterWithShiftWhereNeeded) {
    Script s = parse("type aB #\n");
    // a; Shift+b; space; Shift+3 ('#' is typed, not a comment, after `type`)
    EXPECT_EQ(keys_of(s), "v1E ^1E v2A v30 ^30 ^2A v39 ^39 v2A v04 ^04 ^2A ");
    // Typing takes no script time. All twelve events share time 0, and their order in the list is
    // what keeps Shift around its character.
    for (const ScriptEvent& e : s.events) EXPECT_EQ(e.at, 0);
}

TEST(Script, KeysByNameOrCharacter) {
    // `key` gives a press and a release, `down` and `up` one half each. "+" is the shifted key 0D
    // while KpPlus is 4E, and a comment after a key's name is dropped.
    struct Case {
        const char* line;
        std::string keys;
    } cases[] = {
        {"key Esc", "v01 ^01 "},         {"key F10", "v44 ^44 "},   {"key KpPlus", "v4E ^4E "},
        {"key +", "v2A v0D ^0D ^2A "},   {"key x", "v2D ^2D "},     {"key Space # a comment", "v39 ^39 "},
        {"down Ctrl", "v1D "},           {"up Alt", "^38 "},        {"down q", "v10 "},
    };
    for (const Case& c : cases) EXPECT_EQ(keys_of(parse(c.line)), c.keys) << c.line;
}

TEST(Script, WaitsMoveTheTimeOfLaterEventsAndTheEnd) {
    Script s = parse("key a\nwait 50ms\nkey b\n# comment\n\nwait 2s\nwait 0.5s\n");
    ASSERT_EQ(s.events.size(), 4u);
    EXPECT_EQ(s.events[0].at, 0);
    // Each `key` line makes two events, so index 2 is the press of b, behind the press and release
    // of a.
    EXPECT_EQ(s.events[2].at, machine::ticks_from_milliseconds(50));
    EXPECT_EQ(s.events[2].line, 3);
    // 50 ms, 2 s and 0.5 s add up to 2550 ms. The waits after the last event still count, as they
    // set how long the run goes on.
    EXPECT_EQ(s.end, machine::ticks_from_milliseconds(2550));
}

TEST(Script, DevicesClockAndSnapshots) {
    Script s = parse(
        "pad 100 200\npad off\nstick 0 255\nbutton down\nbutton up\nclock 2026-12-22 13:45:07\n"
        "screenshot shots/a b.png\ndump-vram v.bin\ndump-text t.txt\n");
    ASSERT_EQ(s.events.size(), 9u);
    EXPECT_EQ(s.events[0].kind, Kind::pad);
    EXPECT_EQ(s.events[0].x, 100);
    EXPECT_EQ(s.events[0].y, 200);
    EXPECT_EQ(s.events[1].kind, Kind::pad_off);
    EXPECT_EQ(s.events[2].kind, Kind::stick);
    EXPECT_EQ(s.events[2].y, 255);
    EXPECT_EQ(s.events[3].kind, Kind::button_down);
    EXPECT_EQ(s.events[4].kind, Kind::button_up);
    EXPECT_EQ(s.events[5].clock.year, 2026);
    EXPECT_EQ(s.events[5].clock.day, 22);
    EXPECT_EQ(s.events[5].clock.second, 7);
    EXPECT_EQ(s.events[6].kind, Kind::screenshot);
    // The file name is the rest of the line, so a blank inside it does not end it.
    EXPECT_EQ(s.events[6].file, "shots/a b.png");
    EXPECT_TRUE(s.events[7].is_snapshot());
    EXPECT_EQ(s.events[8].kind, Kind::dump_text);
}

TEST(Script, AnyMakeCodeHasANameThatReadsBackAsIt) {
    // Make codes have seven bits, since the top bit marks a release on the PC keyboard; 0 is no
    // key. Codes without a name of their own get "Scan" and their hexadecimal digits, and must
    // read back as well.
    for (int code = 1; code < 0x80; ++code) {
        const std::string name = frontend::key_name_for(static_cast<std::uint8_t>(code));
        // The expected text is built without keys_of, with the leading zero added by hand: code 10
        // gives "v0A ^0A ".
        EXPECT_EQ(keys_of(parse("down " + name + "\nup " + name + "\n")),
                  (std::ostringstream() << 'v' << std::hex << std::uppercase << (code < 16 ? "0" : "") << code << " ^"
                                        << (code < 16 ? "0" : "") << code << ' ')
                      .str())
            << name;
    }
    EXPECT_EQ(frontend::key_name_for(0x48), "Up");
    EXPECT_EQ(frontend::key_name_for(0x1E), "a");
    EXPECT_EQ(frontend::key_name_for(0x56), "Scan56");
}

TEST(Script, SetupLinesSetTheRunUpAsTheOptionsDo) {
    // The clock line is an event, yet the setup lines after it are accepted: it does not count as
    // the first event that closes the setup.
    const Script s = parse(
        "# a recording\nclock 2026-12-25 14:00:00\ntail  /b \ndevice joystick\nmemory 256\ndisk-space b=5000\nkey a\n");
    EXPECT_EQ(s.setup.tail, " /b ") << "all after the blank that follows the command, blanks kept";
    EXPECT_EQ(s.setup.device, frontend::PointingDevice::joystick);
    EXPECT_EQ(s.setup.memory_kb, 256);
    // Drives are indexed from A as 0, so B is 1, and a small letter serves as well as a capital.
    EXPECT_EQ(s.setup.disk_space[1], 5000u);
    ASSERT_EQ(s.events.size(), 3u) << "the clock line, and the key's press and release";
    EXPECT_EQ(s.events[0].kind, Kind::clock);

    // Forty digits make twenty bytes, first to last in the order written, in capitals or small
    // letters.
    const Script block = parse("device-config 02000000000000000000000000000000000000Ff\n");
    ASSERT_TRUE(block.setup.device_block);
    EXPECT_EQ((*block.setup.device_block)[0], 2);
    EXPECT_EQ((*block.setup.device_block)[19], 0xFF);
    // The block leaves the device choice unset here; it is worked out when the setup joins the
    // options.
    EXPECT_FALSE(block.setup.device);
}

TEST(Script, SetupLinesJoinTheCommandLineUnlessBothSetTheSameThing) {
    const Script s = parse("tail /b\ndevice-config 0200000000000000000000000000000000000000\nmemory 128\ndisk-space A=10\n");
    frontend::Options options = frontend::parse_command_line({"--headless"});
    frontend::Options joined = frontend::with_script_setup(options, s.setup);
    EXPECT_EQ(joined.tail, "/b");
    EXPECT_EQ(joined.device, frontend::PointingDevice::pad) << "the block's first byte chooses the device";
    EXPECT_EQ(joined.memory_kb, 128);
    EXPECT_EQ(joined.disk_space[0], 10u);

    // Each command line sets one thing the script sets too. Agreement does not help: `--device
    // pad` is refused although the script's block chooses the pad as well.
    for (const std::vector<std::string>& given : std::vector<std::vector<std::string>>{
             {"--headless", "/x"}, {"--headless", "--device", "pad"}, {"--headless", "--memory", "640"},
             {"--headless", "--disk-space", "A=1"}}) {
        EXPECT_THROW(frontend::with_script_setup(frontend::parse_command_line(given), s.setup), frontend::UsageError)
            << given[1];
    }
    // The script itself parses, because the drives in use are known only from the options; the
    // refusal comes from the joining, as a UsageError and not a ScriptError.
    EXPECT_THROW(frontend::with_script_setup(options, parse("disk-space C=10\n").setup), frontend::UsageError)
        << "drive C is not mapped";
}

TEST(Script, BadLinesAreRefusedWithTheirLineNumber) {
    struct Case {
        std::string text;
        int line;
        const char* says;
    } cases[] = {
        {"key a\njump 3\n", 2, "unknown command"},
        {"wait 50\n", 1, "unit"},
        {"wait 5 min\n", 1, "duration"},
        {"wait 3h\n", 1, "unknown unit"},
        {"\n\nkey Hyper\n", 3, "unknown key"},
        // Function keys by a number too long for an int (found by the script parser's fuzz target).
        {"key F00033333333332333333\n", 1, "unknown key"},
        {"down F99999999999\n", 1, "unknown key"},
        {"up F-1\n", 1, "unknown key"},
        {"wait 1000001s\n", 1, "duration too long"},
        {"wait 600000s\nkey a\nwait 400000s\nwait 1ms\n", 4, "add up"},
        {"key\n", 1, "key name"},
        {"type\n", 1, "type needs"},
        {"type caf\xc3\xa9\n", 1, "cannot type"},
        {"pad 1\n", 1, "two counts"},
        {"pad -1 4\n", 1, "whole numbers"},
        {"stick 70000 4\n", 1, "whole numbers"},
        {"button pressed\n", 1, "down or up"},
        {"clock 2026-02-30 10:00:00\n", 1, "no such date"},
        {"clock 2026-12-22\n", 1, "YYYY-MM-DD"},
        {"clock 1979-12-31 23:59:59\n", 1, "no such date"},
        {"screenshot\n", 1, "file name"},
        {"key ScanG1\n", 1, "unknown key"},
        {"down Scan80\n", 1, "unknown key"},
        // The setup lines: before the first event, once each, as the options take them.
        {"key a\ntail /b\n", 2, "before the first event"},
        {"wait 1s\ndevice pad\n", 2, "before the first event"},
        {"memory 256\nmemory 256\n", 2, "given twice"},
        {"device pad\ndevice-config 0000000000000000000000000000000000000000\n", 2, "cannot both"},
        {"device mouse\n", 1, "keyboard, joystick or pad"},
        {"device-config 00112233\n", 1, "40 hexadecimal digits"},
        {"device-config 0011223344556677889900112233445566778899XY\n", 1, "40 hexadecimal digits"},
        {"memory 32\n", 1, "64 to 640"},
        {"disk-space A=lots\n", 1, "L=BYTES"},
        {"disk-space A=1\ndisk-space a=2\n", 2, "given twice"},
        {"tail " + std::string(127, 'x') + "\n", 1, "DOS keeps 126"},
        // Drive A's files: DOS names, and a file beside the script (this one has no folder).
        {"delete\n", 1, "DOS file name"},
        {"delete TOOLONGNAME.BSV\n", 1, "not a DOS file name"},
        {"delete A*.BSV\n", 1, "not a DOS file name"},
        {"upload PIC.BSV\n", 1, "a DOS file name and a file"},
        {"upload PIC.BSV pic.bsv\n", 1, "has no folder"},
    };
    for (const Case& c : cases) {
        try {
            parse(c.text);
            // Reached only when the parser took the bad line. The failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.line(), c.line) << c.text;
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            // Finding the text at position 0 demands that the message starts with it, as in
            // "test.script:2: ".
            EXPECT_EQ(std::string(e.what()).rfind("test.script:" + std::to_string(c.line) + ": ", 0), 0u) << e.what();
        }
    }
}

// --- script files ---

namespace {

namespace fs = std::filesystem;

class ScriptFile : public ::testing::Test {
protected:
    fs::path at(const std::string& name) const { return folder.path() / name; }
    // The message of the error loading the script gives; empty when it loads.
    static std::string refusal_of(const fs::path& file) {
        // Only a ScriptError counts as a refusal; any other exception goes on to the test
        // framework and fails the test.
        try {
            frontend::load_script(file);
        } catch (const ScriptError& e) {
            return e.what();
        }
        return "";
    }
    testing_support::TestFolder folder;
};

}  // namespace

TEST_F(ScriptFile, AFileOfUpToTheLimitLoadsAndALongerOneOrAFolderIsRefused) {
    const std::string line = "# a comment line of thirty-two\n";
    std::string text;
    while (text.size() + line.size() <= frontend::LARGEST_SCRIPT_BYTES) text += line;
    // Fills the file to exactly the limit. 16 MiB holds 541,200 of the 31-byte lines with 16 bytes
    // to spare, which become fifteen '#' and a newline. At least one byte must be left over, or
    // the unsigned subtraction would wrap round.
    text += std::string(frontend::LARGEST_SCRIPT_BYTES - text.size() - 1, '#') + "\n";
    std::ofstream(at("largest.script"), std::ios::binary) << text;
    // One newline more puts this file a single byte over the limit.
    std::ofstream(at("longer.script"), std::ios::binary) << text << "\n";
    fs::create_directory(at("folder.script"));

    EXPECT_EQ(refusal_of(at("largest.script")), "");
    EXPECT_EQ(refusal_of(at("longer.script")), at("longer.script").string() + ": longer than 16 MiB, the most a script may hold");
    // /dev/zero has no end, so the limit has to stop the reading itself; a size asked for
    // beforehand would not show it.
    EXPECT_EQ(refusal_of("/dev/zero"), "/dev/zero: longer than 16 MiB, the most a script may hold");
    EXPECT_EQ(refusal_of(at("folder.script")), at("folder.script").string() + ": a folder, not a script");
    EXPECT_NE(refusal_of(at("none.script")).find(": cannot open the script: No such file or directory"), std::string::npos);
}

TEST_F(ScriptFile, AnUploadReadsItsFileFromInsideTheScriptsFolderWhenTheScriptIsRead) {
    fs::create_directories(at("run/pictures"));
    // The length is given because the text starts with a zero byte, which would end a C string at
    // once. The literal is split because c and a are hexadecimal digits and would join the escape
    // before them.
    std::ofstream(at("run/pictures/cat.bsv"), std::ios::binary) << std::string("\x00\xFF" "cat", 5);
    std::ofstream(at("outside.bsv")) << "not the script's";
    // The link's own path lies inside the script's folder, so it can be refused only by following
    // it to its target.
    fs::create_symlink(at("outside.bsv"), at("run/link.bsv"));
    std::ofstream(at("run/good.script")) << "upload cat.bsv pictures/cat.bsv\nwait 1s\ndelete Cat.Bsv # gone again\n";
    const Script script = frontend::load_script(at("run/good.script"));
    ASSERT_EQ(script.events.size(), 2u);
    EXPECT_EQ(script.events[0].kind, Kind::upload);
    EXPECT_EQ(script.events[0].dos_name, "CAT.BSV");
    // The event carries the bytes themselves, zero byte included, taken when the script was
    // loaded.
    EXPECT_EQ(*script.events[0].bytes, (std::vector<std::uint8_t>{0x00, 0xFF, 'c', 'a', 't'}));
    EXPECT_EQ(script.events[1].kind, Kind::remove);
    EXPECT_EQ(script.events[1].dos_name, "CAT.BSV");

    struct Case {
        const char* file;
        const char* says;
    } cases[] = {
        {"../outside.bsv", "not a file inside the script's folder"},
        {"/etc/passwd", "not a file inside the script's folder"},
        {"link.bsv", "leads outside the script's folder"},
        {"missing.bsv", "no file 'missing.bsv' beside the script"},
        {"pictures", "is not a file"},
    };
    for (const Case& c : cases) {
        std::ofstream(at("run/bad.script")) << "wait 1s\nupload PIC.BSV " << c.file << "\n";
        const std::string refusal = refusal_of(at("run/bad.script"));
        EXPECT_NE(refusal.find(at("run/bad.script").string() + ":2: "), std::string::npos) << refusal;
        EXPECT_NE(refusal.find(c.says), std::string::npos) << refusal;
    }
}

TEST_F(ScriptFile, APipeOrAFifoIsReadToItsEnd) {
    ASSERT_EQ(::mkfifo(at("events").c_str(), 0600), 0);
    // Opening a FIFO for reading blocks until somebody opens it for writing, so the writer has to
    // be another process.
    const pid_t writer = ::fork();
    // The temporary stream is closed, and so flushed, at the end of its statement. The child then
    // leaves by _exit, which skips destructors and the rest of the test run, so the folder stays
    // the parent's to clean up.
    if (writer == 0) {
        std::ofstream(at("events")) << "wait 2s\ntype a\n";
        ::_exit(0);
    }
    const Script script = frontend::load_script(at("events"));
    ::waitpid(writer, nullptr, 0);
    ASSERT_EQ(script.events.size(), 2u);
    // The press and the release of the typed a share one time, the two seconds of the wait before
    // them.
    EXPECT_EQ(script.events[0].at, script.events[1].at);
    EXPECT_GT(script.end, 0);
}
