// Bad input and bad usage: one line on the error stream that names what is
// wrong, status 2, and no output file, neither a new one nor a change to one
// already there, nor a temporary one left beside it.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "convert_files.h"
#include "support/test_folder.h"

namespace {

using namespace convert_test;

// Gives each test a folder of its own with three good files: a picture, the PNG converted from it
// and a PNG of 300 x 200 pixels. The tests spoil copies of the first two, so what the converter
// refuses differs from a good file only in the damage done.
class BadInputTest : public ::testing::Test {
protected:
    BadInputTest() {
        write_bytes(at("PIC.BSV"), picture_file(picture_image(sample_code), 1, 0));
        // pic.png comes from the converter itself, so a failure here also undermines the tests
        // that read it. EXPECT is used because ASSERT, which returns, cannot stand in a
        // constructor.
        EXPECT_EQ(convert({"--scale", "1", at("PIC.BSV"), at("pic.png")}).status, 0);
        write_rgb_png(at("small.png"), 300, 200, [](int, int) { return machine::Rgb{}; });
    }
    fs::path at(const std::string& name) const { return folder.path() / name; }
    // The names directly in the folder, as a set, so that two listings compare equal whatever
    // order the system gives them in. It shows files added or removed, not changed contents, and
    // does not look into subfolders.
    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder.path())) found.insert(entry.path().filename().string());
        return found;
    }
    testing_support::TestFolder folder;
};

// One run of the converter that must fail. Without an `input` function nothing is written, and
// input_name must then be a file the fixture made.
struct BadCase {
    std::string what;
    std::string input_name;
    std::function<Bytes(const Bytes& png, const Bytes& picture)> input;  // none: one the fixture made
    std::vector<std::string> options;
    std::string output_name;
    std::string said;  // part of the line
};

// The rows run in order in one folder, and their inputs stay there for the later rows; a name used
// again, such as pic2.png, is written afresh. `said` is matched as a part of the error line, so a
// reworded message needs its row changed too.
const BadCase BAD_CASES[] = {
    {"text named as a PNG", "text.png", [](const Bytes&, const Bytes&) { return Bytes{'h', 'e', 'l', 'l', 'o', '\n'}; }, {},
     "OUT.BSV", "not a PNG"},
    {"a PNG cut short", "cut.png", [](const Bytes& png, const Bytes&) { return Bytes(png.begin(), png.begin() + 200); }, {},
     "OUT.BSV", "cut-short PNG"},
    {"a PNG whose data is damaged", "damaged.png",
     [](const Bytes& png, const Bytes&) {
         Bytes damaged = png;
         // Starting at 60 leaves the signature and header chunk, the first 33 bytes, whole, and
         // stopping 20 short of the end spares the 12-byte closing chunk. The damage thus lies in
         // between, and the file keeps its length.
         for (std::size_t i = 60; i < damaged.size() - 20; i += 7) damaged[i] ^= 0x5A;
         return damaged;
     },
     {}, "OUT.BSV", "damaged"},
    {"a picture file cut short", "CUT.BSV", [](const Bytes&, const Bytes& p) { return Bytes(p.begin(), p.begin() + 9000); },
     {}, "out.png", "cut short"},
    {"an empty picture file", "EMPTY.BSV", [](const Bytes&, const Bytes&) { return Bytes{}; }, {}, "out.png",
     "not a picture file"},
    {"a pattern file cut short", "CUT.PAT", [](const Bytes&, const Bytes&) { return Bytes(63, 1); }, {}, "out.png",
     "cut short"},
    {"a block file shorter than its spans say", "CUT.BLK",
     [](const Bytes&, const Bytes&) { return Bytes{9, 0, 9, 0, 0x12, 0x34}; }, {}, "out.png", "cut short"},
    {"a font file cut short", "CUT.FNT", [](const Bytes&, const Bytes&) { return Bytes(5762, 8); }, {}, "out.png",
     "cut short"},
    {"a file of no kind the program has", "notes.txt", [](const Bytes&, const Bytes&) { return Bytes(100, 'x'); }, {},
     "out.png", "neither a PNG nor"},
    {"a PNG of another size", "small.png", nullptr, {}, "OUT.BSV", "300 x 200 pixels"},
    // Its header says 8,193 pixels wide; refused before a row is decoded, so that
    // the line says why rather than "Invalid IHDR data".
    {"a PNG wider than the converter takes", "wide.png",
     [](const Bytes& png, const Bytes&) {
         Bytes wide = png;
         // Bytes 16 to 19 are the header's width, high byte first: 0x2001 is 8193. The header's
         // checksum is not brought up to date, so it no longer fits.
         wide[16] = 0, wide[17] = 0, wide[18] = 0x20, wide[19] = 0x01;
         return wide;
     },
     {"--fit"}, "OUT.BSV", "a PNG larger than 8192 pixels a side"},
    // The fuzzer's: a text chunk after the header whose length says 754,974,810
    // bytes, which libpng took the memory for before finding the file cut short.
    {"a PNG with a chunk longer than the file", "long.png",
     [](const Bytes& png, const Bytes&) {
         // The length 14 is given because the text holds zero bytes and would otherwise end at the
         // first: four bytes of length, four of type and six of data.
         const std::string chunk("\x2D\0\0\x5A" "tEXtChroma", 14);
         Bytes cut = png;
         // Keeps the 8-byte signature and the 25-byte header chunk, and puts the new chunk
         // directly behind them as the end of the file.
         cut.resize(33 + chunk.size());
         std::copy(chunk.begin(), chunk.end(), cut.begin() + 33);
         return cut;
     },
     {}, "OUT.BSV", "a chunk longer than the file"},
    {"a PNG to a PNG", "pic2.png", [](const Bytes& png, const Bytes&) { return png; }, {}, "out.png", ".BSV"},
    {"a picture to a picture", "PIC2.BSV", [](const Bytes&, const Bytes& p) { return p; }, {}, "OUT.BSV", ".png"},
    {"dithering asked of a picture made a PNG", "PIC2.BSV", [](const Bytes&, const Bytes& p) { return p; }, {"--dither"},
     "out.png", "--dither"},
    {"a scale asked of a PNG made a picture", "pic2.png", [](const Bytes& png, const Bytes&) { return png; },
     {"--scale", "2"}, "OUT.BSV", "--scale"},
    {"a palette the program lacks", "pic2.png", [](const Bytes& png, const Bytes&) { return png; }, {"--palette", "3"},
     "OUT.BSV", "--palette takes a whole number from 0 to 2"},
    {"a background without a number", "pic2.png", [](const Bytes& png, const Bytes&) { return png; },
     {"--background", "red"}, "OUT.BSV", "--background"},
    {"an option the program lacks", "pic2.png", [](const Bytes& png, const Bytes&) { return png; }, {"--sharpen"},
     "OUT.BSV", "no option --sharpen"},
    {"colours asked of a font", "F.FNT", [](const Bytes&, const Bytes&) { return Bytes(5763, 8); }, {"--palette", "1"},
     "out.png", "font"},
};

