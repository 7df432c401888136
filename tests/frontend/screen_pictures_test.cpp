// The README's pictures of the screens are what the program shows today: each
// is made again from its script, and compared pixel by pixel with the one
// committed beside it; and so are the time-lapses of their making, frame by
// frame.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "support/animation_frames.h"
#include "support/rgb_png.h"
#include "support/test_folder.h"

namespace {

// CHROMA_SOURCE_DIR is a macro fixed when the test is built, so the pictures compared are those of
// the source tree.
const std::filesystem::path SCREENS = std::filesystem::path(CHROMA_SOURCE_DIR) / "doc" / "screens";

// Returns names without their extension, so that sets gathered for different extensions compare
// directly: cat.script and cat.png both give "cat". Subfolders are not entered, and the set's own
// order makes the order of the directory listing irrelevant.
std::set<std::string> names_with_extension(const std::filesystem::path& folder, const std::string& extension) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == extension) names.insert(entry.path().stem().string());
    return names;
}

// The scripts that ask for a time-lapse of their making too.
std::set<std::string> scripts_with_a_timelapse() {
    std::set<std::string> names;
    for (const std::string& name : names_with_extension(SCREENS, ".script")) {
        std::ifstream in(SCREENS / (name + ".script"));
        // The marker counts only at the very start of a line, since rfind from position 0 tests
        // the prefix and nothing after it. A script with several such lines still gives one name.
        for (std::string line; std::getline(in, line);)
            if (line.rfind("# timelapse:", 0) == 0) names.insert(name);
    }
    return names;
}

// Where the two pictures first differ, as a sentence, or "" when they are equal.
std::string first_difference(const testing_support::RgbImage& made, const testing_support::RgbImage& kept) {
    // The sizes have to be settled first: the loop below indexes both pictures by the length of
    // the made one, and a position has a meaning only for a shared width.
    if (made.width != kept.width || made.height != kept.height)
        return "its size is " + std::to_string(made.width) + " x " + std::to_string(made.height) + ", the committed one's " +
               std::to_string(kept.width) + " x " + std::to_string(kept.height);
    for (std::size_t i = 0; i < made.rgb.size(); ++i)
        if (made.rgb[i] != kept.rgb[i]) {
            // Three bytes make a pixel, row after row. In a picture 320 wide, byte 1000 belongs to
            // pixel 333, which is x 13, y 1.
            const auto pixel = static_cast<int>(i / 3);
            return "they differ first at x " + std::to_string(pixel % made.width) + ", y " + std::to_string(pixel / made.width);
        }
    return "";
}

// tools/make-pictures, as `make pictures` runs it, into `folder`.
void make_pictures_in(const std::filesystem::path& folder) {
    // With /dev/null as its standard input the tool reads an end of file at once, and cannot wait
    // for somebody at the terminal.
    const std::string command = std::string(CHROMA_SOURCE_DIR) + "/tools/make-pictures " + CHROMATOSCRIBE_BINARY + " " +
                                folder.string() + " </dev/null";
    // A fatal assertion leaves just this function, not the test that called it, so callers wrap
    // the call in ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace

TEST(ScreenPictures, EveryScriptHasItsPictureAndEveryPictureItsScript) {
    EXPECT_EQ(names_with_extension(SCREENS, ".script"), names_with_extension(SCREENS, ".png"))
        << "run `make pictures` to make the pictures of doc/screens from their scripts";
    // Two empty sets are equal too, so without this the comparison above would pass with no
    // scripts found.
    EXPECT_FALSE(names_with_extension(SCREENS, ".script").empty());
}

TEST(ScreenPictures, TheCommittedPicturesAreWhatTheScriptsMakeToday) {
    testing_support::TestFolder folder;
    ASSERT_NO_FATAL_FAILURE(make_pictures_in(folder.path()));
    for (const auto& name : names_with_extension(SCREENS, ".script")) {
        SCOPED_TRACE(name);
        const auto kept = SCREENS / (name + ".png");
        ASSERT_TRUE(std::filesystem::exists(kept)) << "run `make pictures`: doc/screens/" << name << ".png is missing";
        // Decoded pixels are compared, not the bytes of the files, so a different compression of
        // the same picture passes. A difference does not end the loop, and one run lists each
        // stale picture it reaches.
        EXPECT_EQ(first_difference(testing_support::read_png(folder.path() / (name + ".png")), testing_support::read_png(kept)), "")
            << "doc/screens/" << name << ".png is stale: the program shows something else now; run `make pictures` "
            << "and commit the new picture";
    }
}

TEST(ScreenPictures, EveryTimelapseHasItsScriptAndEveryScriptThatAsksForOneItsTimelapse) {
    EXPECT_EQ(names_with_extension(SCREENS, ".gif"), scripts_with_a_timelapse())
        << "run `make pictures` to make the time-lapses of doc/screens from their scripts";
    // Guards the comparison above against passing because no marker was found and no GIF is there.
    EXPECT_FALSE(scripts_with_a_timelapse().empty()) << "the README shows one";
}

TEST(ScreenPictures, TheCommittedTimelapsesAreWhatTheScriptsMakeToday) {
    testing_support::TestFolder folder;
    ASSERT_NO_FATAL_FAILURE(make_pictures_in(folder.path()));
    for (const auto& name : scripts_with_a_timelapse()) {
        SCOPED_TRACE(name);
        const auto kept = SCREENS / (name + ".gif");
        ASSERT_TRUE(std::filesystem::exists(kept)) << "run `make pictures`: doc/screens/" << name << ".gif is missing";
        const auto made = testing_support::read_gif_frames(folder.path() / (name + ".gif"));
        const auto committed = testing_support::read_gif_frames(kept);
        const std::string stale = "doc/screens/" + name + ".gif is stale: run `make pictures` and commit the new time-lapse";
        // This has to be fatal, because the loop below uses the made frame's index on the
        // committed frames too.
        ASSERT_EQ(made.frames.size(), committed.frames.size()) << stale;
        EXPECT_EQ(made.width, committed.width) << stale;
        for (std::size_t i = 0; i < made.frames.size(); ++i) {
            EXPECT_EQ(first_difference(made.frames[i].canvas, committed.frames[i].canvas), "") << "frame " << i << ": " << stale;
            // The times are compared for exact equality, so a time-lapse with the right pictures
            // at another pace is stale as well.
            EXPECT_EQ(made.frames[i].seconds, committed.frames[i].seconds) << "frame " << i << ": " << stale;
        }
    }
}
