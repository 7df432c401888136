// The graphics printer: pages read back with libpng, in the monitor's colours
// and at 10 x 12 page pixels a point (5 x 12 a device pixel of 640 x 200),
// under the first free name PRINT001.PNG .. PRINT999.PNG, never over a file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "machine/cga.h"
#include "machine/display/cga_renderer.h"
#include "machine/memory.h"
#include "machine/printer.h"
#include "support/file_size_limit.h"
#include "support/indexed_png.h"
#include "support/test_folder.h"

namespace {

namespace fs = std::filesystem;
using machine::Printer;
using machine::PrintResult;
using machine::PrintStatus;
using machine::Rgb;
using testing_support::IndexedPng;
using testing_support::read_indexed_png;

// Takes 0xRRGGBB and lets the casts drop the higher bits: 0xFF5555 >> 8 is 0xFF55, of which the
// cast keeps 0x55 for green.
constexpr Rgb rgb(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

// Mode control values the BIOS sets for modes 4 and 6.
constexpr std::uint8_t FOUR_COLOURS = 0x2A;
// Bit 4 asks the CGA for 640 dots across: 0x1E has it, 0x2A has not.
constexpr std::uint8_t TWO_COLOURS = 0x1E;

using Picture = std::array<std::uint8_t, machine::FRAME_BUFFER_BYTES>;

// A value of `bits` bits at (x, y): a point of 320 x 200 with 2, a device
// pixel of 640 x 200 with 1, the leftmost in the byte's top bits.
void put(Picture& picture, int bits, int x, int y, int value) {
    // Four points share a byte at 2 bits, eight device pixels at 1 bit.
    int per_byte = 8 / bits;
    // Even lines lie from offset 0 and odd lines from 0x2000, 80 bytes a line in both halves.
    // Point (5, 1) at 2 bits is in byte 0x2000 + 0 * 80 + 5 / 4 = 0x2001.
    std::size_t at = static_cast<std::size_t>(y & 1) * 0x2000 + static_cast<std::size_t>(y >> 1) * 80 + x / per_byte;
    // The remainder counts from the left while shifts count from the right, so it is turned round:
    // x = 5 gives (3 - 1) * 2 = 4 and x = 6 gives 2.
    int shift = (per_byte - 1 - x % per_byte) * bits;
    int mask = (1 << bits) - 1;
    // The old field is cleared first, so a second value at the same place replaces the first and
    // the neighbours in the byte stay. The value is not masked: it has to fit in `bits` bits. With
    // 3 at (5, 1) and 1 at (6, 1), byte 0x2001 becomes 0x34.
    picture[at] = static_cast<std::uint8_t>((picture[at] & ~(mask << shift)) | (value << shift));
}

// Every file and folder under `root`, with each file's bytes: what a print may not change.
std::map<std::string, std::string> contents_of(const fs::path& root) {
    // An ordered map, so two snapshots compare with == whatever order the folder is walked in.
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string name = fs::relative(entry.path(), root).string();
        if (entry.is_directory()) {
            // The slash keeps a folder apart from a file of the same name, so one replaced by the
            // other shows as a change.
            found[name + "/"] = "";
        } else {
            // Binary, so that the bytes compared are those on the disk.
            std::ifstream in(entry.path(), std::ios::binary);
            found[name] = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        }
    }
    return found;
}

// Gives a test its own folder, a printer that writes there and a blank picture. Tests change the
// picture or the output folder first and then print.
class PrinterTest : public ::testing::Test {
protected:
    testing_support::TestFolder folder;
    Printer printer;
    // Zeroed, so a place no test has marked holds value 0; PrinterBlocks counts on that for the
    // rest of the page.
    Picture picture{};

    // Tests of other output folders call set_output_folder again and replace this one.
    PrinterTest() { printer.set_output_folder(folder.path()); }

