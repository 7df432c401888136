// Programs in the virtual DOS: loading behind a program segment prefix, the
// arena, ordinary termination, staying resident, and runs inside runs. A
// program here is a small image whose routines are test lambdas.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "machine/pc.h"
#include "support/test_host.h"

namespace {

using machine::ArenaBlock;
using machine::FarAddr;
using machine::Machine;
using machine::Registers;

constexpr std::uint16_t ARENA_START = machine::Dos::ARENA_START;
// The PSP fills 0x10 paragraphs (256 bytes), so the image starts that far above the first free
// paragraph.
constexpr std::uint16_t CODE = ARENA_START + 0x10;  // where the first program's load image lands

// Fixture that boots a virtual PC on a test host and captures what DOS prints. A test builds an
// image with program(), registers it with add_program and starts it by name with run(). The
// image's lambda then executes in the middle of run(), records what it sees in locals captured by
// reference, and the checks follow once run() has returned.
class DosPrograms : public ::testing::Test {
protected:
    DosPrograms() {
        // Takes the place of the INT 10h video service, so characters that DOS prints through
        // function 0Eh collect in `shown`. Other functions are ignored.
        machine().routines().add(TELETYPE, "test: teletype", [this](Machine& m) {
            if (m.cpu().ah() == 0x0E) shown += static_cast<char>(m.cpu().al());
        });
        machine().set_vector(0x10, TELETYPE);
    }

    static machine::DosConfig config() {
        machine::DosConfig c;
        // Only drive A is mapped here. The check on AX at entry relies on drive B staying
        // unmapped.
        c.drives[0] = std::filesystem::temp_directory_path();
        return c;
    }

    Machine& machine() { return pc.machine(); }
    machine::Dos& dos() { return pc.dos(); }

    // A program of `paragraphs` of load image whose entry (offset 0) runs `entry`.
    static machine::ProgramImage program(const std::string& name, std::uint16_t paragraphs,
                                         std::function<void(Machine&)> entry) {
        machine::ProgramImage image;
        image.name = name;
        image.load_paragraphs = paragraphs;
        // The stack segment is relative to the load image, so 0 puts SS on the same segment as CS.
        image.stack_segment = 0;
        // The stack starts at the end of the image: 4 paragraphs give 0x40. The cast keeps 16
        // bits, so an image of 0x1000 paragraphs gets 0, and its first push wraps to the top of
        // the segment.
        image.stack_pointer = static_cast<std::uint16_t>(paragraphs * 16);
        image.entry_offset = 0;
        // The entry offset must have a routine registered at it, or run() throws; NOENTRY below
        // checks that.
        image.code.push_back({0, "entry", std::move(entry)});
        return image;
    }

    static void dos_call(Machine& m, std::uint8_t function) {
        m.cpu().set_ah(function);
        m.interrupt(0x21);
    }
    // The exit at offset 0 of the PSP, as a program reaches it with a far jump.
    static void exit_through_psp(Machine& m, std::uint16_t psp) { m.call_far(FarAddr{psp, 0}); }
    // INT 27h takes the PSP segment from CS and the number of bytes to keep from DX. The count
    // starts at the PSP, not at the image.
    static void stay_resident(Machine& m, std::uint16_t psp, std::uint16_t bytes) {
        m.cpu().cs = psp;
        m.cpu().dx = bytes;
        m.interrupt(0x27);
    }

    // The untouched arena: one ownerless block from ARENA_START up to segment 0xA000, the 640 KB
    // line. Comparing against it after a run shows that nothing leaked and that neighbouring free
    // blocks were merged again.
    std::vector<ArenaBlock> all_free() const { return {{ARENA_START, 0xA000 - ARENA_START, 0, false, ""}}; }
    static void expect_arena(const std::vector<ArenaBlock>& got, const std::vector<ArenaBlock>& want) {
        // A size mismatch leaves this helper before the loop can index past the end of `want`. The
        // calling test still carries on.
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].segment, want[i].segment) << i;
            EXPECT_EQ(got[i].paragraphs, want[i].paragraphs) << i;
            EXPECT_EQ(got[i].owner, want[i].owner) << i;
            EXPECT_EQ(got[i].resident, want[i].resident) << i;
            EXPECT_EQ(got[i].program, want[i].program) << i;
        }
    }

    // Lies above segment 0xA000, where the arena ends, so no program can be loaded over it.
    static constexpr FarAddr TELETYPE{0xC800, 0x0000};
    testing_support::TestHost host;
    // Built from `host`, which therefore has to be declared first.
    machine::VirtualPc pc{host, config()};
    std::string shown;
};

