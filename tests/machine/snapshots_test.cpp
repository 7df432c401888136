// The snapshots of a run: a PNG read back with libpng, the frame buffer's bytes,
// and the text page as UTF-8.

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "machine/display/cga_renderer.h"
#include "machine/display/snapshots.h"
#include "machine/pc.h"
#include "support/file_size_limit.h"
#include "support/test_host.h"

namespace {

namespace fs = std::filesystem;
using machine::Frame;
using machine::Rgb;

// Reads in binary so that sizes and bytes are exact. A file that cannot be opened gives an empty
// string, not an error.
std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Splits UTF-8 text into lines and counts each line's code points.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // Text after the last newline still counts as a line, while a closing newline adds no empty
    // one: "a\nb" and "a\nb\n" both give two lines.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx): "é" is 0xC3 0xA9 and
// counts once.
std::size_t code_points(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// Gives a test an empty folder of its own and a PC whose memory it fills directly before calling
// the snapshot writers.
class Snapshots : public ::testing::Test {
protected:
    fs::path folder;
    testing_support::TestHost host;
    // The order of these members matters: the PC is built on the host, and `memory` refers into
    // the PC.
    machine::VirtualPc pc{host, {}};
    machine::Memory& memory = pc.machine().memory();

    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name and the process number keep tests that run at the same time out of each
        // other's folders.
        folder = fs::temp_directory_path() / (std::string("snapshots-") + test->name() + "-" + std::to_string(::getpid()));
        // Process numbers come round again, so a folder left by an earlier run is emptied first.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    void put_cell(int row, int column, std::uint8_t character, std::uint8_t attribute = 0x07) {
        // A row is 80 cells of two bytes, the character before its attribute. Cell (24, 79) is at
        // 0xB8000 + 3840 + 158 = 0xB8F9E.
        memory.write8(0xB8000 + row * 160 + column * 2, character);
        memory.write8(0xB8000 + row * 160 + column * 2 + 1, attribute);
    }
};

TEST_F(Snapshots, PngRoundTripKeepsSizeAndPixels) {
    Frame frame;
    // The pixels lie line after line, 640 to a line. The four set here are the two ends of the
    // first line, one in the middle and the very last; a swapped axis or a wrong line length would
    // move them.
    frame.pixels[0] = {0xFF, 0x55, 0x55};
    frame.pixels[639] = {0x00, 0x00, 0xAA};
    frame.pixels[100 * 640 + 320] = {0x12, 0x34, 0x56};
    frame.pixels[199 * 640 + 639] = {0xFF, 0xFF, 0xFF};
    fs::path file = folder / "shot.png";

    machine::write_png(frame, file);

    png_image image{};
    // libpng's simplified interface wants the version set before reading begins.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, file.string().c_str())) << image.message;
    EXPECT_EQ(image.width, 640u);
    EXPECT_EQ(image.height, 200u);
    // Looks at the format found in the file, so it has to come before the next line replaces it
    // with the format wanted.
    EXPECT_EQ(image.format & PNG_FORMAT_FLAG_COLOR, PNG_FORMAT_FLAG_COLOR);
    // Set between begin and finish, this makes libpng deliver three bytes a pixel; PNG_IMAGE_SIZE
    // depends on it, so the buffer is sized afterwards.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means lines packed without gaps, which the index in `at` relies on.
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;

    auto at = [&](int x, int y) {
        std::size_t i = (static_cast<std::size_t>(y) * 640 + x) * 3;
        return Rgb{pixels[i], pixels[i + 1], pixels[i + 2]};
    };
    EXPECT_EQ(at(0, 0), (Rgb{0xFF, 0x55, 0x55}));
    EXPECT_EQ(at(639, 0), (Rgb{0x00, 0x00, 0xAA}));
    EXPECT_EQ(at(320, 100), (Rgb{0x12, 0x34, 0x56}));
    EXPECT_EQ(at(639, 199), (Rgb{0xFF, 0xFF, 0xFF}));
    // An untouched neighbour, to show that a set pixel does not spread.
    EXPECT_EQ(at(1, 0), (Rgb{0, 0, 0}));
}

TEST_F(Snapshots, PngOfTheRenderedScreenShowsTheTextPage) {
    put_cell(0, 0, 0xDB, 0x0E);  // a full block in yellow
    machine::write_png(machine::render_frame(memory, pc.machine().cga(), {}), folder / "screen.png");

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (folder / "screen.png").string().c_str()));
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    // Attribute 0x0E is yellow on black, and the full block lights its cell from the corner on.
    EXPECT_EQ((Rgb{pixels[0], pixels[1], pixels[2]}), (Rgb{0xFF, 0xFF, 0x55}));
    // Pixel 8 of the first line opens the second cell, which is blank: the block is eight pixels
    // wide.
    EXPECT_EQ((Rgb{pixels[8 * 3], pixels[8 * 3 + 1], pixels[8 * 3 + 2]}), (Rgb{0, 0, 0}));
}

