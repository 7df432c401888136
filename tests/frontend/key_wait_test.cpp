// When the program begins to wait for a key on a screen: announced once a
// wait, again after a keystroke is taken or when the screen changes.

#include <gtest/gtest.h>

#include "frontend/key_wait.h"

namespace {

using frontend::KeyWaitWatch;

TEST(KeyWaitWatch, AnnouncesEachWaitOnceAgainAfterAKeystrokeAndOnANewScreen) {
    KeyWaitWatch watch;
    EXPECT_EQ(watch.found_none("menu"), "menu");
    EXPECT_EQ(watch.found_none("menu"), std::nullopt) << "the same wait, looked at again";
    watch.keystroke_taken();
    EXPECT_EQ(watch.found_none("menu"), "menu") << "a new wait after the key";
    EXPECT_EQ(watch.found_none("edit screen"), "edit screen") << "a new screen";
    EXPECT_EQ(watch.found_none("edit screen"), std::nullopt);
}

}  // namespace
