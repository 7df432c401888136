// --trace-bell: every bell the program rings is a line of the trace, at the
// run's millisecond and with what rang it, so that a script hears the beeps:
// an unknown key in the menu, F5 on the edit screen, Paint running out of
// room, a circle of no size, the file name entry's error. A run without a
// bell writes an empty trace; a trace in a folder that is not there is
// refused before the run.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frontend/headless/headless_run.h"
#include "frontend/options.h"
#include "frontend/programs.h"
#include "support/test_folder.h"

namespace {

namespace fs = std::filesystem;

std::string text_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The picture a corridor one point wide winds through from the cursor's
// first place (160, 100): square waves along bands of three rows, right,
// left, right and left again. Painting it from there turns at nearly every
// point, more turns than Paint has room to keep.
std::vector<std::uint8_t> corridor_picture() {
    std::vector<std::uint8_t> frame(16192, 0x55);  // colour 1 everywhere
    auto clear = [&](int x, int y) {
        frame[static_cast<std::size_t>((y % 2) * 0x2000 + (y / 2) * 80 + x / 4)] &=
            static_cast<std::uint8_t>(~(3 << (6 - 2 * (x % 4))));
    };
    int x = 160, y = 100;
    auto go = [&](int dx, int dy) {
        x += dx;
        y += dy;
        clear(x, y);
    };
    clear(x, y);
    for (int band = 0; band < 4; ++band) {
        const int top = 100 + 4 * band, step = band % 2 == 0 ? 1 : -1, end = step > 0 ? 318 : 1;
        // Across, up or down the band, across: a wall stands between every two uprights.
        while ((end - x) * step >= 2) {
            go(step, 0);
            const int to = y == top ? top + 2 : top;
            while (y != to) go(0, to > y ? 1 : -1);
            go(step, 0);
        }
        while (band < 3 && y < top + 4) go(0, 1);
    }
    // BSAVE's header: segment 0xB800, offset 0, 16,192 bytes; then whole records.
    const std::uint8_t header[] = {0xFD, 0x00, 0xB8, 0x00, 0x00, 0x40, 0x3F};
    std::vector<std::uint8_t> file((sizeof header + frame.size() + 127) / 128 * 128, 0);
    std::copy(std::begin(header), std::end(header), file.begin());
    std::copy(frame.begin(), frame.end(), file.begin() + sizeof header);
    return file;
}

class BellTrace : public ::testing::Test {
protected:
    BellTrace() { fs::create_directories(drive); }

    // The trace of a headless run of `script` on drive A.
    std::string bells_of(const std::string& script) {
        std::ofstream(folder.path() / "script.txt") << script;
        const fs::path trace = folder.path() / "bells.txt";
        frontend::Options options = frontend::parse_command_line(
            {"--headless", "--script", (folder.path() / "script.txt").string(), "--drive", "A=" + drive.string(),
             "--trace-bell", trace.string()});
        EXPECT_EQ(frontend::run_headless(options, frontend::programs_for(options)), 0);
        return text_of(trace);
    }

    testing_support::TestFolder folder;
    fs::path drive = folder.path() / "a";
};

const std::string MENU = "wait 4s\n";
const std::string EDIT_SCREEN = "wait 4s\ntype +\nwait 500ms\n";
const std::string CONFIRM = "down Space\nwait 100ms\nup Space\nwait 100ms\n";

TEST_F(BellTrace, EachBeepIsALineAtItsMillisecond) {
    struct Case {
        const char* what;
        std::string script;
        std::string trace;
    };
    const Case cases[] = {
        {"an unknown key in the menu", MENU + "type q\nwait 100ms\n", "4000 teletype\n"},
        // At the edit loop's next pass.
        {"F5 on the edit screen", EDIT_SCREEN + "key F5\nwait 100ms\n", "4550 teletype\n"},
        {"a circle of no size", EDIT_SCREEN + "type c\nwait 100ms\n" + CONFIRM + CONFIRM, "4900 teletype\n"},
        // A drive letter with no folder: the name entry's error line, with its bell.
        {"the file name entry's error", MENU + "type i\nwait 60ms\ntype s\nwait 60ms\ntype n\nwait 60ms\ntype q:pic\nwait 60ms\nkey Enter\nwait 1s\n",
         "4240 teletype\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(bells_of(c.script), c.trace);
    }
}

TEST_F(BellTrace, PaintRunningOutOfRoomBeepsOnce) {
    const std::vector<std::uint8_t> picture = corridor_picture();
    std::ofstream(drive / "WINDING.BSV", std::ios::binary)
        .write(reinterpret_cast<const char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
    const std::string load = MENU + "type i\nwait 60ms\ntype l\nwait 60ms\ntype n\nwait 60ms\ntype winding\nwait 60ms\nkey Enter\nwait 300ms\n";
    // Colour 2 paints over colour 0, the corridor, not over colour 1, its walls.
    const std::string trace = bells_of(load + "key F3\nwait 60ms\ntype +\nwait 300ms\ntype p\nwait 100ms\n" + CONFIRM + "wait 2s\n");
    // The point is confirmed as Space comes up at 5.1 s; the walk gives up in that pass.
    EXPECT_EQ(trace, "5100 teletype\n");
}

TEST_F(BellTrace, ARunWithoutABellWritesAnEmptyTrace) { EXPECT_EQ(bells_of(MENU), ""); }

TEST(BellTraceOption, AFileInAFolderThatIsNotThereIsRefusedBeforeTheRun) {
    EXPECT_THROW(frontend::parse_command_line({"--headless", "--trace-bell", "/no-such-folder/bells.txt"}),
                 frontend::UsageError);
}

}  // namespace
