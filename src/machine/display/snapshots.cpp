#include "machine/display/snapshots.h"

namespace machine {

void write_png(const Frame&, const std::filesystem::path&) {}
void write_frame_buffer(const Memory&, const std::filesystem::path&) {}
std::string text_page_utf8(const Memory&) { return {}; }
void write_text_page(const Memory&, const std::filesystem::path&) {}
std::string cp437_to_utf8(std::uint8_t) { return " "; }

}  // namespace machine
