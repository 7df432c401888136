// Writes the seed corpora of the loaders' fuzz targets: files the program
// saves through its own save operations on a virtual PC. Pictures of each
// palette with points of every colour and pattern; the four fill patterns
// the program starts with and one drawn over; blocks of 2 x 2, 3 x 3, a wide
// one and the whole picture; and the font the program carries, written as
// its record file writes every file. `fuzz_seeds OUT` leaves them in
// OUT/picture_load, OUT/form_load, OUT/pattern_load, OUT/block_load and
// OUT/font_load; the same files, each after the byte that names its kind, in
// OUT/convert_files; and the PNGs the converter makes of them (at scale 1,
// and as thumbnails) in OUT/convert_png. Those folders are made afresh, so
// that no seed of an earlier run stays among them.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "control/memory_layout.h"
#include "convert/converter.h"
#include "control/program_memory.h"
#include "files/file_formats.h"
#include "modes/block_files.h"
#include "platform/memory.h"
#include "raster/brush.h"
#include "raster/pen_record.h"
#include "raster/video_mode.h"
#include "startup/built_in_font.h"
#include "state/editor_state.h"
#include "state/edit_modes.h"
#include "support/fuzz_pc.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* SEED_FOLDERS[] = {"picture_load", "form_load",   "pattern_load", "block_load",
                                        "font_load",    "convert_png", "convert_files"};

// Diagonal bands of points in every colour index, the patterns' included.
void draw_bands(chroma::Context& ctx, int stride) {
    chroma::EditorState& s = ctx.state;
    for (std::uint8_t y = 0; y < chroma::PICTURE_HEIGHT; ++y)
        for (std::uint16_t x = 0; x < chroma::PICTURE_WIDTH; x += static_cast<std::uint16_t>(stride)) {
            s.current_colour = static_cast<std::uint8_t>((x + y) / 16 % chroma::COLOUR_INDEX_COUNT);
            chroma::place_pen(ctx, chroma::PEN_LIVE, x, y);
            chroma::plot_point(ctx, chroma::PEN_LIVE);
        }
}

// Moves the files drive A's folder holds into each of `targets`, named after their order.
void collect(fuzzing::DrivePc& drive, const std::vector<fs::path>& targets) {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(drive.drive_folder(0))) {
        for (const fs::path& to : targets) {
            fs::create_directories(to);
            fs::copy_file(entry.path(), to / ("saved-" + std::to_string(n) + entry.path().extension().string()),
                          fs::copy_options::overwrite_existing);
        }
        ++n;
    }
    for (const auto& entry : fs::directory_iterator(drive.drive_folder(0))) fs::remove(entry.path());
}

void save_pictures(fuzzing::DrivePc& drive) {
    struct Picture {
        std::uint8_t palette, background;
        int stride;  // 0: a new, empty picture
    };
    constexpr Picture PICTURES[] = {{0, 0, 0}, {0, 1, 1}, {1, 9, 3}, {2, 15, 2}};
    int n = 0;
    for (const Picture& p : PICTURES) {
        drive.reset();
        chroma::Context& ctx = drive.ctx();
        ctx.state.palette = p.palette;
        ctx.state.background = p.background;
        chroma::set_video_mode(ctx);
        chroma::set_drawing_bounds(ctx);
        if (p.stride) draw_bands(ctx, p.stride);
        chroma::keep_picture_in_undo_copy(ctx);
        drive.name_file("PIC" + std::to_string(n++));
        drive.run([&] { chroma::save_picture_file(ctx); });
    }
}

void save_patterns(fuzzing::DrivePc& drive) {
    drive.reset();
    chroma::Context& ctx = drive.ctx();
    for (std::uint8_t slot = 0; slot < chroma::FILL_PATTERN_COUNT; ++slot) {
        drive.name_file("PAT" + std::to_string(slot));
        drive.run([&] { chroma::save_pattern_file(ctx, slot); });
    }
    auto& drawn = ctx.state.fill_patterns[1];
    for (std::size_t row = 0; row < drawn.size(); ++row)
        for (std::size_t column = 0; column < drawn[row].size(); ++column)
            drawn[row][column] = static_cast<std::uint8_t>((row * 3 + column) % 4);
    drive.name_file("DRAWN");
    drive.run([&] { chroma::save_pattern_file(ctx, 1); });
}