TEST_F(Snapshots, WritersNameTheFileTheyCannotWrite) {
    // The parent folder does not exist, so the file cannot be opened for writing.
    fs::path missing = folder / "no-such-folder" / "out.bin";
    // Takes any of the writers as a callable. A writer that returns normally is a failure too, and
    // so is an error whose text lacks the path.
    auto expect_failure = [&](auto write) {
        try {
            write();
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(missing.string()), std::string::npos) << e.what();
        }
    };
    expect_failure([&] { machine::write_png(Frame{}, missing); });
    expect_failure([&] { machine::write_frame_buffer(memory, missing); });
    expect_failure([&] { machine::write_text_page(memory, missing); });
    // A writer must not make the missing folder on its way to the error.
    EXPECT_FALSE(fs::exists(folder / "no-such-folder"));
}

// A disk that fills while a snapshot is written (the host lets no file grow
// past 100 bytes): the error names the file, which stays as it was, and
// nothing cut short is left beside it.
TEST_F(Snapshots, ASnapshotThatMeetsAFullDiskLeavesTheFileAsItWas) {
    // The three writers under one signature, so that they go through the same steps below.
    const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> writers = {
        {"screen.png", [&](const fs::path& f) { machine::write_png(machine::render_frame(memory, pc.machine().cga()), f); }},
        {"vram.bin", [&](const fs::path& f) { machine::write_frame_buffer(memory, f); }},
        {"text.txt", [&](const fs::path& f) { machine::write_text_page(memory, f); }},
    };
    for (const auto& [name, write] : writers) {
        SCOPED_TRACE(name);
        const fs::path file = folder / name;
        // The temporary stream is closed at the end of the statement, so the old contents are on
        // the disk before the limit starts.
        std::ofstream(file) << "the snapshot before";
        bool refused = false;
        {
            testing_support::FileSizeLimit full_disk(100);
            try {
                write(file);
            } catch (const std::runtime_error& e) {
                // Stays false if nothing is thrown or if the message leaves out the file.
                refused = std::string(e.what()).find(file.string()) != std::string::npos;
            }
        }
        EXPECT_TRUE(refused);
        EXPECT_EQ(read_file(file), "the snapshot before");
        // One entry, the old file itself: a working file left behind would make two.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
        // The count above covers the whole folder, so the next writer has to find it empty.
        fs::remove(file);
    }
}

TEST_F(Snapshots, FrameBufferDumpIsTheSixteenKilobytesExactly) {
    // The high part of the offset is mixed in, so that 256-byte stretches differ: offset 0x0100
    // holds 0x01 where offset 0 holds 0, and 0x1234 holds 0x34 ^ 0x12 = 0x26.
    for (std::uint32_t i = 0; i < 0x4000; ++i) memory.write8(0xB8000 + i, static_cast<std::uint8_t>(i ^ (i >> 8)));
    // 0xB8000 + 0x4000 is the first address after the buffer; a dump that starts or ends late
    // would pick up this byte.
    memory.write8(0xBC000, 0xEE);  // beyond the frame buffer
    fs::path file = folder / "vram.bin";

    machine::write_frame_buffer(memory, file);

    std::string bytes = read_file(file);
    // The size comes first because the loop indexes all 0x4000 bytes.
    ASSERT_EQ(bytes.size(), 16384u);
    for (std::uint32_t i = 0; i < 0x4000; ++i)
        ASSERT_EQ(static_cast<std::uint8_t>(bytes[i]), static_cast<std::uint8_t>(i ^ (i >> 8))) << i;
}

