// draw-icon GRID svg FILE | draw-icon GRID png SIZE FILE
//
// Draws the program's icon from its grid (desktop/icon.txt: rows of
// hexadecimal digits, each one of the adapter's 16 colours) as a scalable SVG,
// one square a point, or as a PNG of SIZE x SIZE pixels, SIZE a multiple of
// the grid's width, each point a block of whole pixels. Both use the colours
// the screen shows, so the icon looks as the program's own pictures do.

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "machine/display/cga_renderer.h"
#include "machine/display/png_encoder.h"

namespace {

using Grid = std::vector<std::vector<std::uint8_t>>;

// Lines that start with '#' and empty lines are comments; every other line is a
// row of the same number of hexadecimal digits, as many rows as columns.
Grid read_grid(const std::string& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error(file + ": cannot be read");
    Grid grid;
    int line_number = 0;
    for (std::string line; std::getline(in, line);) {
        ++line_number;
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::uint8_t> row;
        for (char c : line) {
            const int value = std::isxdigit(static_cast<unsigned char>(c)) ? std::stoi(std::string(1, c), nullptr, 16) : -1;
            if (value < 0) throw std::runtime_error(file + ":" + std::to_string(line_number) + ": not a colour digit: '" + c + "'");
            row.push_back(static_cast<std::uint8_t>(value));
        }
        if (!grid.empty() && row.size() != grid[0].size())
            throw std::runtime_error(file + ":" + std::to_string(line_number) + ": the rows differ in length");
        grid.push_back(std::move(row));
    }
    if (grid.empty() || grid.size() != grid[0].size()) throw std::runtime_error(file + ": the grid is not square");
    return grid;
}

std::string hex_colour(const machine::Rgb& c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c.r, c.g, c.b);
    return text;
}

// One rectangle for each run of a colour along a row.
std::string svg_of(const Grid& grid) {
    const std::size_t n = grid.size();
    std::ostringstream svg;
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 " << n << ' ' << n
        << "\" shape-rendering=\"crispEdges\">\n"
        << "  <title>Chromatoscribe</title>\n";
    for (std::size_t y = 0; y < n; ++y) {
        for (std::size_t x = 0; x < n;) {
            std::size_t end = x;
            while (end < n && grid[y][end] == grid[y][x]) ++end;
            svg << "  <rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << end - x << "\" height=\"1\" fill=\""
                << hex_colour(machine::CGA_COLOURS[grid[y][x]]) << "\"/>\n";
            x = end;
        }
    }
    svg << "</svg>\n";
    return svg.str();
}

void write_svg(const Grid& grid, const std::string& file) {
    std::ofstream out(file);
    out << svg_of(grid);
    if (!out.flush()) throw std::runtime_error(file + ": cannot be written");
}

void write_png(const Grid& grid, int size, const std::string& file) {
    const int n = static_cast<int>(grid.size());
    if (size <= 0 || size % n != 0)
        throw std::runtime_error("a PNG of the icon is a multiple of " + std::to_string(n) + " pixels wide, not " +
                                 std::to_string(size));
    const int scale = size / n;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(size));
    machine::PngPicture picture{.width = size, .height = size, .palette = machine::CGA_COLOURS, .index_bits = 4,
                                .row = [&](int y) {
                                    for (int x = 0; x < size; ++x) row[x] = grid[y / scale][x / scale];
                                    return row.data();
                                }};
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) throw std::runtime_error(file + ": cannot be created");
    std::optional<std::string> error = machine::encode_png(out, picture);
    const bool closed = std::fclose(out) == 0;
    if (error || !closed) throw std::runtime_error(file + ": " + error.value_or("cannot be written"));
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 3 && args[1] == "svg") {
            write_svg(read_grid(args[0]), args[2]);
            return 0;
        }
        if (args.size() == 4 && args[1] == "png") {
            write_png(read_grid(args[0]), std::stoi(args[2]), args[3]);
            return 0;
        }
        std::cerr << "Usage: draw-icon GRID svg FILE | draw-icon GRID png SIZE FILE\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "draw-icon: " << e.what() << '\n';
        return 1;
    }
}
