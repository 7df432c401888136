/*
 * Puts together the program definition that DOS's loader works from: an image with the device
 * block at its start and the font at its end, the header's memory and stack values, and the
 * offsets at which the entry routines are found.
 */
#include "startup/chroma_program.h"

#include <cstring>

#include "control/memory_layout.h"
#include "startup/built_in_font.h"
#include "startup/keyboard_handlers.h"
#include "startup/menu_clock.h"
#include "startup/start_program.h"
#include "state/editor_state.h"

namespace chroma {

static_assert(sizeof(EditorState) <= layout::WORK_BUFFER_OFFSET, "the state record and the work buffer share the data area");

platform::ProgramDefinition chroma_program(const DeviceConfig& device) {
    platform::ProgramDefinition p;
    p.name = PROGRAM_FILE_NAME;
    auto block = device_config_bytes(device);
    p.load_image.assign(block.begin(), block.end());
    // Zeros from the device block up to the font, which ends the image.
    const Font font = built_in_font();
    p.load_image.resize(layout::FONT_OFFSET + sizeof font);
    std::memcpy(p.load_image.data() + layout::FONT_OFFSET, &font, sizeof font);
    p.load_paragraphs = layout::LOAD_PARAGRAPHS;
    // A minimum of zero lets DOS load the program even when its buffers would not fit;
    // start_program then checks the memory and prints its own refusal.
    p.min_extra_paragraphs = 0;
    p.max_extra_paragraphs = 0xFFFF;
    // The header counts the stack segment from the start of the image, start_program from the
    // prefix, hence the subtraction.
    p.stack_segment = layout::STACK_PARAGRAPH - layout::CODE_PARAGRAPH;
    p.stack_pointer = layout::STACK_TOP;
    p.entry_offset = layout::START_PROGRAM_ENTRY;
    p.routines = {
        {layout::START_PROGRAM_ENTRY, "start_program", start_program},
        {layout::EDITOR_KEYBOARD_ISR_ENTRY, "editor_keyboard_isr", editor_keyboard_isr},
        {layout::RESIDENT_KEYBOARD_ISR_ENTRY, "resident_keyboard_isr", resident_keyboard_isr},
        {layout::CLOCK_TICK_ENTRY, "clock_tick", clock_tick},
    };
    return p;
}

}  // namespace chroma