TEST_F(DosPrograms, ProgramEndingThroughItsPspGivesBackItsMemory) {
    Registers at_entry;
    machine::FarAddr dta_at_entry;
    std::uint16_t psp_at_entry = 0;
    auto image = program("HELLO", 4, [&](Machine& m) {
        // Saved before any DOS call, because function 2Fh returns its answer in ES:BX and DS is
        // changed below.
        at_entry = m.cpu();
        dos_call(m, 0x2F);
        dta_at_entry = {m.cpu().es, m.cpu().bx};
        psp_at_entry = dos().current_psp();
        // Function 09h prints from DS:DX up to a '$'. The text sits at offset 0x10 of the image,
        // so DS has to be the code segment instead of the PSP.
        m.cpu().ds = m.cpu().cs;
        m.cpu().dx = 0x10;
        dos_call(m, 0x09);
        // Uses the saved DS, since the live one no longer holds the PSP. The call must unwind out
        // of the lambda, so the next line is reached only if termination fails.
        exit_through_psp(m, at_entry.ds);
        ADD_FAILURE() << "the exit came back";
    });
    // Sixteen filler bytes push the text to offset 0x10. An image loaded at the wrong place would
    // show X's or miss the text.
    image.load_image = {'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X',
                        'H', 'e', 'l', 'l', 'o', '$'};
    dos().add_program(image);

    Registers& r = machine().cpu();
    r.bx = 0x1234;
    r.ds = 0x0BAD;
    // `r` refers to the live registers, so a copy is needed to compare with after the run.
    Registers before = r;
    // Registered as HELLO and run as hello: the lookup ignores case.
    EXPECT_EQ(dos().run("hello", ""), 0);

    EXPECT_EQ(shown, "Hello");
    EXPECT_EQ(at_entry.ds, ARENA_START);
    EXPECT_EQ(at_entry.es, ARENA_START);
    EXPECT_EQ(at_entry.cs, CODE);
    EXPECT_EQ(at_entry.ss, CODE);
    EXPECT_EQ(at_entry.sp, 0x40);
    EXPECT_EQ(dta_at_entry, (FarAddr{ARENA_START, 0x80}));
    EXPECT_EQ(psp_at_entry, ARENA_START);

    EXPECT_EQ(machine().cpu(), before) << "the caller's registers come back";
    EXPECT_EQ(dos().current_psp(), 0);
    expect_arena(dos().arena(), all_free());
    // Both the entry routine and the exit at PSP:0 must be unregistered, or a later program loaded
    // at the same segments would meet stale code.
    EXPECT_EQ(machine().routines().find(FarAddr{CODE, 0}), nullptr);
    EXPECT_EQ(machine().routines().find(FarAddr{ARENA_START, 0}), nullptr);
}

