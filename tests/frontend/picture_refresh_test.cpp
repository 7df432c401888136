// When a new frame is shown: a still page with a blinking cursor alternates
// between its two frames, each shown as the adapter would render it at that
// moment, whether it is rendered again or shown again as it was; a change on
// the page is shown as rendered; nothing new is shown while nothing changes.

#include <gtest/gtest.h>

#include <vector>

#include "frontend/picture_refresh.h"
#include "machine/display/cga_renderer.h"
#include "support/test_host.h"

namespace {

using machine::Ticks;

// The frames a refresh shows, kept.
class KeptFrames : public frontend::PictureOutput {
public:
    void show(const machine::Frame& frame) override { frames.push_back(frame); }
    void show_place(const char*) override {}
    std::vector<machine::Frame> frames;
};

class PictureRefreshTest : public ::testing::Test {
protected:
    void SetUp() override {
        m.cga().write_mode(0x29);  // 80 columns of text, blinking on
        for (int cell = 0; cell < 2000; ++cell) m.memory().write8(0xB8000 + cell * 2 + 1, 0x07);
        // A cursor on the page: its last cell, lines 6 and 7.
        m.cga().set_crtc(machine::crtc::CURSOR_HIGH, 1999 >> 8);
        m.cga().set_crtc(machine::crtc::CURSOR_LOW, 1999 & 0xFF);
        m.cga().set_crtc(machine::crtc::CURSOR_START, 6);
        m.cga().set_crtc(machine::crtc::CURSOR_END, 7);
    }
    // The frame the adapter shows at `now`.
    machine::Frame expected(Ticks now) const {
        return machine::render_frame(m.memory(), m.cga(), machine::blink_phase_at(machine::microseconds_from_ticks(now)));
    }

    testing_support::TestHost host;
    machine::Machine m{host};
    frontend::PictureRefresh refresh;
    KeptFrames output;
};

TEST_F(PictureRefreshTest, AStillPagesCursorFramesAlternateAsTheAdapterRendersThem) {
    m.memory().write8(0xB8000, 'A');
    Ticks now = 0;
    for (int turn = 0; turn < 8; ++turn) {
        ASSERT_TRUE(refresh.update(m, output, now)) << "turn " << turn;
        EXPECT_EQ(output.frames.back().pixels, expected(now).pixels) << "turn " << turn;
        // Nothing new until the blink turns.
        EXPECT_FALSE(refresh.update(m, output, now + frontend::PictureRefresh::FRAME_INTERVAL));
        now = refresh.next_update();
        // Half way through the page changes, and its new frames are shown.
        if (turn == 4) m.memory().write8(0xB8000, 'B');
    }
    ASSERT_EQ(output.frames.size(), 8u);
    EXPECT_NE(output.frames[0].pixels, output.frames[1].pixels);
    EXPECT_EQ(output.frames[0].pixels, output.frames[2].pixels);
    EXPECT_NE(output.frames[4].pixels, output.frames[6].pixels) << "the page changed";
}

TEST_F(PictureRefreshTest, ABlinkingCharacterGivesTheCursorsAndItsOwnPhases) {
    m.memory().write8(0xB8000, 'A');
    m.memory().write8(0xB8001, 0x87);  // blinking
    Ticks now = 0;
    for (int turn = 0; turn < 8; ++turn) {
        ASSERT_TRUE(refresh.update(m, output, now)) << "turn " << turn;
        EXPECT_EQ(output.frames.back().pixels, expected(now).pixels) << "turn " << turn;
        now = refresh.next_update();
    }
}

}  // namespace
