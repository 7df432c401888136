#include <gtest/gtest.h>

#include <filesystem>

#include "frontend/options.h"

using frontend::Options;
using frontend::parse_command_line;
using frontend::UsageError;

TEST(Options, OptionsAnywhereAndTheRestIsTheTail) {
    Options o = parse_command_line({"--headless", "/b", "--script", "s.txt", "--dump-vram=v.bin"});
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.tail, "/b");
    EXPECT_EQ(*o.script, "s.txt");
    EXPECT_EQ(*o.dump_vram, "v.bin");
    EXPECT_EQ(*o.drives[0], std::filesystem::current_path());
    EXPECT_FALSE(o.drives[1]);
}

TEST(Options, TailKeepsItsBlanksAndDashDashEndsOptions) {
    EXPECT_EQ(parse_command_line({" /b"}).tail, " /b");
    EXPECT_EQ(parse_command_line({"a", "b"}).tail, "a b");
    EXPECT_EQ(parse_command_line({"--", "--headless"}).tail, "--headless");
    EXPECT_FALSE(parse_command_line({"--", "--headless"}).headless);
}

TEST(Options, DrivesDevicesAndSizes) {
    auto dir = std::filesystem::temp_directory_path();
    Options o = parse_command_line({"--drive", "b=" + dir.string(), "--device", "pad", "--memory", "128", "--scale=2"});
    EXPECT_EQ(*o.drives[1], std::filesystem::absolute(dir));
    EXPECT_EQ(o.device, frontend::PointingDevice::pad);
    EXPECT_EQ(o.memory_kb, 128);
    EXPECT_EQ(*o.scale, 2);
}

TEST(Options, PictureIsScaledSharpUnlessNearestIsAsked) {
    EXPECT_EQ(parse_command_line({}).filter, frontend::PictureFilter::sharp);
    EXPECT_EQ(parse_command_line({"--filter", "nearest"}).filter, frontend::PictureFilter::nearest);
    EXPECT_EQ(parse_command_line({"--filter=sharp"}).filter, frontend::PictureFilter::sharp);
}

TEST(Options, BadCommandLinesAreUsageErrors) {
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
        {"--headless=yes"},
        {std::string(127, 'x')},
    };
    for (const auto& args : bad) EXPECT_THROW(parse_command_line(args), UsageError) << args[0];
}