    // The defaults serve the tests of names and failures, which do not look at colours.
    PrintResult print(std::uint8_t mode_control = FOUR_COLOURS, std::uint8_t colour_select = 0x10) {
        return printer.print(picture, mode_control, colour_select);
    }
    // Prints, then reads the page back from the file the result names. The checks are EXPECT
    // because ASSERT cannot be used in a function that returns a value; after a failed print the
    // read is still tried.
    IndexedPng print_and_read(std::uint8_t mode_control, std::uint8_t colour_select) {
        PrintResult result = print(mode_control, colour_select);
        EXPECT_EQ(result.status, PrintStatus::printed);
        IndexedPng page = read_indexed_png(result.file);
        EXPECT_EQ(page.width, Printer::PAGE_WIDTH);
        EXPECT_EQ(page.height, Printer::PAGE_HEIGHT);
        return page;
    }
};

// --- colours: what the monitor shows for the same registers ---

struct ColourCase {
    const char* name;
    std::uint8_t mode_control;
    std::uint8_t colour_select;
    // In the order of the picture's values, entry 0 being the background; the comparison with the
    // page's palette depends on that order.
    std::vector<Rgb> palette;
};
// GoogleTest finds this by the argument's type and shows the case's name in its messages in place
// of the object's bytes.
void PrintTo(const ColourCase& c, std::ostream* out) { *out << c.name; }

class PrinterColours : public PrinterTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(PrinterColours, PageIsThePictureTheMonitorShowsInItsColours) {
    const ColourCase& c = GetParam();
    // The added i >> 7 makes stretches of the picture differ that i * 37 alone would repeat every
    // 256 bytes. Bytes 0 and 0x2000 would both be 0; with it the second is 64, so even and odd
    // lines that changed places would be noticed.
    for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>(i * 37 + (i >> 7));
    IndexedPng page = print_and_read(c.mode_control, c.colour_select);
    // Checked against fixed colours as well as the screen below: a mistake common to printer and
    // renderer would pass the comparison of the two.
    EXPECT_EQ(page.palette, c.palette);

    // The same bytes and the same two register values go through the screen's renderer, whose
    // frame is the measure for the page.
    machine::Memory memory;
    std::copy(picture.begin(), picture.end(), memory.frame_buffer().begin());
    machine::Cga cga;
    cga.write_mode(c.mode_control);
    cga.write_colour(c.colour_select);
    machine::Frame frame = machine::render_frame(memory, cga);
    // Five page pixels across a device pixel of the monitor's 640, twelve down a scan line.
    int differing = 0;
    // Page pixel (3199, 2399) belongs to screen pixel (639, 199). Colours are compared, not
    // palette indices, since the frame holds colours. The increment stands after &&, so it counts
    // the differing pixels alone, and messages stop after five while the count goes on.
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (page.palette.at(page.at(x, y)) != frame.at(x / 5, y / 12) && differing++ < 5)
                ADD_FAILURE() << "page pixel (" << x << ", " << y << ") differs from the screen";
    EXPECT_EQ(differing, 0);
}

// In the four-colour cases the low four bits of the colour register are the background and bit 5
// picks the palette: 0x39 is 9, light blue, with cyan, magenta and white. In the two-colour cases
// the low four bits are the lit colour on black: 0x04 gives red.
INSTANTIATE_TEST_SUITE_P(
    Printer, PrinterColours,
    ::testing::Values(
        ColourCase{"Palette0OnBlack", FOUR_COLOURS, 0x10, {rgb(0x000000), rgb(0x55FF55), rgb(0xFF5555), rgb(0xFFFF55)}},
        ColourCase{"Palette0OnBlue", FOUR_COLOURS, 0x11, {rgb(0x0000AA), rgb(0x55FF55), rgb(0xFF5555), rgb(0xFFFF55)}},
        ColourCase{"Palette1OnBlack", FOUR_COLOURS, 0x30, {rgb(0x000000), rgb(0x55FFFF), rgb(0xFF55FF), rgb(0xFFFFFF)}},
        ColourCase{"Palette1OnLightBlue", FOUR_COLOURS, 0x39, {rgb(0x5555FF), rgb(0x55FFFF), rgb(0xFF55FF), rgb(0xFFFFFF)}},
        ColourCase{"Palette1OnBrown", FOUR_COLOURS, 0x36, {rgb(0xAA5500), rgb(0x55FFFF), rgb(0xFF55FF), rgb(0xFFFFFF)}},
        ColourCase{"TwoColoursAsTheModeSetLeavesThem", TWO_COLOURS, 0x3F, {rgb(0x000000), rgb(0xFFFFFF)}},
        ColourCase{"TwoColoursLitRed", TWO_COLOURS, 0x04, {rgb(0x000000), rgb(0xAA0000)}}),
    [](const auto& test) { return std::string(test.param.name); });

// --- where each value of the picture lands on the page ---

struct Mark {
    // Position in points or device pixels, as the case's `bits` says, not in page pixels.
    int x, y, value;
};

// One screen mode with the marks to set in it and the page width of a marked block; the height is
// 12 page pixels in both modes.
struct BlockCase {
    const char* name;
    std::uint8_t mode_control;
    int bits;         // 2: points of 320 x 200; 1: device pixels of 640 x 200
    int block_width;  // page pixels across one of them
    std::vector<Mark> marks;
};
void PrintTo(const BlockCase& c, std::ostream* out) { *out << c.name; }

class PrinterBlocks : public PrinterTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(PrinterBlocks, EachValueFillsItsBlockOfThePage) {
    const BlockCase& c = GetParam();
    // What the page should show, keyed by position. Should a case mark a place twice, picture and
    // map both keep the later value.
    std::map<std::pair<int, int>, int> marked;
    for (const Mark& m : c.marks) {
        put(picture, c.bits, m.x, m.y, m.value);
        marked[{m.x, m.y}] = m.value;
    }
    IndexedPng page = print_and_read(c.mode_control, 0x10);
    int differing = 0;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            // Integer division takes a page pixel back to its block: with ten pixels a point, x 50
            // to 59 and y 12 to 23 lead to point (5, 1).
            auto mark = marked.find({x / c.block_width, y / 12});
            // Unmarked blocks must hold 0, so a mark that spills over its edge fails just as a
            // missing one does.
            int expected = mark == marked.end() ? 0 : mark->second;
            if (page.at(x, y) != expected && differing++ < 5)
                ADD_FAILURE() << "page pixel (" << x << ", " << y << ") is " << int{page.at(x, y)} << ", not " << expected;
        }
    EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Printer, PrinterBlocks,
    ::testing::Values(
        BlockCase{"FourColourPointsAreTenByTwelve", FOUR_COLOURS, 2, 10,
                  {{0, 0, 1}, {319, 0, 2}, {5, 1, 3}, {6, 1, 1}, {160, 199, 2}, {318, 198, 3}}},
        BlockCase{"TwoColourDevicePixelsAreFiveByTwelve", TWO_COLOURS, 1, 5,
                  {{0, 0, 1}, {639, 0, 1}, {7, 1, 1}, {8, 1, 1}, {320, 199, 1}, {638, 198, 1}}}),
    [](const auto& test) { return std::string(test.param.name); });