TEST_F(DosPrograms, PspHoldsTheExitTheMemoryEndAndTheTail) {
    std::vector<std::uint8_t> psp;
    std::uint16_t ax_at_entry = 0;
    std::uint8_t version_through_psp = 0;
    auto image = program("SHOW", 2, [&](Machine& m) {
        ax_at_entry = m.cpu().ax;
        std::uint16_t seg = m.cpu().ds;
        auto bytes = m.memory().span(FarAddr{seg, 0}, 256);
        // Copied while the program is still running, because the checks happen after its memory
        // has been given back.
        psp.assign(bytes.begin(), bytes.end());
        m.cpu().set_ah(0x30);
        // The far call reaches INT 21h followed by a far return at PSP:50h, so AH=30h has to come
        // back with the version in AL.
        m.call_far(FarAddr{seg, 0x50});
        version_through_psp = m.cpu().al();
        dos_call(m, 0x00);
    });
    image.max_extra_paragraphs = 0x100;
    dos().add_program(image);
    const std::string tail = " pic.bsv b:x.pat /b";
    dos().run("SHOW", tail);

    ASSERT_EQ(psp.size(), 256u);
    EXPECT_EQ(psp[0x00], 0xCD);
    EXPECT_EQ(psp[0x01], 0x20);
    // The little-endian word at offset 2 is the first segment past the program: 0x10 for the PSP,
    // 2 for the image and 0x100 extra, 0x112 paragraphs above ARENA_START.
    EXPECT_EQ(psp[0x02] | (psp[0x03] << 8), ARENA_START + 0x10 + 2 + 0x100);
    EXPECT_EQ(psp[0x50], 0xCD);
    EXPECT_EQ(psp[0x51], 0x21);
    EXPECT_EQ(psp[0x52], 0xCB);
    // The first two words of the tail are parsed into file control blocks at 5Ch and 6Ch: a drive
    // byte (0 for none given, 2 for B), then the name padded to 8 characters and the extension to
    // 3, in upper case.
    EXPECT_EQ(psp[0x5C], 0);
    EXPECT_EQ(std::string(psp.begin() + 0x5D, psp.begin() + 0x68), "PIC     BSV");
    EXPECT_EQ(psp[0x6C], 2);
    EXPECT_EQ(std::string(psp.begin() + 0x6D, psp.begin() + 0x78), "X       PAT");
    // AL reports on the first name's drive and AH on the second's, with FFh for an invalid one.
    EXPECT_EQ(ax_at_entry, 0xFF00) << "drive B is not mapped";
    // The length byte does not count the closing carriage return.
    EXPECT_EQ(psp[0x80], tail.size());
    EXPECT_EQ(std::string(psp.begin() + 0x81, psp.begin() + 0x81 + static_cast<std::ptrdiff_t>(tail.size())), tail);
    EXPECT_EQ(psp[0x81 + tail.size()], '\r');
    EXPECT_EQ(version_through_psp, 2) << "the DOS call at offset 0x50";
}

TEST_F(DosPrograms, ProgramGetsWhatItsHeaderAsks) {
    std::vector<ArenaBlock> during;
    auto image = program("SMALL", 3, [&](Machine& m) {
        during = dos().arena();
        m.cpu().set_al(7);
        dos_call(m, 0x4C);
    });
    image.min_extra_paragraphs = 0x10;
    image.max_extra_paragraphs = 0x40;
    dos().add_program(image);
    EXPECT_EQ(dos().run("SMALL", ""), 7) << "the exit code of function 4Ch";

    // With plenty of memory free the program gets its maximum, not its minimum: 0x10 + 3 + 0x40 =
    // 0x53 paragraphs.
    std::uint16_t size = 0x10 + 3 + 0x40;
    expect_arena(during, {{ARENA_START, size, ARENA_START, false, "SMALL"},
                          {static_cast<std::uint16_t>(ARENA_START + size), static_cast<std::uint16_t>(0xA000 - ARENA_START - size), 0, false, ""}});
    expect_arena(dos().arena(), all_free());
    // Function 4Dh hands back the last exit code in AL, and 0 in AH for an ordinary end.
    machine().cpu().set_ah(0x4D);
    machine().interrupt(0x21);
    EXPECT_EQ(machine().cpu().al(), 7);
    EXPECT_EQ(machine().cpu().ah(), 0);
}

TEST_F(DosPrograms, EntryThatReturnsEndsTheProgram) {
    dos().add_program(program("RET", 1, [](Machine&) {}));
    EXPECT_EQ(dos().run("RET", ""), 0);
    expect_arena(dos().arena(), all_free());
}

// The bytes requested through INT 27h and the paragraphs that must stay allocated, PSP included.
struct KeepCase {
    std::uint16_t bytes;
    std::uint16_t paragraphs;
};