void save_blocks(fuzzing::DrivePc& drive) {
    struct Block {
        std::uint16_t x, y, span_x, span_y;
    };
    constexpr Block BLOCKS[] = {{10, 10, 1, 1}, {40, 50, 2, 2}, {5, 90, 300, 12}, {0, 0, 319, 199}};
    int n = 0;
    for (const Block& b : BLOCKS) {
        drive.reset();
        chroma::Context& ctx = drive.ctx();
        chroma::set_video_mode(ctx);
        chroma::set_drawing_bounds(ctx);
        draw_bands(ctx, 1);
        drive.name_file("BLOCK" + std::to_string(n++));
        drive.run([&] { chroma::create_block_file(ctx); });
        ctx.state.span_x = b.span_x;
        ctx.state.span_y = b.span_y;
        ctx.state.selected_mode = chroma::MODE_BLOCK_SAVE;
        chroma::place_pen(ctx, chroma::PEN_LIVE, b.x, static_cast<std::uint8_t>(b.y));
        drive.run([&] { chroma::block_save_handler(ctx); });
    }
}

// The program has no font save: the font it carries goes out through the
// record file as every saved file does.
void save_font(fuzzing::DrivePc& drive) {
    drive.reset();
    chroma::Context& ctx = drive.ctx();
    chroma::font_of(ctx) = chroma::built_in_font();
    drive.name_file("BUILTIN");
    drive.run([&] {
        chroma::set_file_extension(ctx, chroma::FONT_EXTENSION);
        chroma::create_record_file(ctx);
        chroma::write_bytes(ctx, chroma::code_area_address(ctx, chroma::layout::FONT_OFFSET), chroma::FONT_BYTES);
        chroma::close_written_file(ctx);
    });
}

// The files the program saved, for the converter's targets: each after the
// byte that names its kind and asks for --scale 1 (see convert_files.cpp),
// and the PNGs the converter draws of them.
void convert_seeds(const fs::path& out) {
    constexpr std::uint8_t SCALE_ONE = 5;
    struct Kind {
        const char* folder;
        std::uint8_t choice;
    };
    constexpr Kind KINDS[] = {{"picture_load", 0}, {"pattern_load", 1}, {"block_load", 2}, {"font_load", 3}};
    fs::create_directories(out / "convert_files");
    fs::create_directories(out / "convert_png");
    int n = 0;
    for (const Kind& kind : KINDS) {
        for (const auto& entry : fs::directory_iterator(out / kind.folder)) {
            std::vector<std::uint8_t> bytes;
            std::FILE* in = std::fopen(entry.path().c_str(), "rb");
            for (int c = 0; in != nullptr && (c = std::fgetc(in)) != EOF;) bytes.push_back(static_cast<std::uint8_t>(c));
            if (in != nullptr) std::fclose(in);
            const std::string name = std::to_string(n++);
            std::FILE* file = std::fopen((out / "convert_files" / name).c_str(), "wb");
            std::fputc(kind.choice + SCALE_ONE, file);
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
            const convert::Drawn drawn = convert::draw_program_file(entry.path().string(), bytes, {});
            convert::Drawing drawings[2];
            drawings[0].scale = 1;
            drawings[1].thumbnail = 64;
            for (const convert::Drawing& drawing : drawings) {
                std::FILE* png = std::fopen((out / "convert_png" / (name + (drawing.scale ? "-scale1.png" : "-thumbnail.png"))).c_str(), "wb");
                convert::write_png(png, drawn.image, drawing, drawn.recorded);
                std::fclose(png);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds OUT\n");
        return 2;
    }
    const fs::path out = argv[1];
    for (const char* folder : SEED_FOLDERS) fs::remove_all(out / folder);
    fuzzing::DrivePc drive;
    save_pictures(drive);
    collect(drive, {out / "picture_load", out / "form_load"});
    save_patterns(drive);
    collect(drive, {out / "pattern_load"});
    save_blocks(drive);
    collect(drive, {out / "block_load"});
    save_font(drive);
    collect(drive, {out / "font_load"});
    convert_seeds(out);
    return 0;
}
