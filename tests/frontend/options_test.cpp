#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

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

namespace {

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
    const Case cases[] = {{0, frontend::PointingDevice::keyboard},
                          {1, frontend::PointingDevice::joystick},
                          {2, frontend::PointingDevice::pad},
                          {0xFF, frontend::PointingDevice::pad}};
    for (const Case& c : cases) {
        auto file = device_block_file("block-" + std::to_string(c.type), 20, c.type);
        Options o = parse_command_line({"--device-config", file.string()});
        ASSERT_TRUE(o.device_block) << int{c.type};
        EXPECT_EQ((*o.device_block)[0], c.type);
        EXPECT_EQ((*o.device_block)[19], 0x40 + 19);
        EXPECT_EQ(o.device, c.device) << int{c.type};
    }
}

TEST(Options, ADeviceConfigFileOfAnotherSizeOrBesideDeviceIsAUsageError) {
    for (std::size_t size : {0, 19, 21, 4096}) {
        auto file = device_block_file("size-" + std::to_string(size), size, 1);
        EXPECT_THROW(parse_command_line({"--device-config", file.string()}), UsageError) << size;
    }
    EXPECT_THROW(parse_command_line({"--device-config", "/no/such/file"}), UsageError);
    EXPECT_THROW(parse_command_line({"--device-config", std::filesystem::temp_directory_path().string()}), UsageError);
    auto file = device_block_file("with-device", 20, 1);
    EXPECT_THROW(parse_command_line({"--device", "pad", "--device-config", file.string()}), UsageError);
}
