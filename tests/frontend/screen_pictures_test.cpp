// The README's pictures of the screens are what the program shows today: each
// is made again from its script, and compared pixel by pixel with the one
// committed beside it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "support/rgb_png.h"
#include "support/test_folder.h"

namespace {

const std::filesystem::path SCREENS = std::filesystem::path(CHROMA_SOURCE_DIR) / "doc" / "screens";

std::set<std::string> names_with_extension(const std::filesystem::path& folder, const std::string& extension) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == extension) names.insert(entry.path().stem().string());
    return names;
}

// Where the two pictures first differ, as a sentence, or "" when they are equal.
std::string first_difference(const testing_support::RgbImage& made, const testing_support::RgbImage& kept) {
    if (made.width != kept.width || made.height != kept.height)
        return "its size is " + std::to_string(made.width) + " x " + std::to_string(made.height) + ", the committed one's " +
               std::to_string(kept.width) + " x " + std::to_string(kept.height);
    for (std::size_t i = 0; i < made.rgb.size(); ++i)
        if (made.rgb[i] != kept.rgb[i]) {
            const auto pixel = static_cast<int>(i / 3);
            return "they differ first at x " + std::to_string(pixel % made.width) + ", y " + std::to_string(pixel / made.width);
        }
    return "";
}

}  // namespace

TEST(ScreenPictures, EveryScriptHasItsPictureAndEveryPictureItsScript) {
    EXPECT_EQ(names_with_extension(SCREENS, ".script"), names_with_extension(SCREENS, ".png"))
        << "run `make pictures` to make the pictures of doc/screens from their scripts";
    EXPECT_FALSE(names_with_extension(SCREENS, ".script").empty());
}

TEST(ScreenPictures, TheCommittedPicturesAreWhatTheScriptsMakeToday) {
    testing_support::TestFolder folder;
    const std::string command = std::string(CHROMA_SOURCE_DIR) + "/tools/make-pictures " + CHROMATOSCRIBE_BINARY + " " +
                                folder.path().string() + " </dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const auto& name : names_with_extension(SCREENS, ".script")) {
        SCOPED_TRACE(name);
        const auto kept = SCREENS / (name + ".png");
        ASSERT_TRUE(std::filesystem::exists(kept)) << "run `make pictures`: doc/screens/" << name << ".png is missing";
        EXPECT_EQ(first_difference(testing_support::read_png(folder.path() / (name + ".png")), testing_support::read_png(kept)), "")
            << "doc/screens/" << name << ".png is stale: the program shows something else now; run `make pictures` "
            << "and commit the new picture";
    }
}