TEST_F(Snapshots, TextPageOfAFreshTextScreenIsSpaces) {
    std::string text = machine::text_page_utf8(memory);
    std::string expected;
    // The last row ends in a newline as well, which makes 25 * 81 = 2025 bytes.
    for (int row = 0; row < 25; ++row) expected += std::string(80, ' ') + "\n";
    EXPECT_EQ(text, expected);
}

TEST_F(Snapshots, TextPageMapsCodePage437IncludingBoxDrawing) {
    const std::uint8_t box_top[] = {0xC9, 0xCD, 0xCD, 0xBB};   // ╔══╗
    const std::uint8_t box_side[] = {0xBA, 'H', 'i', 0xBA};    // ║Hi║
    const std::uint8_t box_bottom[] = {0xC8, 0xCD, 0xCD, 0xBC};  // ╚══╝
    // The box takes columns 10 to 13 of three rows, hence the 10 spaces before it and 80 - 14 = 66
    // after it below.
    for (int i = 0; i < 4; ++i) {
        put_cell(0, 10 + i, box_top[i], 0x1F);
        put_cell(1, 10 + i, box_side[i], 0x1F);
        put_cell(2, 10 + i, box_bottom[i], 0x1F);
    }
    // A zero byte in a cell comes out as a space, so the row keeps its 80 characters.
    put_cell(3, 0, 0x00);
    put_cell(3, 1, 0xB0);
    put_cell(3, 2, 0x82);
    put_cell(24, 79, 0xDB);

    std::vector<std::string> lines = lines_of(machine::text_page_utf8(memory));

    ASSERT_EQ(lines.size(), 25u);
    // Counted in code points because the byte lengths differ: a box character takes three bytes in
    // UTF-8.
    for (const std::string& line : lines) EXPECT_EQ(code_points(line), 80u) << line;
    EXPECT_EQ(lines[0], std::string(10, ' ') + "╔══╗" + std::string(66, ' '));
    EXPECT_EQ(lines[1], std::string(10, ' ') + "║Hi║" + std::string(66, ' '));
    EXPECT_EQ(lines[2], std::string(10, ' ') + "╚══╝" + std::string(66, ' '));
    // substr counts bytes: one for the space, three for ░, two for é.
    EXPECT_EQ(lines[3].substr(0, 1 + 3 + 2), " ░é");
    EXPECT_EQ(lines[24], std::string(79, ' ') + "█");
}

TEST_F(Snapshots, TextPageFileHoldsTheSameText) {
    put_cell(5, 5, 0xC4);
    fs::path file = folder / "page.txt";
    machine::write_text_page(memory, file);
    EXPECT_EQ(read_file(file), machine::text_page_utf8(memory));
}

TEST(Cp437ToUtf8, EncodesOneToThreeBytes) {
    // The cases cover the three lengths: 'A' takes one byte, 0x82 (é) two and 0xC4 (─) three. 0x00
    // gives a space and 0xFF a no-break space.
    const std::pair<std::uint8_t, const char*> cases[] = {
        {'A', "A"}, {0x00, " "}, {0x20, " "}, {0x01, "☺"}, {0x7F, "⌂"},
        {0x82, "é"}, {0xC4, "─"}, {0xE1, "ß"}, {0xFE, "■"}, {0xFF, "\u00A0"},
    };
    for (auto [c, utf8] : cases) EXPECT_EQ(machine::cp437_to_utf8(c), utf8) << int{c};
}

}  // namespace
