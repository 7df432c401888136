// The device block as the program finds it once DOS has loaded the program
// file: the first 20 bytes of the code area of the copy that is running.

#include <gtest/gtest.h>

#include <array>

#include "support/chroma_fixture.h"
#include "input/device_config.h"

namespace {

// Words with unequal halves, such as 0xABCD and 0x1234, make swapped bytes show up as well as
// misplaced fields.
TEST(DeviceBlock, TheResidentCopyReadsTheBlockItsProgramFileCarries) {
    chroma::DeviceConfig written;
    written.device_type = chroma::DEVICE_JOYSTICK;
    written.x_low_threshold = 70;
    written.x_high_threshold = 0x1F0;
    written.y_low_threshold = 60;
    written.y_high_threshold = 0x2E0;
    written.button_mask = 0x30;
    written.x_axis_mask = 0x01;
    written.y_axis_mask = 0x02;
    written.x_range = 0xABCD;
    written.y_range = 0x1234;
    written.x_offset = 0x0102;
    written.y_offset = 0xFF00;
    startup_tests::ChromaFixture f(640, written);
    // This run has to leave a resident copy behind, since the block is read from that copy's
    // memory and not from the program file.
    f.run("CHROMA", "/x");
    ASSERT_EQ(f.chroma_copies().size(), 1u);
    chroma::Context ctx = f.context_of(f.chroma_copies()[0]);

    const chroma::DeviceConfig found = chroma::device_config_of(ctx);

    // The byte comparison covers the whole block; the three field checks after it name the field
    // when one of them is wrong.
    EXPECT_EQ(chroma::device_config_bytes(found), chroma::device_config_bytes(written));
    EXPECT_EQ(found.device_type, chroma::DEVICE_JOYSTICK);
    EXPECT_EQ(found.x_high_threshold, 0x1F0);
    EXPECT_EQ(found.y_offset, 0xFF00);
}

TEST(DeviceBlock, TheProgramAsSuppliedUsesTheKeyboardOnly) {
    startup_tests::ChromaFixture f;
    f.run("CHROMA", "/x");
    ASSERT_EQ(f.chroma_copies().size(), 1u);

    chroma::Context ctx = f.context_of(f.chroma_copies()[0]);

    const chroma::DeviceConfig found = chroma::device_config_of(ctx);

    // The braces make an array of zero bytes, so a single non-zero byte anywhere in the default
    // block fails the test.
    EXPECT_EQ(chroma::device_config_bytes(found), (std::array<std::uint8_t, chroma::DEVICE_CONFIG_BYTES>{}));
}

}  // namespace
