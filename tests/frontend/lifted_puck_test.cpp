// The window sets the program up for the pad, its puck lifted whenever a key
// goes down. With the puck lifted the pad gives no reading, so the program
// reads the keyboard: everything a keyboard user does on the edit screen
// (Text mode's steps included), in the grid editors and in the menu comes
// out as it does with the keyboard alone. Keys are tapped a pass apart; a
// held key would move the cursor less far, for each pass with a game-port
// device takes longer.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/scripted_program.h"
#include "support/test_folder.h"

namespace {

namespace fs = std::filesystem;

// Each step, then a fifth of a second: a pass or more of either device.
std::string steps(const std::vector<std::string>& lines) {
    std::string script;
    for (const std::string& line : lines) script += line + "\nwait 200ms\n";
    return script;
}

std::string confirm() { return "down Space\nwait 200ms\nup Space"; }

const char* const SNAPSHOTS[] = {"edit", "zoom", "zoomed", "menu", "pattern", "end"};

// The screen's bytes and its text, into `folder`.
std::string keyboard_work(const fs::path& folder) {
    auto snapshot = [&](const std::string& name) {
        return "dump-vram " + (folder / (name + ".bin")).string() + "\ndump-text " + (folder / (name + ".txt")).string();
    };
    return steps({
    "pad off", "clock 1990-01-01 12:00:00",
    // The menu: width, speed, colour, precedence, palette, then the edit screen.
    "type w", "type 3", "key F3", "type !", "type -", "type +",
    // Dot, moved by taps; Line and Box by two points each.
    "key Right", "key Right", "key Down", confirm(),
    "type l", "key Left", confirm(), "key Down", "key Down", "key PgDn", confirm(),
    "type b", "key Home", confirm(), "key Right", "key End", confirm(),
    // Width, colour, background, then Enter keeps and Backspace undoes a circle.
    "type w", "key F2", "type #", "key Enter",
    "type c", "key Up", confirm(), "key Right", "key Right", confirm(), "key Backspace",
    // Text mode's steps: letters, digits and signs typed, the cursor moved by cells.
    "type t", "type Hi-5!", "key Right", "key Down", "type #?/:=", "key Left", "type z",
    snapshot("edit"),
    // Block Zoom, chosen in the menu (Text mode types letters): a point, then the grid editor's cells.
    "type +", "type z", "type +", confirm(), "key Right", confirm(), "key F2", "key Down", "key Down", confirm(), snapshot("zoom"),
    "key Esc", snapshot("zoomed"),
    // The menu, and the pattern editor from it.
    "type +", "type 7", "key F9", snapshot("menu"),
    "type i", "type p", "type e", "key F8", "key Right", confirm(), "key F3", "key Down", confirm(),
    snapshot("pattern"), "key Esc", snapshot("end"),
    });
}

std::string file_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(LiftedPuck, KeysDoOnEveryScreenWhatTheyDoWithTheKeyboardAlone) {
    testing_support::TestFolder keyboard_folder, pad_folder;
    using testing_support::from_the_menu;
    testing_support::ScriptedProgram keyboard(keyboard_folder.path(), from_the_menu(keyboard_work(keyboard_folder.path())),
                                              {}, {"--device", "keyboard"});
    testing_support::ScriptedProgram pad(pad_folder.path(), from_the_menu(keyboard_work(pad_folder.path())), {},
                                         {"--device", "pad"});
    keyboard.run();
    pad.run();
    for (const std::string name : SNAPSHOTS)
        for (const std::string& file : {name + ".bin", name + ".txt"}) {
            std::string alone = file_text(keyboard_folder.path() / file);
            ASSERT_FALSE(alone.empty()) << file << " was not written";
            EXPECT_EQ(file_text(pad_folder.path() / file), alone) << file;
        }
    // The work did something: the edit screen's picture is not blank.
    std::string edited = file_text(keyboard_folder.path() / "edit.bin");
    EXPECT_NE(edited.find_first_not_of('\0'), std::string::npos);
    EXPECT_NE(file_text(keyboard_folder.path() / "zoom.txt").find("Block Zoom"), std::string::npos);
    EXPECT_NE(file_text(keyboard_folder.path() / "pattern.txt").find("Pattern Edit"), std::string::npos);
}

}  // namespace
