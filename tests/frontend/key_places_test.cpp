// The table of key places that the window and the web page share: a browser's
// names of the places give the same set-1 make codes as SDL's scan codes do.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "frontend/key_places.h"

namespace {

TEST(KeyPlaces, BrowserNamesGiveTheMakeCodeOfThePcKeyInTheirPlace) {
    struct Case {
        std::string_view code;
        std::uint8_t make_code;
    };
    // Different places may share a make code: Enter and NumpadEnter are both 0x1C, Home and
    // Numpad7 both 0x47. A single byte has no room for the prefix that tells such keys apart on
    // later keyboards.
    const Case cases[] = {
        {"KeyA", 0x1E},         {"KeyZ", 0x2C},       {"Digit1", 0x02},        {"Digit0", 0x0B},
        {"Equal", 0x0D},        {"Backquote", 0x29},  {"Backslash", 0x2B},     {"Enter", 0x1C},
        {"Escape", 0x01},       {"Space", 0x39},      {"ShiftLeft", 0x2A},     {"ShiftRight", 0x36},
        {"ControlRight", 0x1D}, {"AltRight", 0x38},   {"CapsLock", 0x3A},      {"NumLock", 0x45},
        {"ScrollLock", 0x46},   {"F1", 0x3B},         {"F10", 0x44},           {"Numpad7", 0x47},
        {"Numpad5", 0x4C},      {"NumpadAdd", 0x4E},  {"NumpadSubtract", 0x4A}, {"NumpadMultiply", 0x37},
        {"NumpadEnter", 0x1C},  {"ArrowUp", 0x48},    {"Home", 0x47},          {"Delete", 0x53},
    };
    for (const Case& c : cases) {
        auto make = frontend::make_code_for_code(c.code);
        // Stops the test at a missing name, since reading the empty optional on the next line
        // would be undefined.
        ASSERT_TRUE(make.has_value()) << c.code;
        EXPECT_EQ(*make, c.make_code) << c.code;
    }
}

TEST(KeyPlaces, KeysThePcLacksGiveNothing) {
    for (std::string_view code : {"F11", "F12", "MetaLeft", "ContextMenu", "IntlBackslash", ""})
        EXPECT_FALSE(frontend::make_code_for_code(code).has_value()) << code;
}

// A repeated usage or name would leave it to the lookup which row counts. insert() reports false
// in its second member when the value is already in the set, which is how a repeat shows up.
TEST(KeyPlaces, EachPlaceIsInTheTableOnce) {
    std::set<std::uint16_t> usages;
    std::set<std::string_view> codes;
    for (const frontend::KeyPlace& place : frontend::key_places()) {
        EXPECT_TRUE(usages.insert(place.usb_usage).second) << "usage " << place.usb_usage;
        // A place may have no browser name; such rows would all collide on the empty text, so
        // their names are not compared.
        if (!place.code.empty()) {
            EXPECT_TRUE(codes.insert(place.code).second) << place.code;
        }
        // Looks the row up again by its usage, which ties the lookup to the table itself.
        EXPECT_EQ(frontend::make_code_for_usage(place.usb_usage), place.make_code) << place.code;
    }
}

}  // namespace
