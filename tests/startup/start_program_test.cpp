/*
 * Apart from one table check of the switch decision, the tests run CHROMA on a fresh emulated PC
 * with a chosen command tail and then read the outcome from the machine: screen text, BIOS data,
 * interrupt vectors and the DOS memory arena. A segment from the arena or from the list of
 * resident copies leads to the editor's state through context_of. Vectors to be compared must be
 * read before the run, and whatever has to happen during it must be queued with after_ms first.
 */
#include <gtest/gtest.h>

#include "support/chroma_fixture.h"
#include "machine/display/snapshots.h"
#include "platform/memory.h"
#include "raster/pen_record.h"
#include "control/memory_layout.h"
#include "startup/start_program.h"
#include "control/continuation.h"
#include "control/way_of_running.h"

using startup_tests::ChromaFixture;
namespace layout = chroma::layout;

namespace {

// A far address in the code of the copy loaded at psp. Segments count paragraphs of 16 bytes, so
// the code's distance from the PSP is added to the segment and the entry's offset stays as it is.
machine::FarAddr code_address(std::uint16_t psp, std::uint16_t offset) {
    return {static_cast<std::uint16_t>(psp + layout::CODE_PARAGRAPH), offset};
}

// Finds the row by skipping that many newlines, then drops trailing blanks, which the comparisons
// therefore never see. For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so
// the result is an empty string.
std::string text_line(machine::Machine& m, int row) {
    std::string page = machine::text_page_utf8(m.memory());
    std::size_t start = 0;
    for (int r = 0; r < row; ++r) start = page.find('\n', start) + 1;
    std::string line = page.substr(start, page.find('\n', start) - start);
    return line.substr(0, line.find_last_not_of(' ') + 1);
}

bool all_zero(std::span<const std::uint8_t> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

}  // namespace

TEST(StartProgram, TheFirstTwoCharactersOfTheTailChooseTheWay) {
    using chroma::WayOfRunning;
    struct Case {
        const char* tail;
        WayOfRunning way;
    } cases[] = {
        {"/b", WayOfRunning::resident_with_form},    {"/B", WayOfRunning::resident_with_form},
        {"/x", WayOfRunning::resident_without_form}, {"/X", WayOfRunning::stand_alone},
        {" /b", WayOfRunning::stand_alone},          {"", WayOfRunning::stand_alone},
        {"/q", WayOfRunning::stand_alone},           {"b/", WayOfRunning::stand_alone},
    };
    for (const Case& c : cases) {
        // The carriage returns make t[1] exist for every tail and mark the end of a short one: the
        // empty tail is judged by two of them.
        std::string t = std::string(c.tail) + "\r\r";
        EXPECT_EQ(chroma::way_of_running(t[0], t[1]), c.way) << '"' << c.tail << '"';
    }
}

TEST(StartProgram, StandAloneShowsItsBannerThenTheMenuWithAClearedPictureAndTheDefaultSettings) {
    ChromaFixture f;
    std::vector<std::uint8_t> during_pause;
    // The menu has replaced the banner by the time run returns, so the picture is copied from
    // inside the pause; an empty vector afterwards means the callback did not run.
    f.host().after_ms(1000, [&](machine::Machine& m) {
        auto fb = m.memory().frame_buffer();
        during_pause.assign(fb.begin(), fb.end());
    });
    f.run("CHROMA", "");

    // The banner's first line in 40-column graphics text: five blank cells, then "The".
    ASSERT_EQ(during_pause.size(), 0x4000u);
    // Graphics memory holds the even rows from 0 and the odd rows from 0x2000, 80 bytes each. Row
    // 5 is thus at 0x2000 + 2 * 80 = 0x20A0.
    auto row_bytes = [&](int y) { return std::span<const std::uint8_t>(during_pause).subspan((y % 2) * 0x2000 + (y / 2) * 80, 80); };
    bool banner_seen = false;
    // A cell is 8 pixels wide at two bits a pixel, so it takes two bytes: five blank cells fill
    // bytes 0 to 9 and the word's three cells bytes 10 to 15. Ink is gathered over all the rows
    // because a single row of the glyphs may be empty.
    for (int y = 0; y < 16; ++y) {
        EXPECT_TRUE(all_zero(row_bytes(y).subspan(0, 10))) << "row " << y;
        banner_seen |= !all_zero(row_bytes(y).subspan(10, 6));
    }
    EXPECT_TRUE(banner_seen);

    // The menu is up, in 80 x 25 text mode, waiting for its keys.
    EXPECT_EQ(f.machine().memory().read8(0x449), 3);
    EXPECT_EQ(text_line(f.machine(), 15), "  \u2588\u2588\u2588    Picture!      <--  Undo Last Op.  Current Mode is  Dot");
    ASSERT_TRUE(f.chroma_copies().empty());  // not resident: the copy still runs
    const machine::ArenaBlock* block = nullptr;
    // The list is held in a local because block points into it and is used long after the loop.
    auto arena = f.pc().dos().arena();
    for (const auto& b : arena)
        if (b.program == "CHROMA") block = &b;
    ASSERT_NE(block, nullptr);
    chroma::Context ctx = f.context_of(block->segment);
    const chroma::EditorState& s = ctx.state;
    EXPECT_EQ(s.palette, 0);
    EXPECT_EQ(s.background, 0);
    EXPECT_EQ(s.current_colour, 1);
    EXPECT_EQ(s.speed, 4);
    EXPECT_EQ(s.pens[chroma::PEN_LIVE].x, 160);
    EXPECT_EQ(s.pens[chroma::PEN_LIVE].y, 100);
    EXPECT_NE(s.form_buffer_segment, 0);
    EXPECT_EQ(s.undo_copy_segment, block->segment + layout::UNDO_COPY_PARAGRAPH);
    EXPECT_EQ(s.form_buffer_segment, block->segment + layout::FORM_BUFFER_PARAGRAPH);
    // The picture went into the undo copy on the way to the menu.
    EXPECT_TRUE(all_zero(f.machine().memory().span(machine::FarAddr{s.undo_copy_segment, 0}, 0x4000)));
    EXPECT_EQ(f.machine().vector(9), code_address(block->segment, layout::EDITOR_KEYBOARD_ISR_ENTRY));
    EXPECT_EQ(f.machine().vector(0x1C), code_address(block->segment, layout::CLOCK_TICK_ENTRY));
    // Bits 4 and 5 of the BIOS equipment word give the initial video mode; 0x20 is 80-column
    // colour.
    EXPECT_EQ(f.machine().memory().read16(0x410) & 0x30, 0x20);
    EXPECT_EQ(f.pc().dos().transfer_address(),
              platform::memory::address_of_field(ctx.state_address, ctx.state, ctx.state.record_buffer));
}

TEST(StartProgram, ResidentWaysKeepTheirMemoryAndRewriteTheTail) {
    // The two sizes lie 61,296 - 44,912 = 16,384 bytes apart, the 0x4000 bytes of one picture, and
    // only the larger comes with a form buffer. The tail /xyz shows that characters after the
    // second do not matter.
    struct Case {
        const char* tail;
        std::uint32_t bytes;
        bool form;
    } cases[] = {{"/b", 61296, true}, {"/B", 61296, true}, {"/x", 44912, false}, {"/xyz", 44912, false}};
    for (const Case& c : cases) {
        ChromaFixture f;
        machine::FarAddr bios_keyboard = f.machine().vector(9);
        f.run("CHROMA", c.tail);
        auto copies = f.chroma_copies();
        ASSERT_EQ(copies.size(), 1u) << c.tail;
        std::uint16_t psp = copies[0];
        for (const auto& b : f.pc().dos().arena())
            if (b.segment == psp) {
                EXPECT_TRUE(b.resident);
                EXPECT_EQ(std::uint32_t{b.paragraphs} * 16, c.bytes) << c.tail;
            }
        // The tail begins at offset 0x81 of the PSP. After /x the byte at 0x82 reads 'b' too, so
        // the tail no longer tells which of the two ways was chosen.
        EXPECT_EQ(f.machine().memory().read8(machine::FarAddr{psp, 0x81}), '/');
        EXPECT_EQ(f.machine().memory().read8(machine::FarAddr{psp, 0x82}), 'b');
        chroma::Context ctx = f.context_of(psp);
        EXPECT_EQ(ctx.state.form_buffer_segment != 0, c.form) << c.tail;
        EXPECT_EQ(ctx.state.hot_key_countdown, 3);
        EXPECT_EQ(f.machine().vector(9), code_address(psp, layout::RESIDENT_KEYBOARD_ISR_ENTRY));
        EXPECT_EQ(machine::FarAddr::from_dword(ctx.state.saved_keyboard_vector), bios_keyboard);
        // The undo copy is cleared at installation, its pen in the middle.
        EXPECT_TRUE(all_zero(f.machine().memory().span(machine::FarAddr{ctx.state.undo_copy_segment, 0}, 0x4000)));
        EXPECT_EQ(ctx.state.pens[chroma::PEN_UNDO].x, 160);
        EXPECT_EQ(ctx.state.pens[chroma::PEN_UNDO].y, 100);
    }
}

TEST(StartProgram, TheResidentBannerLineForLine) {
    ChromaFixture f;
    f.run("CHROMA", "/b");
    const char* expected[] = {
        "     The Chromatoscribe (tm)",
        "     System Enhancement Mode",
        "",
        "",
        "Instructions :",
        "     Anytime graphics exist on the screen which you would",
        "like to edit with KRO, simultaneoulsy press CTRL, ALT, and the big",
        "PLUS key on the numeric keypad.  KRO will take over and you will see",
        "the familiar cross-hair cursor.  To go to the menu just press the PLUS key",
        "again.",
        "",
        "",
    };
    for (int row = 0; row < 12; ++row) EXPECT_EQ(text_line(f.machine(), row), expected[row]) << "row " << row;
    EXPECT_EQ(f.machine().memory().read8(0x451), 11);  // the cursor's row after the last empty line
}

TEST(StartProgram, TailsThatAreNotASwitchRunStandAlone) {
    for (const char* tail : {"/X", " /b", " b", "/q"}) {
        ChromaFixture f;
        f.run("CHROMA", tail);
        EXPECT_TRUE(f.chroma_copies().empty()) << tail;
        EXPECT_EQ(f.machine().memory().read8(0x449), 3) << tail << ": the menu of a stand-alone run";
    }
}

TEST(StartProgram, TooLittleMemoryIsRefusedWithNothingInstalled) {
    // The sizes close in on the limits: a stand-alone run is refused at 87 KB and starts at 88,
    // and at 72 KB /x fits while /b, which keeps 16 KB more, does not.
    struct Case {
        std::uint16_t memory_kb;
        const char* tail;
        bool starts;
    } cases[] = {{64, "/b", false}, {64, "", false}, {72, "/x", true}, {72, "/b", false}, {87, "", false}, {88, "", true}};
    for (const Case& c : cases) {
        ChromaFixture f(c.memory_kb);
        machine::FarAddr bios_keyboard = f.machine().vector(9);
        f.run("CHROMA", c.tail);
        bool refused = text_line(f.machine(), 0) == "Not enough memory for the Chromatoscribe.";
        EXPECT_EQ(!refused, c.starts) << c.memory_kb << " KB, tail " << c.tail;
        if (refused) {
            EXPECT_EQ(f.machine().vector(9), bios_keyboard);
            EXPECT_TRUE(f.pc().dos().arena().size() <= 1 || f.chroma_copies().empty());
            for (const auto& b : f.pc().dos().arena()) EXPECT_NE(b.program, "CHROMA");
        }
    }
}

TEST(StartProgram, ASecondInstallationGoesInFrontOfTheFirst) {
    ChromaFixture f;
    f.run("CHROMA", "/b");
    f.run("CHROMA", "/x");
    auto copies = f.chroma_copies();
    ASSERT_EQ(copies.size(), 2u);
    // The newer copy holds the vector and its saved vector leads to the older one, so the copies
    // form a chain that ends at the BIOS handler.
    EXPECT_EQ(f.machine().vector(9), code_address(copies[1], layout::RESIDENT_KEYBOARD_ISR_ENTRY));
    EXPECT_EQ(machine::FarAddr::from_dword(f.context_of(copies[1]).state.saved_keyboard_vector),
              code_address(copies[0], layout::RESIDENT_KEYBOARD_ISR_ENTRY));
}

TEST(StartProgram, EndInStandAloneModePutsTheVectorsBackAndLeavesInTextMode) {
    ChromaFixture f;
    // Bits 4 and 5 start as 0x30, monochrome, so that a change can be seen: 0x103D without them is
    // 0x100D, and with 0x20 set it is 0x102D, the value expected at the end.
    f.machine().memory().write16(0x410, 0x103D);
    machine::FarAddr keyboard = f.machine().vector(9), tick = f.machine().vector(0x1C);
    // End, as the menu's confirmation would run it, during the banner's pause.
    f.host().after_ms(1000, [&](machine::Machine&) {
        for (const auto& b : f.pc().dos().arena())
            if (b.program == "CHROMA") {
                chroma::Context ctx = f.context_of(b.segment);
                chroma::exit_program(ctx);
            }
    });
    f.run("CHROMA", "");
    EXPECT_EQ(f.machine().vector(9), keyboard);
    EXPECT_EQ(f.machine().vector(0x1C), tick);
    EXPECT_EQ(f.machine().memory().read8(0x449), 3);
    EXPECT_EQ(f.machine().memory().read16(0x410), 0x102D);  // as the take-over left it
    for (const auto& b : f.pc().dos().arena()) EXPECT_NE(b.program, "CHROMA");
}
