#include "machine/bios/video_services.h"

namespace machine {

void BiosVideo::install() {}
void BiosVideo::set_mode(std::uint8_t) {}
void BiosVideo::on_video_service() {}

}  // namespace machine