class DosResident : public DosPrograms, public ::testing::WithParamInterface<KeepCase> {};

TEST_P(DosResident, KeepsExactlyWhatItAsksRoundedUpToParagraphs) {
    const KeepCase& c = GetParam();
    int handler_calls = 0;
    auto image = program("CHROMA", 0x1000, [&](Machine& m) { stay_resident(m, m.cpu().ds, c.bytes); });
    // Offset 0x100 survives even the smallest case: 63 paragraphs less 16 for the PSP leave 0x2F0
    // bytes of image. Offset 0xFFF0 lies beyond what the largest case keeps, 0xEE70 bytes.
    image.code.push_back({0x0100, "handler", [&](Machine&) { ++handler_calls; }});
    image.code.push_back({0xFFF0, "beyond", [](Machine&) {}});
    dos().add_program(image);
    EXPECT_EQ(dos().run("CHROMA", "/b"), 0);

    auto rest = static_cast<std::uint16_t>(ARENA_START + c.paragraphs);
    expect_arena(dos().arena(), {{ARENA_START, c.paragraphs, ARENA_START, true, "CHROMA"},
                                 {rest, static_cast<std::uint16_t>(0xA000 - rest), 0, false, ""}});
    machine().call_far(FarAddr{CODE, 0x0100});
    EXPECT_EQ(handler_calls, 1) << "the resident code stays callable";
    EXPECT_EQ(machine().routines().find(FarAddr{CODE, 0xFFF0}), nullptr) << "code beyond what is kept is gone";
    EXPECT_NE(machine().routines().find(FarAddr{CODE, 0}), nullptr);
}

