#pragma once
// The whole program run stand-alone with its edit screen up: once the
// banner's pause is over "+" is typed in the menu, and from EDIT_SCREEN_MS on
// the edit screen shows the cleared picture with the cross-hair in its
// middle, (160, 100), in colour 1. Keys, the game port and checks are
// scheduled on the virtual clock in milliseconds from that moment.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <utility>

#include "input/device_config.h"
#include "state/editor_state.h"
#include "support/chroma_fixture.h"
#include "support/scan_codes.h"

namespace testing_support {

inline constexpr std::int64_t EDIT_SCREEN_MS = 3500;

class EditScreenTest : public ::testing::Test {
protected:
    // CHROMA's program file carries `device` in its device block.
    explicit EditScreenTest(const chroma::DeviceConfig& device = {}) : f(640, device) {
        f.press_at(EDIT_SCREEN_MS - 100, scan::LEFT_SHIFT);
        f.tap_at(EDIT_SCREEN_MS - 100, scan::EQUALS);
        f.release_at(EDIT_SCREEN_MS - 100, scan::LEFT_SHIFT);
    }

    // Runs the program until nothing has happened for a while.
    void run() { f.run("CHROMA", ""); }
    chroma::Context ctx() { return f.context_of(f.running_chroma()); }
    chroma::EditorState& state() { return f.context_of(f.running_chroma()).state; }

    void tap(std::int64_t ms, std::uint8_t make) { f.tap_at(EDIT_SCREEN_MS + ms, make); }
    void shifted_tap(std::int64_t ms, std::uint8_t make) {
        f.press_at(EDIT_SCREEN_MS + ms, scan::LEFT_SHIFT);
        f.tap_at(EDIT_SCREEN_MS + ms, make);
        f.release_at(EDIT_SCREEN_MS + ms, scan::LEFT_SHIFT);
    }
    void press(std::int64_t ms, std::uint8_t make) { f.press_at(EDIT_SCREEN_MS + ms, make); }
    void release(std::int64_t ms, std::uint8_t make) { f.release_at(EDIT_SCREEN_MS + ms, make); }
    // A press of the Space bar long enough for a pass to see it held.
    void confirm(std::int64_t ms) {
        press(ms, scan::SPACE);
        release(ms + 60, scan::SPACE);
    }
    void at(std::int64_t ms, std::function<void()> check) {
        f.host().after_ms(EDIT_SCREEN_MS + ms, [check](machine::Machine&) { check(); });
    }
    void on_machine(std::int64_t ms, std::function<void(machine::Machine&)> action) {
        f.host().after_ms(EDIT_SCREEN_MS + ms, std::move(action));
    }

    startup_tests::ChromaFixture f;
};

}  // namespace testing_support