// --- names ---

TEST_F(PrinterTest, SuccessivePagesTakeTheNextNumbers) {
    PrintResult first = print();
    PrintResult second = print();
    EXPECT_EQ(first.status, PrintStatus::printed);
    EXPECT_EQ(first.page, 1);
    EXPECT_EQ(first.file, folder.path() / "PRINT001.PNG");
    EXPECT_EQ(second.status, PrintStatus::printed);
    EXPECT_EQ(second.page, 2);
    EXPECT_EQ(second.file, folder.path() / "PRINT002.PNG");
    // Two entries in the whole folder: the pages and no working file beside them.
    EXPECT_EQ(contents_of(folder.path()).size(), 2u);
}

struct ExistingCase {
    const char* name;
    std::vector<std::string> existing;  // a name ending in '/' is a folder
    // The number the new page should get.
    int page;
};
void PrintTo(const ExistingCase& c, std::ostream* out) { *out << c.name; }

class PrinterExistingNames : public PrinterTest, public ::testing::WithParamInterface<ExistingCase> {};

TEST_P(PrinterExistingNames, AreSkippedAndLeftAsTheyWere) {
    // Each file holds its own name as text, so an overwritten or exchanged file shows in the
    // comparison.
    for (const std::string& name : GetParam().existing) {
        if (name.ends_with('/'))
            fs::create_directory(folder.path() / name);
        else
            std::ofstream(folder.path() / name) << "not a page: " << name;
    }
    auto before = contents_of(folder.path());

    PrintResult result = print();

    // ASSERT, as the checks below have no meaning without a page.
    ASSERT_EQ(result.status, PrintStatus::printed);
    EXPECT_EQ(result.page, GetParam().page);
    std::string page_name = Printer::page_name(GetParam().page);
    EXPECT_EQ(result.file, folder.path() / page_name);
    auto after = contents_of(folder.path());
    // Once the new page is known to be there it is taken out of the list; what remains must equal
    // the folder as it was.
    ASSERT_TRUE(after.contains(page_name));
    after.erase(page_name);
    EXPECT_EQ(after, before);
}

