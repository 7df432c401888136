#include "machine/printer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <set>
#include <system_error>
#include <vector>

#include "machine/cga.h"
#include "machine/display/cga_renderer.h"
#include "machine/display/png_encoder.h"
#include "machine/host_files/durable_file.h"

namespace machine {

namespace fs = std::filesystem;

namespace {

constexpr int SCAN_LINES = 200;
constexpr int BYTES_PER_SCAN_LINE = 80;
constexpr std::size_t ODD_SCAN_LINES = 0x2000;  // the second bank of the frame buffer
constexpr int LINE_HEIGHT = Printer::PAGE_HEIGHT / SCAN_LINES;
static_assert(LINE_HEIGHT * SCAN_LINES == Printer::PAGE_HEIGHT);

// How the bytes of a scan line become pixels across the page: the values a
// byte holds, leftmost in its top bits, and the page pixels across one value.
struct Layout {
    int values_per_byte;
    int bits_per_value;
    int value_width;
};
constexpr Layout FOUR_COLOURS{4, 2, 10};  // 320 points a line
constexpr Layout TWO_COLOURS{8, 1, 5};    // 640 device pixels a line
static_assert(BYTES_PER_SCAN_LINE * FOUR_COLOURS.values_per_byte * FOUR_COLOURS.value_width == Printer::PAGE_WIDTH);
static_assert(BYTES_PER_SCAN_LINE * TWO_COLOURS.values_per_byte * TWO_COLOURS.value_width == Printer::PAGE_WIDTH);

using Picture = std::span<const std::uint8_t, FRAME_BUFFER_BYTES>;

std::span<const std::uint8_t> scan_line(Picture picture, int y) {
    std::size_t start = static_cast<std::size_t>(y & 1) * ODD_SCAN_LINES + static_cast<std::size_t>(y >> 1) * BYTES_PER_SCAN_LINE;
    return picture.subspan(start, BYTES_PER_SCAN_LINE);
}

// One scan line as a row of the page, a palette index a pixel.
void spread(std::span<const std::uint8_t> line, const Layout& layout, std::vector<std::uint8_t>& row) {
    auto pixel = row.begin();
    int mask = (1 << layout.bits_per_value) - 1;
    for (std::uint8_t byte : line)
        for (int value = layout.values_per_byte - 1; value >= 0; --value) {
            auto index = static_cast<std::uint8_t>((byte >> (value * layout.bits_per_value)) & mask);
            pixel = std::fill_n(pixel, layout.value_width, index);
        }
}

std::string upper_case(std::string name) {
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// The names the folder holds, in capitals as DOS sees them; nothing when the
// folder cannot be read.
std::optional<std::set<std::string>> names_in(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (fs::directory_iterator end; !ec && it != end; it.increment(ec))
        names.insert(upper_case(it->path().filename().string()));
    if (ec) return std::nullopt;
    return names;
}

bool write_page(std::FILE* out, Picture picture, std::uint8_t mode_control, std::uint8_t colour_select) {
    const Layout& layout = (mode_control & cga_mode::GRAPHICS_640) ? TWO_COLOURS : FOUR_COLOURS;
    std::array<Rgb, 4> colours = graphics_colours(mode_control, colour_select);
    std::vector<std::uint8_t> row(Printer::PAGE_WIDTH);
    int spread_line = -1;
    PngPicture page{.width = Printer::PAGE_WIDTH,
                    .height = Printer::PAGE_HEIGHT,
                    .palette = std::span<const Rgb>(colours).first(std::size_t{1} << layout.bits_per_value),
                    .index_bits = layout.bits_per_value,
                    .row = [&](int y) {
                        // Each scan line is spread once and printed LINE_HEIGHT times.
                        if (int line = y / LINE_HEIGHT; line != spread_line) {
                            spread(scan_line(picture, line), layout, row);
                            spread_line = line;
                        }
                        return row.data();
                    }};
    return !encode_png(out, page);
}

}  // namespace

std::string Printer::page_name(int page) {
    char name[16];
    std::snprintf(name, sizeof name, "PRINT%03d.PNG", page);
    return name;
}

// The page is written whole beside its name first, and takes the first free
// name only once it is on the disk; a name that something took meanwhile is
// passed over for the next.
PrintResult Printer::print(Picture picture, std::uint8_t mode_control, std::uint8_t colour_select) {
    if (!folder_) return {};
    std::optional<std::set<std::string>> taken = names_in(*folder_);
    if (!taken) return {};
    auto free_page = [&](int after) {
        int page = after + 1;
        while (page <= LAST_PAGE && taken->contains(page_name(page))) ++page;
        return page;
    };
    int page = free_page(0);
    if (page > LAST_PAGE) return {PrintStatus::no_free_name, 0, {}};
    host_files::TemporaryRecord record;
    host_files::DurableFile file(*folder_ / page_name(page), record);
    if (!file || !file.write_stream([&](std::FILE* out) { return write_page(out, picture, mode_control, colour_select); }))
        return {};
    for (; page <= LAST_PAGE; page = free_page(page)) {
        file.aim_at(*folder_ / page_name(page));
        if (file.put_in_place(host_files::DurableFile::Placing::beside)) return {PrintStatus::printed, page, file.final_path()};
        if (file.error() != EEXIST) return {};
    }
    return {PrintStatus::no_free_name, 0, {}};
}

}  // namespace machine
