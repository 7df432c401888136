// The virtual DOS's console, clock and small services, called as a program
// calls them: registers, then INT 21h. The BIOS's teletype and keyboard are
// stood in for by routines that record what is shown and hand out keys.

#include <gtest/gtest.h>

#include <cctype>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "machine/pc.h"
#include "support/test_host.h"

namespace {

using machine::FarAddr;
using machine::Registers;

// Keys are as INT 16h returns them in AX: scan code in the high byte, character in the low byte.
// F1 has no character, so its low byte is 0.
constexpr std::uint16_t KEY_ENTER = 0x1C0D;
constexpr std::uint16_t KEY_BACKSPACE = 0x0E08;
constexpr std::uint16_t KEY_ESC = 0x011B;
constexpr std::uint16_t KEY_TAB = 0x0F09;
constexpr std::uint16_t KEY_F1 = 0x3B00;
constexpr std::uint16_t KEY_CTRL_A = 0x1E01;

// INT 10h teletype and cursor read, INT 16h read key.
class StandInBios {
public:
    // Registers each routine at its own address and points the interrupt vector there. The lambdas
    // keep this object's address, so it must stay in place for as long as the machine can run
    // them.
    explicit StandInBios(machine::Machine& m) {
        m.routines().add(VIDEO, "test: video", [this](machine::Machine& mm) { video(mm.cpu()); });
        m.routines().add(KEYBOARD, "test: keyboard", [this](machine::Machine& mm) { keyboard(mm.cpu()); });
        m.set_vector(0x10, VIDEO);
        m.set_vector(0x16, KEYBOARD);
    }

    void type(const std::string& text) {
        // The cast stops a character above 0x7F from being sign-extended into a false scan code.
        // Keys queued this way have scan code 0.
        for (char c : text) keys.push_back(static_cast<std::uint8_t>(c));
    }
    void press(std::uint16_t key) { keys.push_back(key); }

    std::string shown;  // every character the teletype was given
    // Moved by the teletype and reported by the cursor read, which lets tab stops be worked out. A
    // test may set it directly to start from a chosen column.
    int column = 0;
    std::deque<std::uint16_t> keys;
    std::vector<std::uint8_t> video_functions;

private:
    static constexpr FarAddr VIDEO{0xC800, 0x0000};
    static constexpr FarAddr KEYBOARD{0xC800, 0x0010};

    void video(Registers& r) {
        video_functions.push_back(r.ah());
        if (r.ah() == 0x03) {
            r.dx = static_cast<std::uint16_t>(column);
            r.cx = 0x0607;
        } else if (r.ah() == 0x0E) {
            char c = static_cast<char>(r.al());
            shown += c;
            if (c == '\r') column = 0;
            else if (c == '\b') column = column > 0 ? column - 1 : 0;
            else if (static_cast<unsigned char>(c) >= 0x20) column = (column + 1) % 80;
        }
    }

    void keyboard(Registers& r) {
        if (r.ah() != 0x00) return;
        // An empty queue ends the run with an exception, as a real key read would wait for ever.
        // Tests also use this to abandon input halfway.
        if (keys.empty()) throw machine::MachineStop{machine::MachineStop::Reason::host_ended, "no more keys"};
        r.ax = keys.front();
        keys.pop_front();
    }
};

class DosConsole : public ::testing::Test {
protected:
    // The clock starts half a second before midnight on February 28th of a leap year, so a pause
    // of one second crosses into the 29th.
    static machine::DosConfig config() {
        machine::DosConfig c;
        c.drives[0] = std::filesystem::temp_directory_path();
        c.start_time = machine::DateTime{2024, 2, 28, 23, 59, 59, 50};
        return c;
    }

    // Sets AH alone, so the other registers must be loaded beforehand. The result is a reference
    // to the live registers and not a copy: the next call changes what an earlier result shows, so
    // read it first.
    Registers& dos(std::uint8_t function) {
        cpu().set_ah(function);
        pc.machine().interrupt(0x21);
        return cpu();
    }
    Registers& cpu() { return pc.machine().cpu(); }
    machine::Memory& memory() { return pc.machine().memory(); }

    // Writes no terminator. The cast keeps the offset within its segment, wrapping past 0xFFFF to
    // 0.
    void put_text(FarAddr at, const std::string& text) {
        for (std::size_t i = 0; i < text.size(); ++i)
            memory().write8(FarAddr{at.segment, static_cast<std::uint16_t>(at.offset + i)}, static_cast<std::uint8_t>(text[i]));
    }
    std::string text_at(FarAddr at, std::size_t count) {
        std::string out;
        for (std::size_t i = 0; i < count; ++i)
            out += static_cast<char>(memory().read8(FarAddr{at.segment, static_cast<std::uint16_t>(at.offset + i)}));
        return out;
    }

