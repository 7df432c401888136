// F12's screenshots go to a new file each time, named after the moment.

#include <gtest/gtest.h>

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "frontend/sdl/screenshot_name.h"

namespace {

namespace fs = std::filesystem;

TEST(ScreenshotName, NamesTheMomentAndAddsANumberWhenTheNameIsTaken) {
    // The process id keeps runs side by side in separate folders, and the removal clears what an
    // earlier run with the same id may have left.
    fs::path folder = fs::temp_directory_path() / ("chroma-screenshot-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::tm moment{};
    // std::tm counts years from 1900 and months from 0, so 124, 0 and 2 stand for 20240102 in the
    // name.
    moment.tm_year = 2024 - 1900;
    moment.tm_mon = 0;
    moment.tm_mday = 2;
    moment.tm_hour = 3;
    moment.tm_min = 4;
    moment.tm_sec = 5;

    const char* expected[] = {"chromatoscribe-20240102-030405.png", "chromatoscribe-20240102-030405-2.png",
                              "chromatoscribe-20240102-030405-3.png"};
    for (const char* name : expected) {
        fs::path path = frontend::free_screenshot_path(folder, moment);
        EXPECT_EQ(path, folder / name);
        // Creating the file is what makes the name taken. Without it the next round would get the
        // same path again.
        std::ofstream(path) << "taken";
    }
    fs::remove_all(folder);
}

}  // namespace
