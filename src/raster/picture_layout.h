#pragma once
// The colour adapter's address layout of the picture: the frame buffer where
// the picture lies, and its points as state/picture_points.h places them.

#include <cstdint>

#include "platform/cga.h"
#include "platform/pc.h"
#include "state/picture_points.h"
#include "state/shared_types.h"

namespace chroma {

inline constexpr std::uint16_t PICTURE_SCREEN_SEGMENT = platform::cga::FRAME_BUFFER_SEGMENT;
// The whole frame buffer, the two gaps behind the banks included.
inline constexpr std::uint16_t PICTURE_SCREEN_BYTES = platform::cga::FRAME_BUFFER_BYTES;
constexpr platform::FarPtr picture_address(std::uint16_t byte_offset) { return {PICTURE_SCREEN_SEGMENT, byte_offset}; }

}  // namespace chroma
