/*
 * Runs the X command-line utilities as child processes and parses what they print into window
 * lists, property text and RGB pixels. No state is kept between calls, so each query asks the
 * server afresh. The id that windows_of reads is what text_property and window_pixels pass back,
 * in hexadecimal. Exit statuses and error output are dropped, so a utility that prints nothing
 * yields an empty list, an empty string or, for pixels, an exception from decode_xwd.
 */
#include "x_window.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "virtual_display.h"

namespace window_tests {

namespace {

// What the command prints on its standard output, run on the display.
std::string output_of(const std::string& display, const std::string& command) {
    // The assignment before the command sets DISPLAY for that command alone and leaves the test
    // process's own environment as it was.
    std::string line = "DISPLAY=" + display + " " + command + " 2>/dev/null";
    FILE* pipe = popen(line.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
    std::string out;
    char buffer[65536];
    // Appending by count keeps zero bytes, which a binary xwd dump may contain.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
    return out;
}

std::string hex(unsigned long id) {
    std::ostringstream out;
    out << "0x" << std::hex << id;
    return out.str();
}

// An xwd dump: a header of 25 big-endian 32-bit fields, the window's name,
// the colour map, then the rows of the image.
constexpr int XWD_HEADER_FIELDS = 25;
constexpr std::uint32_t XWD_VERSION = 7, Z_PIXMAP = 2, LEAST_SIGNIFICANT_BYTE_FIRST = 0;
constexpr std::size_t XWD_COLOUR_BYTES = 12;
enum XwdField {
    HEADER_SIZE = 0, FILE_VERSION = 1, PIXMAP_FORMAT = 2, PIXMAP_WIDTH = 4, PIXMAP_HEIGHT = 5, PIXEL_BYTE_ORDER = 7,
    BITS_PER_PIXEL = 11, BYTES_PER_LINE = 12, RED_MASK = 14, GREEN_MASK = 15, BLUE_MASK = 16, COLOURS = 19,
};

std::uint32_t big_endian_32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    // Without the cast, a byte such as 0xFF could be sign-extended where char is signed, and would
    // overwrite the higher bits already gathered.
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

std::uint32_t little_endian_32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

// Shifts the masked bits down to bit 0: pixel 0x123456 with mask 0x00FF00 gives 0x3400, then 0x34.
std::uint8_t channel(std::uint32_t pixel, std::uint32_t mask) {
    return static_cast<std::uint8_t>((pixel & mask) >> std::countr_zero(mask));
}

RgbImage decode_xwd(const std::string& bytes) {
    if (bytes.size() < XWD_HEADER_FIELDS * 4) throw std::runtime_error("xwd wrote no image");
    auto field = [&](XwdField f) { return big_endian_32(bytes, 4 * static_cast<std::size_t>(f)); };
    if (field(FILE_VERSION) != XWD_VERSION || field(PIXMAP_FORMAT) != Z_PIXMAP || field(BITS_PER_PIXEL) != 32)
        throw std::runtime_error("xwd wrote an image of a kind these tests do not read");
    RgbImage image;
    image.width = static_cast<int>(field(PIXMAP_WIDTH));
    image.height = static_cast<int>(field(PIXMAP_HEIGHT));
    // The header size counts the window's name too, so a size of 107 with 256 colours puts the
    // first row at 107 + 3072 = 3179.
    std::size_t start = field(HEADER_SIZE) + field(COLOURS) * XWD_COLOUR_BYTES, line = field(BYTES_PER_LINE);
    if (start + line * static_cast<std::size_t>(image.height) > bytes.size())
        throw std::runtime_error("xwd's image is cut short");
    // The header is big-endian whatever the server, but the pixels follow the order this field
    // gives.
    bool low_byte_first = field(PIXEL_BYTE_ORDER) == LEAST_SIGNIFICANT_BYTE_FIRST;
    image.rgb.reserve(static_cast<std::size_t>(image.width) * image.height * 3);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // Rows are stepped by the dump's own line length, since a row may be padded beyond 4
            // bytes a pixel.
            std::size_t at = start + y * line + 4 * static_cast<std::size_t>(x);
            std::uint32_t pixel = low_byte_first ? little_endian_32(bytes, at) : big_endian_32(bytes, at);
            for (XwdField mask : {RED_MASK, GREEN_MASK, BLUE_MASK}) image.rgb.push_back(channel(pixel, field(mask)));
        }
    return image;
}

}  // namespace

bool x_utilities_installed() {
    return program_installed("xwininfo") && program_installed("xprop") && program_installed("xwd");
}

std::vector<XWindow> windows_of(const std::string& display, const std::string& instance) {
    // One line a window: 0x200002 "title": ("instance" "Class")  1280x960+0+32  +0+32
    const std::regex line(R"(^\s*(0x[0-9a-fA-F]+) .*\(")" + instance +
                          R"(" "[^"]*"\)\s+(\d+)x(\d+)[+-]\d+[+-]\d+\s+([+-]\d+)([+-]\d+))");
    std::istringstream listing(output_of(display, "xwininfo -root -tree"));
    std::vector<XWindow> windows;
    std::smatch found;
    for (std::string text; std::getline(listing, text);) {
        if (!std::regex_search(text, found, line)) continue;
        // The last pair of offsets is the place on the screen; the pair joined to the size is
        // relative to the parent and is not captured. The sample line gives x 0, y 32, width 1280,
        // height 960.
        windows.push_back({std::stoul(found[1], nullptr, 16), std::stoi(found[4]), std::stoi(found[5]),
                           std::stoi(found[2]), std::stoi(found[3])});
    }
    return windows;
}

std::string text_property(const std::string& display, unsigned long window, const std::string& name) {
    // xprop -notype prints: NAME = "value"
    std::string out = output_of(display, "xprop -notype -id " + hex(window) + " " + name);
    std::string start = name + " = \"";
    if (out.compare(0, start.size(), start) != 0) return {};
    // Searching from the end keeps quotes inside the value. For an empty value the closing quote
    // sits exactly at start.size(), so the result is empty.
    std::size_t end = out.rfind('"');
    return end > start.size() ? out.substr(start.size(), end - start.size()) : std::string();
}

RgbImage window_pixels(const std::string& display, unsigned long window) {
    return decode_xwd(output_of(display, "xwd -silent -id " + hex(window)));
}

}  // namespace window_tests