// The lowest free number is taken, not the one after the highest: with 1, 2 and 4 there, the page
// is 3. Small letters and folders count as taken names; another extension, two digits or a letter
// in front do not.
INSTANTIATE_TEST_SUITE_P(
    Printer, PrinterExistingNames,
    ::testing::Values(ExistingCase{"First", {"PRINT001.PNG"}, 2},
                      ExistingCase{"FirstInSmallLetters", {"print001.png"}, 2},
                      ExistingCase{"FirstAsAFolder", {"PRINT001.PNG/"}, 2},
                      ExistingCase{"AllButAGap", {"PRINT001.PNG", "PRINT002.PNG", "PRINT004.PNG"}, 3},
                      ExistingCase{"OnlyTheSecond", {"PRINT002.PNG"}, 1},
                      ExistingCase{"OtherPictures", {"PRINT001.BSV", "PRINT01.PNG", "XPRINT001.PNG"}, 1}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(PrinterTest, WithEveryNameTakenNothingIsPrinted) {
    // The temporary streams leave empty files: a name counts as taken even with nothing in the
    // file.
    for (int page = 1; page <= Printer::LAST_PAGE; ++page) std::ofstream(folder.path() / Printer::page_name(page));
    auto before = contents_of(folder.path());

    PrintResult result = print();

    EXPECT_EQ(result.status, PrintStatus::no_free_name);
    // Page numbers start at 1, so 0 stands for no page.
    EXPECT_EQ(result.page, 0);
    EXPECT_EQ(contents_of(folder.path()), before);
}

// A disk that fills while the page is written (the host lets no file grow
// past 1,000 bytes, and a page is more): no page under any name, nothing of
// it beside them.
TEST_F(PrinterTest, APageThatMeetsAFullDiskLeavesNothing) {
    // With the first name taken, the comparison covers both an earlier page that must survive and
    // a new one that must not appear.
    std::ofstream(folder.path() / "PRINT001.PNG") << "an earlier page";
    auto before = contents_of(folder.path());
    PrintResult result;
    {
        // The inner block ends the limit's life before the folder is examined; `result` is
        // declared outside it to outlast the block.
        testing_support::FileSizeLimit full_disk(1'000);
        result = print();
    }
    EXPECT_EQ(result.status, PrintStatus::disk_error);
    EXPECT_EQ(contents_of(folder.path()), before);
}

// --- folders that take no page ---

enum class Output { none, missing_folder, file_in_its_place, read_only_folder };

// One kind of output folder that cannot take a page; the test builds it from `output`.
struct UnwritableCase {
    const char* name;
    Output output;
};
void PrintTo(const UnwritableCase& c, std::ostream* out) { *out << c.name; }

class PrinterUnwritable : public PrinterTest, public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(PrinterUnwritable, ReportsADiskErrorAndCreatesNothing) {
    // Inside the test's folder, so the snapshots of that folder also show anything created at or
    // under the target.
    fs::path target = folder.path() / "drive-a";
    switch (GetParam().output) {
    // The fixture's constructor has already set a folder, so it has to be taken away again.
    case Output::none: printer.set_output_folder(std::nullopt); break;
    case Output::missing_folder: printer.set_output_folder(target); break;
    case Output::file_in_its_place:
        std::ofstream(target) << "a file, not a folder";
        printer.set_output_folder(target);
        break;
    case Output::read_only_folder:
        fs::create_directory(target);
        // Reading and entering stay allowed, because contents_of has to walk through this folder
        // too.
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_exec);
        // Permission bits do not stop a user such as root; the print would then succeed and the
        // case would prove nothing.
        if (::access(target.c_str(), W_OK) == 0) GTEST_SKIP() << "this user writes into read-only folders";
        printer.set_output_folder(target);
        break;
    }
    // Taken after the case is set up, so the file or folder made for it does not count as a
    // change.
    auto before = contents_of(folder.path());

    PrintResult result = print();

    EXPECT_EQ(result.status, PrintStatus::disk_error);
    EXPECT_EQ(result.page, 0);
    EXPECT_EQ(contents_of(folder.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Printer, PrinterUnwritable,
                         ::testing::Values(UnwritableCase{"NoFolderAtAll", Output::none},
                                           UnwritableCase{"MissingFolder", Output::missing_folder},
                                           UnwritableCase{"FileInPlaceOfTheFolder", Output::file_in_its_place},
                                           UnwritableCase{"ReadOnlyFolder", Output::read_only_folder}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