// 61,296 and 44,912 divide evenly by 16. 1,000 / 16 is 62.5, so that case proves the rounding up
// to 63.
INSTANTIATE_TEST_SUITE_P(Cases, DosResident,
                         ::testing::Values(KeepCase{61'296, 0xEF7}, KeepCase{44'912, 0xAF7}, KeepCase{1'000, 63}));

TEST_F(DosPrograms, KeepProcessKeepsParagraphsAndTheNextProgramLoadsAbove) {
    auto image = program("TSR", 0x20, [](Machine& m) {
        // Function 31h counts in paragraphs from the PSP: 0x10 for it and 0x20 for the image keep
        // the whole program. AL is the exit code.
        m.cpu().dx = 0x30;
        m.cpu().set_al(5);
        dos_call(m, 0x31);
    });
    dos().add_program(image);
    EXPECT_EQ(dos().run("TSR", ""), 5);

    std::uint16_t next_psp = 0;
    dos().add_program(program("NEXT", 1, [&](Machine& m) {
        next_psp = m.cpu().ds;
        exit_through_psp(m, next_psp);
    }));
    dos().run("NEXT", "");
    // The next PSP takes the first paragraph after the resident block, with no gap between them.
    EXPECT_EQ(next_psp, ARENA_START + 0x30);
    expect_arena(dos().arena(), {{ARENA_START, 0x30, ARENA_START, true, "TSR"},
                                 {ARENA_START + 0x30, 0xA000 - ARENA_START - 0x30, 0, false, ""}});
}

TEST_F(DosPrograms, ProgramRunsInsideAnotherAndBothComeBack) {
    std::uint16_t outer_psp = 0, inner_psp = 0;
    int inner_code = -1;
    FarAddr outer_dta_after{};
    Registers outer_after;
    auto outer = program("OUTER", 2, [&](Machine& m) {
        outer_psp = m.cpu().ds;
        // Moves the disk transfer area to 3000:0040. INNER starts with one of its own, so finding
        // this address again afterwards proves that it is kept per program.
        m.cpu().ds = 0x3000;
        m.cpu().dx = 0x0040;
        dos_call(m, 0x1A);
        m.cpu().si = 0x5151;
        inner_code = dos().run("INNER", "");
        outer_after = m.cpu();
        dos_call(m, 0x2F);
        outer_dta_after = {m.cpu().es, m.cpu().bx};
        EXPECT_EQ(dos().current_psp(), outer_psp);
        m.interrupt(0x20);
    });
    // Without extra paragraphs OUTER holds just 0x12 (PSP and image), which leaves room for INNER
    // and fixes its PSP at outer_psp + 0x12.
    outer.max_extra_paragraphs = 0;
    dos().add_program(outer);
    dos().add_program(program("INNER", 1, [&](Machine& m) {
        inner_psp = m.cpu().ds;
        EXPECT_EQ(dos().current_psp(), inner_psp);
        m.cpu().set_al(3);
        dos_call(m, 0x4C);
    }));

    // INNER's exit code 3 must end only INNER and not leak into OUTER's result.
    EXPECT_EQ(dos().run("OUTER", ""), 0);
    EXPECT_EQ(inner_code, 3);
    EXPECT_EQ(inner_psp, outer_psp + 0x12);
    EXPECT_EQ(outer_dta_after, (FarAddr{0x3000, 0x0040}));
    EXPECT_EQ(outer_after.si, 0x5151);
    EXPECT_EQ(outer_after.ds, 0x3000);
    EXPECT_EQ(dos().current_psp(), 0);
    expect_arena(dos().arena(), all_free());
}

TEST_F(DosPrograms, TooLittleMemoryIsRefusedAndChangesNothing) {
    auto image = program("HUGE", 0x1000, [](Machine&) { ADD_FAILURE() << "ran"; });
    // 0x10 + 0x1000 + 0x9000 = 0xA010 paragraphs, more than lie below segment 0xA000 altogether.
    image.min_extra_paragraphs = 0x9000;
    dos().add_program(image);
    EXPECT_THROW(dos().run("HUGE", ""), std::runtime_error);
    expect_arena(dos().arena(), all_free());
    EXPECT_EQ(machine().routines().find(FarAddr{CODE, 0}), nullptr);
    EXPECT_EQ(dos().current_psp(), 0);
}

TEST(DosMemory, SmallerMemoryEndsTheArenaSooner) {
    testing_support::TestHost host;
    machine::DosConfig config;
    config.memory_kb = 64;
    machine::VirtualPc pc(host, config);
    // 64 KB is 0x1000 paragraphs of 16 bytes.
    EXPECT_EQ(pc.dos().arena_end(), 0x1000);
    ASSERT_EQ(pc.dos().arena().size(), 1u);
    EXPECT_EQ(pc.dos().arena()[0].paragraphs, 0x1000 - ARENA_START);

    machine::ProgramImage image;
    image.name = "BIG";
    // With its PSP this needs 0x910 paragraphs. Refusal for lack of room thus depends on
    // ARENA_START lying above 0x6F0.
    image.load_paragraphs = 0x900;
    image.code.push_back({0, "entry", [](Machine&) {}});
    pc.dos().add_program(image);
    EXPECT_THROW(pc.dos().run("BIG", ""), std::runtime_error);
}

TEST_F(DosPrograms, BadRequestsAreClearErrors) {
    EXPECT_THROW(dos().run("NOSUCH", ""), std::runtime_error);

    dos().add_program(program("OK", 1, [](Machine&) {}));
    // The tail area at PSP:80h has 128 bytes. The length byte and the carriage return leave 126
    // for text, so 127 is the first length refused.
    EXPECT_THROW(dos().run("OK", std::string(127, 'x')), std::runtime_error);
    EXPECT_EQ(dos().run("OK", std::string(126, 'x')), 0);

    auto outside = program("OUTSIDE", 1, [](Machine&) {});
    // One paragraph covers offsets 0 to 0xF, which makes 0x10 the first offset outside the image.
    outside.code.push_back({0x10, "past the image", [](Machine&) {}});
    dos().add_program(outside);
    EXPECT_THROW(dos().run("OUTSIDE", ""), std::runtime_error);

    auto no_entry = program("NOENTRY", 1, [](Machine&) {});
    no_entry.entry_offset = 4;
    dos().add_program(no_entry);
    EXPECT_THROW(dos().run("NOENTRY", ""), std::runtime_error);
    expect_arena(dos().arena(), all_free());
}

}  // namespace

namespace {

struct ExecCase {
    // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    std::string typed;          // the name as the caller hands it
    // Size of CHILD, the program registered in every case; the name typed may still miss it.
    std::uint16_t load_paragraphs;
    bool runs;
    std::uint16_t error;        // AX when carry is set
};

class DosExec : public DosPrograms, public ::testing::WithParamInterface<ExecCase> {};

// Function 4Bh: the ASCIIZ name at DS:DX, at ES:BX the block whose second
// word (a far pointer) gives the tail: a length, the characters, CR.
TEST_P(DosExec, RunsTheNamedProgramWithTheTailOrSaysWhyNot) {
    const ExecCase& c = GetParam();
    std::string tail_seen;
    bool ran = false;
    dos().add_program(program("CHILD", c.load_paragraphs, [&](Machine& m) {
        ran = true;
        for (std::uint16_t i = 0; i < m.memory().read8(FarAddr{m.cpu().ds, 0x80}); ++i)
            tail_seen.push_back(static_cast<char>(m.memory().read8(FarAddr{m.cpu().ds, static_cast<std::uint16_t>(0x81 + i)})));
        m.cpu().set_al(7);
        dos_call(m, 0x4C);
    }));
    Registers after;
    std::uint16_t exit_code = 0;
    // The parent asks for no more than its image, leaving the rest for the child.
    auto parent = program("PARENT", 0x20, [&](Machine& m) {
        // DS is the parent's PSP at entry, so offset 0x100 is the start of its own image. The data
        // written below stays inside its 0x30 paragraphs.
        const std::uint16_t seg = m.cpu().ds;
        auto put = [&](std::uint16_t at, const std::string& s) {
            for (std::uint16_t i = 0; i < s.size(); ++i) m.memory().write8(FarAddr{seg, static_cast<std::uint16_t>(at + i)}, static_cast<std::uint8_t>(s[i]));
        };
        put(0x100, c.typed + '\0');
        // Length byte 4, four characters and the carriage return, which the length leaves out.
        put(0x120, std::string("\x04 x/Y\r", 6));
        // The parameter block: a zero environment word (pass on the caller's environment), then
        // the tail's address, offset before segment.
        m.memory().write16(FarAddr{seg, 0x140}, 0);
        m.memory().write16(FarAddr{seg, 0x142}, 0x120);
        m.memory().write16(FarAddr{seg, 0x144}, seg);
        m.cpu().es = seg;
        m.cpu().bx = 0x140;
        m.cpu().dx = 0x100;
        m.cpu().set_al(0);
        dos_call(m, 0x4B);
        // Copied at once, because function 4Dh overwrites the AX that holds the error code.
        after = m.cpu();
        dos_call(m, 0x4D);
        exit_code = m.cpu().al();
        // Function 4Ch takes whatever 4Dh left in AL as the parent's own exit code, which the test
        // does not check.
        dos_call(m, 0x4C);
    });
    parent.max_extra_paragraphs = 0;
    dos().add_program(parent);
    dos().run("PARENT", "");
    EXPECT_EQ(ran, c.runs);
    EXPECT_EQ(after.flag_set(machine::flag::CARRY), !c.runs);
    if (c.runs) {
        EXPECT_EQ(tail_seen, " x/Y");
        EXPECT_EQ(exit_code, 7);
    } else {
        EXPECT_EQ(after.ax, c.error);
    }
}

// Error 2 is DOS's "file not found" and 8 its "insufficient memory". TooLarge needs 0x9F10
// paragraphs with its PSP, which cannot fit beside the parent. A:CHILD.COM must find the program
// registered as plain CHILD.
INSTANTIATE_TEST_SUITE_P(Names, DosExec,
                         ::testing::Values(ExecCase{"ByItsName", "child", 0x20, true, 0},
                                           ExecCase{"WithDriveAndExtension", "A:CHILD.COM", 0x20, true, 0},
                                           ExecCase{"Unknown", "ORPHAN", 0x20, false, 2},
                                           ExecCase{"TooLarge", "CHILD", 0x9F00, false, 8}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