    // Declaration order matters here: pc is built on host, and bios installs itself in pc's
    // machine.
    testing_support::TestHost host;
    machine::VirtualPc pc{host, config()};
    StandInBios bios{pc.machine()};
    const FarAddr buffer{0x2000, 0x0100};
};

// After "ab" the column is 2, so the tab becomes six blanks up to column 8. The text after the
// dollar must not appear.
TEST_F(DosConsole, DisplayStringStopsAtDollarAndExpandsTabs) {
    put_text(FarAddr{0x2000, 0x0010}, "ab\tc\r\nd$never");
    cpu().ds = 0x2000;
    cpu().dx = 0x0010;
    cpu().bx = 0x1234;
    dos(0x09);
    EXPECT_EQ(bios.shown, std::string("ab      c\r\nd"));
    EXPECT_EQ(cpu().bx, 0x1234) << "the teletype's page and colour do not leak into the caller's registers";
}

TEST_F(DosConsole, DisplayCharacterGoesThroughTheTeletype) {
    for (char c : std::string("Hi\a")) {
        cpu().set_dl(static_cast<std::uint8_t>(c));
        dos(0x02);
    }
    // From column 6 the next tab stop is 8, so the tab gives two blanks. A fixed-width tab would
    // fail here.
    bios.column = 6;
    cpu().set_dl('\t');
    dos(0x02);
    EXPECT_EQ(bios.shown, std::string("Hi\a  "));
    EXPECT_EQ(bios.column, 8);
}

// size is the buffer's first byte and counts the closing carriage return, so 11 leaves room for
// ten characters. line is the expected text without that return, echo everything the teletype
// should have received.
struct LineCase {
    const char* what;
    std::uint8_t size;
    std::vector<std::uint16_t> keys;  // a character, or a scan code and a character
    std::string line;
    std::string echo;
};

class DosLineInput : public DosConsole, public ::testing::WithParamInterface<LineCase> {};

std::vector<std::uint16_t> chars(const std::string& s) { return {s.begin(), s.end()}; }
std::vector<std::uint16_t> operator+(std::vector<std::uint16_t> a, const std::vector<std::uint16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_P(DosLineInput, ReadsALineWithItsEditing) {
    const LineCase& c = GetParam();
    // Fills the buffer with 0xEE so that a byte written past the closing carriage return shows up.
    for (std::size_t i = 0; i < 20; ++i) memory().write8(FarAddr{buffer.segment, static_cast<std::uint16_t>(buffer.offset + i)}, 0xEE);
    memory().write8(buffer, c.size);
    for (std::uint16_t key : c.keys) bios.press(key);
    cpu().ds = buffer.segment;
    cpu().dx = buffer.offset;
    dos(0x0A);

    // Byte 1 holds the count, which leaves out the carriage return; the text starts at byte 2. For
    // "pic" the count is 3, followed by the three letters, the return and an untouched 0xEE.
    EXPECT_EQ(memory().read8(FarAddr{buffer.segment, static_cast<std::uint16_t>(buffer.offset + 1)}), c.line.size());
    EXPECT_EQ(text_at(FarAddr{buffer.segment, static_cast<std::uint16_t>(buffer.offset + 2)}, c.line.size() + 2),
              c.line + "\r\xEE");
    EXPECT_EQ(bios.shown, c.echo);
    EXPECT_TRUE(bios.keys.empty());
}

// In "maximum", size 4 takes "abc", answers 'd' with a bell, and after a backspace has room for
// 'x'. Escape shows a backslash, moves to a new line and drops what was typed. An extended key is
// skipped without echo. Ctrl-A is shown as ^A, two columns wide, so its one backspace rubs out
// two.
INSTANTIATE_TEST_SUITE_P(
    Cases, DosLineInput,
    ::testing::Values(
        LineCase{"plain", 11, chars("pic") + std::vector<std::uint16_t>{KEY_ENTER}, "pic", "pic\r"},
        LineCase{"backspace", 11, chars("abc") + std::vector<std::uint16_t>{KEY_BACKSPACE} + chars("d\r"), "abd",
                 "abc\b \bd\r"},
        LineCase{"backspace at the start", 11, std::vector<std::uint16_t>{KEY_BACKSPACE} + chars("a\r"), "a", "a\r"},
        LineCase{"maximum", 4, chars("abcd") + std::vector<std::uint16_t>{KEY_BACKSPACE} + chars("x\r"), "abx",
                 "abc\a\b \bx\r"},
        LineCase{"ten of ten", 11, chars("ABCDEFGHIJK\r"), "ABCDEFGHIJ", "ABCDEFGHIJ\a\r"},
        LineCase{"escape", 11, chars("ab") + std::vector<std::uint16_t>{KEY_ESC} + chars("cd\r"), "cd",
                 "ab\\\r\ncd\r"},
        LineCase{"extended keys", 11, chars("a") + std::vector<std::uint16_t>{KEY_F1} + chars("b\r"), "ab", "ab\r"},
        LineCase{"control character", 11,
                 std::vector<std::uint16_t>{KEY_CTRL_A, KEY_BACKSPACE} + chars("z\r"), "z", "^A\b \b\b \bz\r"},
        LineCase{"enter alone", 11, chars("\r"), "", "\r"}),
    [](const auto& test) {
        // Test names may hold just letters, digits and underscores, so "ten of ten" becomes
        // "ten_of_ten".
        std::string name = test.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// After 'a' the column is 1, so the tab takes seven blanks to reach 8, and a single backspace must
// erase all seven.
TEST_F(DosConsole, TabIsRubbedOutAsTheBlanksItTook) {
    memory().write8(buffer, 11);
    bios.press('a');
    bios.press(KEY_TAB);
    bios.press(KEY_BACKSPACE);
    bios.press(KEY_ENTER);
    cpu().ds = buffer.segment;
    cpu().dx = buffer.offset;
    dos(0x0A);
    std::string erase;
    for (int i = 0; i < 7; ++i) erase += "\b \b";
    EXPECT_EQ(bios.shown, "a       " + erase + "\r");
}

// The buffer holds size 11, count 5 and an old line. Because the exception comes before Enter, all
// ten bytes must be unchanged: typed characters may not reach the program's buffer early.
TEST_F(DosConsole, LineLeftUnwrittenWhenInputIsAbandoned) {
    put_text(buffer, std::string("\x0B\x05") + "OLDNAME\r");
    bios.type("new");  // and then nothing more: the key read gives up
    cpu().ds = buffer.segment;
    cpu().dx = buffer.offset;
    EXPECT_THROW(dos(0x0A), machine::MachineStop);
    EXPECT_EQ(text_at(buffer, 10), std::string("\x0B\x05") + "OLDNAME\r");
}

TEST_F(DosConsole, LineOfSizeZeroReadsNothing) {
    memory().write8(buffer, 0);
    bios.type("x");
    cpu().ds = buffer.segment;
    cpu().dx = buffer.offset;
    dos(0x0A);
    // The key is still queued, so the call returned without asking for one.
    EXPECT_EQ(bios.keys.size(), 1u);
}

// The day of the week counts from Sunday as 0. Each date result is checked before the time call,
// as both names refer to the same registers.
TEST_F(DosConsole, DateAndTimeFollowVirtualTime) {
    Registers& date = dos(0x2A);
    EXPECT_EQ(date.cx, 2024);
    EXPECT_EQ(date.dh(), 2);
    EXPECT_EQ(date.dl(), 28);
    EXPECT_EQ(date.al(), 3) << "a Wednesday";
    Registers& time = dos(0x2C);
    EXPECT_EQ(time.ch(), 23);
    EXPECT_EQ(time.cl(), 59);
    EXPECT_EQ(time.dh(), 59);
    EXPECT_EQ(time.dl(), 50);

    // 23:59:59.50 plus one second is 00:00:00.50 on Thursday the 29th; the hundredths carry over
    // unchanged.
    pc.machine().pause(machine::ticks_from_milliseconds(1'000));
    EXPECT_EQ(dos(0x2A).dl(), 29) << "2024 is a leap year";
    EXPECT_EQ(cpu().al(), 4);
    Registers& later = dos(0x2C);
    EXPECT_EQ(later.ch(), 0);
    EXPECT_EQ(later.cl(), 0);
    EXPECT_EQ(later.dh(), 0);
    EXPECT_EQ(later.dl(), 50);
}

// 61 seconds after 23:59:00 is 00:00:01, and the carry runs through day, month and year. Dates
// that do not exist or come before 1980 are refused with an exception.
TEST_F(DosConsole, SetDateTimeMovesTheClock) {
    pc.dos().set_date_time(machine::DateTime{1999, 12, 31, 23, 59, 0, 0});
    pc.machine().pause(machine::ticks_from_milliseconds(61'000));
    machine::DateTime now = pc.dos().date_time();
    EXPECT_EQ(now.year, 2000);
    EXPECT_EQ(now.month, 1);
    EXPECT_EQ(now.day, 1);
    EXPECT_EQ(now.minute, 0);
    EXPECT_EQ(now.second, 1);
    EXPECT_THROW(pc.dos().set_date_time(machine::DateTime{2023, 2, 29}), std::invalid_argument);
    EXPECT_THROW(pc.dos().set_date_time(machine::DateTime{1979, 12, 31}), std::invalid_argument);
}

// Bad values return 0xFF in AL and good ones 0. DX holds month and day, so 0x0C1F is December
// 31st; for the time, CX holds hour and minute and DH the seconds.
TEST_F(DosConsole, SetDateAndTimeServicesCheckTheirValues) {
    cpu().cx = 2023;
    cpu().dx = 0x021D;  // February 29th
    EXPECT_EQ(dos(0x2B).al(), 0xFF);
    EXPECT_EQ(pc.dos().date_time().year, 2024);
    cpu().cx = 2030;
    cpu().dx = 0x0C1F;
    EXPECT_EQ(dos(0x2B).al(), 0x00);
    cpu().cx = 0x0C22;  // 12:34
    cpu().dx = 0x3C00;  // 60 seconds
    EXPECT_EQ(dos(0x2D).al(), 0xFF);
    // CX is not loaded again, so 12:34 must have survived the refused call.
    cpu().dx = 0x0500;
    EXPECT_EQ(dos(0x2D).al(), 0x00);
    machine::DateTime now = pc.dos().date_time();
    EXPECT_EQ(now.year, 2030);
    EXPECT_EQ(now.month, 12);
    EXPECT_EQ(now.day, 31);
    EXPECT_EQ(now.hour, 12);
    EXPECT_EQ(now.minute, 34);
    EXPECT_EQ(now.second, 5);
}

// Month 13 has to be caught while the PC is being constructed, before any program could ask for
// the date.
TEST(DosClock, StartTimeThatDosCannotHoldIsRefused) {
    testing_support::TestHost host;
    machine::DosConfig config;
    config.start_time = machine::DateTime{2024, 13, 1};
    EXPECT_THROW(machine::VirtualPc(host, config), std::invalid_argument);
}

// Both pairs are set through DS:DX and read back through ES:BX, so the values cannot simply be
// left over in the registers that are checked.
TEST_F(DosConsole, TransferAddressAndVectors) {
    cpu().ds = 0x1234;
    cpu().dx = 0x0056;
    dos(0x1A);
    Registers& dta = dos(0x2F);
    EXPECT_EQ((FarAddr{dta.es, dta.bx}), (FarAddr{0x1234, 0x0056}));

    cpu().set_al(0x1C);
    cpu().ds = 0x2345;
    cpu().dx = 0x0678;
    dos(0x25);
    EXPECT_EQ(pc.machine().vector(0x1C), (FarAddr{0x2345, 0x0678}));
    cpu().set_al(0x1C);
    Registers& v = dos(0x35);
    EXPECT_EQ((FarAddr{v.es, v.bx}), (FarAddr{0x2345, 0x0678}));
}

// DOS 2.10, with the major number in AL and the minor in AH.
TEST_F(DosConsole, VersionAndDefaultDrive) {
    Registers& version = dos(0x30);
    EXPECT_EQ(version.al(), 2);
    EXPECT_EQ(version.ah(), 10);
    EXPECT_EQ(dos(0x19).al(), 0) << "drive A";
}

TEST_F(DosConsole, UnknownFunctionSetsCarryAndClearsAl) {
    // Carry and AL start with the opposite of what is expected, so the call itself must have
    // changed them.
    cpu().set_flag(machine::flag::CARRY, false);
    cpu().set_al(0x55);
    Registers& r = dos(0x99);
    EXPECT_EQ(r.al(), 0);
    EXPECT_TRUE(r.flag_set(machine::flag::CARRY));

    cpu().set_flag(machine::flag::CARRY, false);
    EXPECT_FALSE(dos(0x19).flag_set(machine::flag::CARRY)) << "a known function leaves the caller's carry";
}

// Catches the exception by hand because its reason matters too: this must be a fault and not an
// ordinary end. FAIL covers the case where the call returns.
TEST_F(DosConsole, TerminationWithNoProgramRunningStopsTheMachine) {
    try {
        dos(0x4C);
        FAIL() << "expected the machine to stop";
    } catch (const machine::MachineStop& stop) {
        EXPECT_EQ(stop.reason, machine::MachineStop::Reason::fault);
    }
}

}  // namespace
