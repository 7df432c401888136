#pragma once
// The three snapshots of a run: a PNG of the display, the 16,384 bytes of the
// frame buffer, and the 80 x 25 text page as UTF-8. Each is written whole
// beside its file and then put in its place (host_files/): a file that was
// there stays as it was until the new one is whole. Every writer throws
// std::runtime_error naming the file when it cannot be written.

#include <filesystem>
#include <string>
#include <string_view>

#include "machine/display/cga_renderer.h"
#include "machine/machine.h"

namespace machine {

// Writes the frame as an 8-bit RGB PNG; throws std::runtime_error on failure.
void write_png(const Frame& frame, const std::filesystem::path& file);

// The frame buffer's bytes exactly, 16,384 of them.
void write_frame_buffer(const Memory& memory, const std::filesystem::path& file);

// The text page (cells at 0xB800, two bytes each) as 25 lines of exactly 80
// characters, code page 437 mapped to Unicode, each line ending in '\n'.
std::string text_page_utf8(const Memory& memory);
void write_text_page(const Memory& memory, const std::filesystem::path& file);

// Any other file of a run the host writes (a trace), by the same rule.
void write_whole_file(const std::filesystem::path& file, std::string_view bytes);

// Code page 437 to UTF-8, one character (0 and 0x20 both as a space).
std::string cp437_to_utf8(std::uint8_t c);

}  // namespace machine
