#pragma once
// Where everything of the program lies, in paragraphs from its program segment
// prefix: the code area (starting with the device block), the data area
// (EditorState and work buffers), the stack, the undo copy and the form buffer.

#include <cstdint>

#include "platform/dos.h"

namespace chroma::layout {

inline constexpr std::uint16_t CODE_PARAGRAPH = 0x010;
inline constexpr std::uint16_t CODE_AREA_BYTES = 0x5FC0;
inline constexpr std::uint16_t DATA_PARAGRAPH = 0x60C;
inline constexpr std::uint16_t DATA_AREA_BYTES = 0x6B0;
inline constexpr std::uint16_t STACK_PARAGRAPH = 0x677;
inline constexpr std::uint16_t STACK_BYTES = 0x800;
inline constexpr std::uint16_t STACK_TOP = 0x800;
inline constexpr std::uint16_t UNDO_COPY_PARAGRAPH = 0x6F7;
inline constexpr std::uint16_t FORM_BUFFER_PARAGRAPH = 0xAF7;
inline constexpr std::uint16_t END_WITH_FORM = 0xEF7;
inline constexpr std::uint16_t END_WITHOUT_FORM = 0xAF7;

// The stack rounded up to paragraphs, and a 16 KB buffer, in paragraphs.
inline constexpr std::uint16_t STACK_PARAGRAPHS = 0x80;
inline constexpr std::uint16_t BUFFER_PARAGRAPHS = 0x400;

// The load image after the PSP: code and data areas. The stack and buffers
// lie beyond it, in the memory DOS gives on top.
inline constexpr std::uint16_t LOAD_PARAGRAPHS = STACK_PARAGRAPH - CODE_PARAGRAPH;

// Offsets in the program segment prefix: the paragraph at which the memory DOS
// gave ends, and the command tail (its length byte, then its characters).
inline constexpr std::uint16_t PSP_MEMORY_TOP = platform::dos::psp_field::MEMORY_TOP;
inline constexpr std::uint16_t PSP_COMMAND_TAIL_LENGTH = platform::dos::psp_field::COMMAND_TAIL_LENGTH;
inline constexpr std::uint16_t PSP_COMMAND_TAIL = platform::dos::psp_field::COMMAND_TAIL;

// Offsets in the code area: the device block, then the word through which the
// interrupt handlers find the data area, then the routines' entry points.
inline constexpr std::uint16_t DEVICE_CONFIG_OFFSET = 0x0000;
inline constexpr std::uint16_t DATA_SEGMENT_WORD = 0x0014;
// The resident handler's three hot-key flags, and the interrupted program's
// disk transfer address kept from activation to return.
inline constexpr std::uint16_t HOT_KEY_DOWN_OFFSET = 0x0016;
inline constexpr std::uint16_t HOST_TRANSFER_ADDRESS_OFFSET = 0x001A;
inline constexpr std::uint16_t START_PROGRAM_ENTRY = 0x0100;
inline constexpr std::uint16_t EDITOR_KEYBOARD_ISR_ENTRY = 0x0200;
inline constexpr std::uint16_t RESIDENT_KEYBOARD_ISR_ENTRY = 0x0280;
inline constexpr std::uint16_t CLOCK_TICK_ENTRY = 0x0300;
// The font Text mode draws with (5,763 bytes, the contents of a font file),
// put there by the program file and replaced by loading a font file.
inline constexpr std::uint16_t FONT_OFFSET = 0x1000;

// Offsets in the data area: the state record first, a work buffer for texts
// (DOS prints '$'-terminated texts from memory) at its end.
inline constexpr std::uint16_t STATE_OFFSET = 0x0000;
inline constexpr std::uint16_t WORK_BUFFER_BYTES = 0x100;
inline constexpr std::uint16_t WORK_BUFFER_OFFSET = DATA_AREA_BYTES - WORK_BUFFER_BYTES;

}  // namespace chroma::layout
