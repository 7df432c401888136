/*
 * Hands argument lists to parse_command_line and checks the Options that come back, or the
 * UsageError thrown when a list breaks a rule. Values are tried both as the next argument and
 * after an equals sign, and defaults are read from command lines that leave the option out. Where
 * one rule has many inputs a table of cases is walked, with the failing case named in the message.
 * The device block tests first write a file through device_block_file, then pass its path to the
 * parser. A few tests go past the parser to the usage and version texts, to resident_tail and to
 * dos_config_for.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "frontend/options.h"
#include "frontend/session.h"

using frontend::Options;
using frontend::parse_command_line;
using frontend::UsageError;

TEST(Options, OptionsAnywhereAndTheRestIsTheTail) {
    // The tail argument stands between options on purpose: "/b" does not begin with two dashes, so
    // it goes to the tail and the options after it are still read.
    Options o = parse_command_line({"--headless", "/b", "--script", "s.txt", "--dump-vram=v.bin"});
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.tail, "/b");
    EXPECT_EQ(*o.script, "s.txt");
    EXPECT_EQ(*o.dump_vram, "v.bin");
    // Without --drive the first drive is the current folder and the second has none.
    EXPECT_EQ(*o.drives[0], std::filesystem::current_path());
    EXPECT_FALSE(o.drives[1]);
}

TEST(Options, TailKeepsItsBlanksAndDashDashEndsOptions) {
    // The leading blank has to survive, for resident_tail answers differently for "/b" and " /b".
    EXPECT_EQ(parse_command_line({" /b"}).tail, " /b");
    // Separate arguments are joined by one blank.
    EXPECT_EQ(parse_command_line({"a", "b"}).tail, "a b");
    // The two dashes are dropped themselves, and what follows is text even when it is spelled like
    // an option.
    EXPECT_EQ(parse_command_line({"--", "--headless"}).tail, "--headless");
    EXPECT_FALSE(parse_command_line({"--", "--headless"}).headless);
}

TEST(Options, DrivesDevicesAndSizes) {
    auto dir = std::filesystem::temp_directory_path();
    // A lower-case drive letter is taken too: b fills drives[1]. The temporary folder is used
    // because it exists; a folder that does not is refused, as the table of bad command lines
    // shows.
    Options o = parse_command_line({"--drive", "b=" + dir.string(), "--device", "pad", "--memory", "128", "--scale=2"});
    EXPECT_EQ(*o.drives[1], std::filesystem::absolute(dir));
    EXPECT_EQ(o.device, frontend::PointingDevice::pad);
    EXPECT_EQ(o.memory_kb, 128);
    EXPECT_EQ(*o.scale, 2);
}

TEST(Options, DiskSpaceIsGivenPerDrive) {
    // Space for drive B is accepted only when B has a folder. The case using this puts the folder
    // after --disk-space, so the two can be checked against each other only once the whole line
    // has been read.
    const std::string b = "--drive=b=" + std::filesystem::temp_directory_path().string();
    struct Case {
        std::vector<std::string> args;
        std::optional<std::uint64_t> a, b;
    };
    // An empty optional means that no space was given, which is not the same as 0, a full disk.
    // 4294967296 is the largest amount taken, since one more is a usage error, and when a drive is
    // named twice the later amount holds: 5, then 7, gives 7.
    const Case cases[] = {
        {{}, std::nullopt, std::nullopt},
        {{"--disk-space", "A=1000"}, 1000, std::nullopt},
        {{"--disk-space=a=0"}, 0, std::nullopt},
        {{"--disk-space", "A=4294967296"}, 4294967296ull, std::nullopt},
        {{"--disk-space", "A=5", "--disk-space", "a=7"}, 7, std::nullopt},
        {{"--disk-space", "B=65536", b}, std::nullopt, 65536},
    };
    for (const Case& c : cases) {
        Options o = parse_command_line(c.args);
        EXPECT_EQ(o.disk_space[0], c.a) << testing::PrintToString(c.args);
        EXPECT_EQ(o.disk_space[1], c.b) << testing::PrintToString(c.args);
        // Drives past B have no amount in any of the cases.
        for (std::size_t i = 2; i < o.disk_space.size(); ++i) EXPECT_FALSE(o.disk_space[i]);
        EXPECT_EQ(frontend::dos_config_for(o).disk_space, o.disk_space) << "the virtual DOS is told";
    }
}

TEST(Options, PictureIsScaledSharpUnlessNearestIsAsked) {
    // The empty command line gives the default; the two calls after it try both spellings of a
    // value.
    EXPECT_EQ(parse_command_line({}).filter, frontend::PictureFilter::sharp);
    EXPECT_EQ(parse_command_line({"--filter", "nearest"}).filter, frontend::PictureFilter::nearest);
    EXPECT_EQ(parse_command_line({"--filter=sharp"}).filter, frontend::PictureFilter::sharp);
}

TEST(Options, TheWindowIsSetUpForThePadAndAHeadlessRunForTheKeyboardUnlessTheDeviceIsGiven) {
    struct Case {
        std::vector<std::string> args;
        frontend::PointingDevice device;
    };
    // The first two rows are the defaults, with and without a window. The last shows that a device
    // given outright wins over the keyboard a headless run would choose.
    const Case cases[] = {
        {{}, frontend::PointingDevice::pad},
        {{"--headless"}, frontend::PointingDevice::keyboard},
        {{"--device", "keyboard"}, frontend::PointingDevice::keyboard},
        {{"--device", "joystick"}, frontend::PointingDevice::joystick},
        {{"--headless", "--device", "pad"}, frontend::PointingDevice::pad},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_command_line(c.args).device, c.device) << testing::PrintToString(c.args);
}

TEST(Options, KeysGoByCharacterUnlessPlaceIsAskedAndHintsShowUnlessTurnedOff) {
    EXPECT_EQ(parse_command_line({}).keys, frontend::KeyMapping::character);
    EXPECT_EQ(parse_command_line({"--keys", "place"}).keys, frontend::KeyMapping::place);
    EXPECT_EQ(parse_command_line({"--keys=character"}).keys, frontend::KeyMapping::character);
    EXPECT_TRUE(parse_command_line({}).hints);
    EXPECT_FALSE(parse_command_line({"--no-hints"}).hints);
    // The blanks around each option are part of the search, so it finds the option's own entry in
    // the usage text and not a mention of it inside a sentence.
    for (const char* option : {"  --keys character|place ", "  --no-hints "})
        EXPECT_NE(frontend::usage_text().find(option), std::string::npos) << option;
}

TEST(Options, VersionNamesTheProgramAndTheProjectsVersion) {
    EXPECT_TRUE(parse_command_line({"--version"}).version);
    EXPECT_FALSE(parse_command_line({}).version);
    // CHROMA_VERSION has to be a macro for a string literal, because it is joined to its
    // neighbours at compile time.
    EXPECT_EQ(frontend::version_text(), "chromatoscribe " CHROMA_VERSION "\n");
    EXPECT_NE(frontend::usage_text().find("  --version "), std::string::npos);
}

TEST(Options, TheWindowsKeysAreTracedIntoTheFileGiven) {
    EXPECT_FALSE(parse_command_line({}).trace_latency);
    // The optional is compared with the path directly: an empty one is unequal to any path, so a
    // missing value fails the test without being dereferenced.
    EXPECT_EQ(parse_command_line({"--trace-latency", "keys.txt"}).trace_latency, std::filesystem::path("keys.txt"));
    EXPECT_EQ(parse_command_line({"--trace-latency=keys.txt"}).trace_latency, std::filesystem::path("keys.txt"));
}

TEST(Options, ATimelapseIsAnAnimatedGifOrPngOfAHeadlessRunTenFramesASecondAtTwice320By240) {
    EXPECT_FALSE(parse_command_line({"--headless"}).timelapse);
    const Options plain = parse_command_line({"--headless", "--timelapse", "making.gif"});
    EXPECT_EQ(plain.timelapse, std::filesystem::path("making.gif"));
    EXPECT_EQ(plain.timelapse_options.format, frontend::TimelapseOptions::Format::gif);
    EXPECT_EQ(plain.timelapse_options.fps, 10);
    EXPECT_EQ(plain.timelapse_options.scale, 2);
    EXPECT_FALSE(plain.timelapse_options.screens);
    // The ending picks the format whatever its case, here PNG. --headless comes last, so the rule
    // that a timelapse needs it cannot be applied while the earlier options are being read.
    const Options shaped = parse_command_line(
        {"--timelapse=making.PNG", "--timelapse-fps", "25", "--timelapse-scale=exact", "--timelapse-screens", "--headless"});
    EXPECT_EQ(shaped.timelapse_options.format, frontend::TimelapseOptions::Format::png);
    EXPECT_EQ(shaped.timelapse_options.fps, 25);
    EXPECT_EQ(shaped.timelapse_options.scale, frontend::TimelapseOptions::EXACT);
    EXPECT_TRUE(shaped.timelapse_options.screens);
    // 8 is the largest scale taken; the table of bad command lines has 9 and 0 refused.
    EXPECT_EQ(parse_command_line({"--headless", "--timelapse", "m.gif", "--timelapse-scale", "8"}).timelapse_options.scale, 8);
    for (const char* option : {"  --timelapse FILE ", "  --timelapse-fps N ", "  --timelapse-scale N|exact", "  --timelapse-screens "})
        EXPECT_NE(frontend::usage_text().find(option), std::string::npos) << option;
}

TEST(Options, BadCommandLinesAreUsageErrors) {
    // Limits are tried just outside their range, such as 51 frames a second, a scale of 9 or a
    // tail of 127 characters. The timelapse's shaping options are also refused when there is no
    // timelapse to shape.
    const std::vector<std::vector<std::string>> bad = {
        {"--frobnicate"},
        {"--script"},
        {"--drive", "A"},
        {"--drive", "A=/no/such/folder/here"},
        {"--drive", "1=/tmp"},
        {"--device", "mouse"},
        {"--memory", "1024"},
        {"--scale", "x"},
        {"--scale", "9"},
        {"--filter", "blur"},
        {"--filter"},
        {"--keys", "layout"},
        {"--keys"},
        {"--no-hints=yes"},
        {"--trace-latency"},
        {"--trace-latency", "trace.txt", "--headless"},
        {"--disk-space"},
        {"--disk-space", "A"},
        {"--disk-space", "A="},
        {"--disk-space", "A:100"},
        {"--disk-space", "=100"},
        {"--disk-space", "1=100"},
        {"--disk-space", "AB=100"},
        {"--disk-space", "A=-1"},
        {"--disk-space", "A=+1"},
        {"--disk-space", "A= 1"},
        {"--disk-space", "A=1k"},
        {"--disk-space", "A=1e3"},
        {"--disk-space", "A=4294967297"},
        {"--disk-space", "A=99999999999999999999999"},
        {"--disk-space", "B=100"},
        {"--headless=yes"},
        {"--version=2"},
        {std::string(127, 'x')},
        {"/b" + std::string(119, 'x')},  // typed at the prompt after CHROMA: 127 characters
        {"--timelapse", "x.gif"},  // a window has no virtual clock to make it on
        {"--headless", "--timelapse"},
        {"--headless", "--timelapse", "x.bmp"},
        {"--headless", "--timelapse", "x"},
        {"--headless", "--timelapse", "gif"},
        {"--headless", "--timelapse", "/no/such/folder/x.gif"},
        {"--headless", "--timelapse-fps", "10"},
        {"--headless", "--timelapse-scale", "exact"},
        {"--headless", "--timelapse-screens"},
        {"--headless", "--timelapse", "x.gif", "--timelapse-fps", "0"},
        {"--headless", "--timelapse", "x.gif", "--timelapse-fps", "51"},
        {"--headless", "--timelapse", "x.gif", "--timelapse-fps", "ten"},
        {"--headless", "--timelapse", "x.gif", "--timelapse-scale", "0"},
        {"--headless", "--timelapse", "x.gif", "--timelapse-scale", "9"},
        {"--headless", "--timelapse", "x.gif", "--timelapse-scale", "Exact"},
        {"--headless", "--timelapse", "x.gif", "--timelapse-scale"},
        {"--headless", "--timelapse", "x.gif", "--timelapse-screens=yes"},
    };
    // EXPECT_THROW lets the loop go on after a failure, so one run reports every bad line that was
    // accepted.
    for (const auto& args : bad) EXPECT_THROW(parse_command_line(args), UsageError) << testing::PrintToString(args);
}

namespace {

// Writes a file of `size` bytes, the first as given and each later one 0x40 plus its position, so
// byte 19 is 0x53 and a shifted or shortened copy shows. The process id in the name keeps two runs
// at once apart; within a run each caller needs its own `name` or it overwrites an earlier file.
// The stream closes on return, so the bytes are in the file before the parser opens it.
std::filesystem::path device_block_file(const std::string& name, std::size_t size, std::uint8_t first) {
    auto file = std::filesystem::temp_directory_path() / ("chroma-options-" + std::to_string(::getpid()) + "-" + name);
    std::ofstream out(file, std::ios::binary);
    for (std::size_t i = 0; i < size; ++i) out.put(static_cast<char>(i == 0 ? first : 0x40 + i));
    return file;
}

}  // namespace

TEST(Options, ADeviceConfigFileGivesTheBlockAndTheDeviceItChooses) {
    struct Case {
        std::uint8_t type;
        frontend::PointingDevice device;
    };
    // The first byte chooses the device, and 0xFF stands for the pad just as 2 does.
    const Case cases[] = {{0, frontend::PointingDevice::keyboard},
                          {1, frontend::PointingDevice::joystick},
                          {2, frontend::PointingDevice::pad},
                          {0xFF, frontend::PointingDevice::pad}};
    for (const Case& c : cases) {
        auto file = device_block_file("block-" + std::to_string(c.type), 20, c.type);
        Options o = parse_command_line({"--device-config", file.string()});
        // An ASSERT, because the lines below dereference the block. The type is widened to int for
        // the message, since a byte would be printed as a character.
        ASSERT_TRUE(o.device_block) << int{c.type};
        EXPECT_EQ((*o.device_block)[0], c.type);
        // The last byte, 0x53, shows that the whole block was kept and not just the byte that
        // chooses the device.
        EXPECT_EQ((*o.device_block)[19], 0x40 + 19);
        EXPECT_EQ(o.device, c.device) << int{c.type};
    }
}

TEST(Options, ADeviceConfigFileOfAnotherSizeOrBesideDeviceIsAUsageError) {
    // 19 and 21 lie either side of the one size accepted. The first byte is a valid type, so the
    // size alone is what gets the file refused.
    for (std::size_t size : {0, 19, 21, 4096}) {
        auto file = device_block_file("size-" + std::to_string(size), size, 1);
        EXPECT_THROW(parse_command_line({"--device-config", file.string()}), UsageError) << size;
    }
    EXPECT_THROW(parse_command_line({"--device-config", "/no/such/file"}), UsageError);
    EXPECT_THROW(parse_command_line({"--device-config", std::filesystem::temp_directory_path().string()}), UsageError);
    // This file is good by itself; it is refused because --device has already made the choice.
    auto file = device_block_file("with-device", 20, 1);
    EXPECT_THROW(parse_command_line({"--device", "pad", "--device-config", file.string()}), UsageError);
}

TEST(Options, AResidentTailLeavesRoomForTheProgramsNameAtThePrompt) {
    // "/b" and 118 more make 120 characters, and with the six of CHROMA that is 126, the most a
    // tail may hold.
    EXPECT_EQ(parse_command_line({"/b" + std::string(118, 'x')}).tail.size(), 120u);
    // The blank in front makes the tail a stand-alone one, so nothing is set aside for the name: 3
    // and 123 make the full 126.
    EXPECT_EQ(parse_command_line({" /b" + std::string(123, 'x')}).tail.size(), 126u) << "stand-alone keeps 126";
    // What counts is a slash as the very first character, so a blank before it or an empty tail
    // gives false.
    EXPECT_TRUE(frontend::resident_tail("/x"));
    EXPECT_TRUE(frontend::resident_tail("/B"));
    EXPECT_FALSE(frontend::resident_tail(" /b"));
    EXPECT_FALSE(frontend::resident_tail(""));
}