TEST_F(BadInputTest, BadInputGetsOneLineStatusTwoAndNoOutputFile) {
    // Read once before the loop, so each row starts from the same good bytes.
    const Bytes png = read_bytes(at("pic.png")), picture = read_bytes(at("PIC.BSV"));
    for (const BadCase& c : BAD_CASES) {
        SCOPED_TRACE(c.what);
        if (c.input) write_bytes(at(c.input_name), c.input(png, picture));
        // Taken after the input is written, so that the input does not count as a change made by
        // the run.
        std::set<std::string> before = names();
        std::vector<std::string> arguments = c.options;
        arguments.push_back(at(c.input_name));
        arguments.push_back(at(c.output_name));

        const Outcome run = run_program(arguments, folder.path());

        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        // A single newline means one line; a second message, or a line without its end, fails
        // here.
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        // rfind from position 0 can match only at the start, so this asks for the prefix without
        // searching the rest.
        EXPECT_EQ(run.errors.rfind("chromatoscribe-convert: ", 0), 0u) << run.errors;
        EXPECT_NE(run.errors.find(c.said), std::string::npos) << run.errors;
        EXPECT_EQ(names(), before) << "nothing written";
    }
}

// Here the output exists beforehand. Its three bytes are compared as well as the names, since a
// file overwritten in place would leave the listing the same.
TEST_F(BadInputTest, AFileAlreadyAtTheOutputIsLeftAsItWasWhenTheInputIsBad) {
    const Bytes png = read_bytes(at("pic.png"));
    write_bytes(at("cut.png"), Bytes(png.begin(), png.begin() + 300));
    write_bytes(at("KEPT.BSV"), Bytes{1, 2, 3});
    EXPECT_EQ(convert({at("cut.png"), at("KEPT.BSV")}).status, 2);
    EXPECT_EQ(read_bytes(at("KEPT.BSV")), (Bytes{1, 2, 3}));
    // The fixture's three files and the two made above: a temporary file left behind would be one
    // name too many.
    EXPECT_EQ(names(), (std::set<std::string>{"PIC.BSV", "pic.png", "small.png", "cut.png", "KEPT.BSV"}));
}

// The input is good this time and the output is at fault: once its folder does not exist, once its
// name belongs to a folder.
TEST_F(BadInputTest, AnOutputThatCannotBeWrittenGetsOneLineAndLeavesNothing) {
    fs::create_directory(at("taken.png"));
    const std::string cases[] = {at("no-such-folder/out.png"), at("taken.png")};
    for (const std::string& output : cases) {
        SCOPED_TRACE(output);
        const std::set<std::string> before = names();
        const Outcome run = run_program({at("PIC.BSV"), output}, folder.path());
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        EXPECT_NE(run.errors.find("cannot write it"), std::string::npos) << run.errors;
        EXPECT_EQ(names(), before);
    }
    // names() sees only the folder itself, so a file left inside taken.png has to be looked for
    // separately.
    EXPECT_TRUE(fs::is_empty(at("taken.png")));
}

TEST_F(BadInputTest, AMissingInputOrAMissingNameIsOneLine) {
    // An input that does not exist, an input without an output, and no names at all.
    const std::vector<std::vector<std::string>> cases = {{at("GONE.BSV"), at("out.png")}, {at("PIC.BSV")}, {}};
    for (const auto& arguments : cases) {
        const Outcome run = run_program(arguments, folder.path());
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    }
    // Only the first case names an output, so one look after the loop is enough.
    EXPECT_FALSE(fs::exists(at("out.png")));
}

TEST_F(BadInputTest, HelpAndVersionGoToTheOutputWithStatusZero) {
    const Outcome version = run_program({"--version"}, folder.path());
    EXPECT_EQ(version.status, 0);
    // Compares the whole output, so an extra line fails; the help below is held only to its first
    // line and its options.
    EXPECT_EQ(version.out, std::string("chromatoscribe-convert ") + CHROMA_VERSION + "\n");
    const Outcome help = run_program({"--help"}, folder.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: chromatoscribe-convert [OPTIONS] IN OUT\n", 0), 0u);
    // An option dropped from the help text fails here under its own name.
    for (const char* option : {"--scale", "--palette", "--background", "--best", "--dither", "--fit", "--thumbnail"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_EQ(help.errors, "");
}

}  // namespace
