#include "files/record_file.h"

#include <algorithm>

#include "control/continuation.h"
#include "input/key_input.h"
#include "platform/dos.h"
#include "platform/memory.h"
#include "state/editor_state.h"
#include "textui/confirmation.h"
#include "textui/trouble.h"

namespace chroma {

namespace {

constexpr ScreenText ALREADY_EXISTS = "File Already Exists! - $";

constexpr std::uint8_t DOS_OK = platform::dos::FCB_OK;
// A sequential write answers 1 for a full disk and 2 for a transfer area too small.
constexpr std::uint8_t WRITE_AREA_TOO_SMALL = 0x02;

constexpr std::uint8_t HIGH_HALF_NEXT = 0xFF;
constexpr std::uint8_t LOW_HALF_NEXT = 0x00;

platform::FarPtr control_block(Context& ctx) {
    return platform::memory::address_of_field(ctx.state_address, ctx.state, ctx.state.file_control_block);
}
platform::FarPtr rename_block(Context& ctx) {
    return platform::memory::address_of_field(ctx.state_address, ctx.state, ctx.state.rename_block);
}
platform::FarPtr record_buffer_at(Context& ctx, std::uint16_t index) {
    platform::FarPtr at = platform::memory::address_of_field(ctx.state_address, ctx.state, ctx.state.record_buffer);
    at.offset = static_cast<std::uint16_t>(at.offset + index);
    return at;
}
platform::FarPtr nibble_byte_address(Context& ctx) {
    return platform::memory::address_of_field(ctx.state_address, ctx.state, ctx.state.nibble_byte);
}
platform::FarPtr advanced(platform::FarPtr at, std::uint16_t by) {
    return {at.segment, static_cast<std::uint16_t>(at.offset + by)};
}

// The bytes that may still go into, or come out of, the record in hand.
std::uint16_t room_in_record(const EditorState& s, std::uint16_t wanted) {
    return std::min<std::uint16_t>(wanted, static_cast<std::uint16_t>(RECORD_SIZE - s.record_index));
}

void start_of_file(EditorState& s) {
    s.file_control_block[fcb_field::CURRENT_RECORD] = 0;
    s.record_index = 0;
}

void read_next_record(Context& ctx) {
    // What a read past the end brings is never looked at: readers take only the bytes they need.
    platform::dos::read_sequential(ctx.pc, control_block(ctx));
    ctx.state.record_index = 0;
}

std::uint8_t write_error_of(std::uint8_t result) {
    return result == WRITE_AREA_TOO_SMALL ? ERR_WRITE_INTERNAL : ERR_DISK_FULL;
}

// The name and extension of the file being replaced, from the rename block.
void name_the_replaced_file(EditorState& s) {
    std::copy_n(s.rename_block.begin() + fcb_field::NEW_NAME, fcb_field::NAME_LENGTH + fcb_field::EXTENSION_LENGTH,
                s.file_control_block.begin() + fcb_field::NAME);
}

// The control block names the file being replaced again, and no replacement is pending.
void give_up_replacement(EditorState& s) {
    if (s.replacing_file != FLAG_OFF) name_the_replaced_file(s);
    s.replacing_file = FLAG_OFF;
}

[[noreturn]] void abandon_save(Context& ctx, std::uint8_t code) {
    discard_written_file(ctx);
    report_file_error(ctx, code);
}

// The record in hand goes to the file as the next record.
void write_record(Context& ctx) {
    const std::uint8_t result = platform::dos::write_sequential(ctx.pc, control_block(ctx));
    if (result != DOS_OK) abandon_save(ctx, write_error_of(result));
    ctx.state.record_index = 0;
}

// The complete new file takes the place of the one it replaces. DOS renames
// only onto a free name, so the old file goes first; should the rename still
// fail, the new file is kept under its temporary name if the old one is gone
// already, for then it is the only copy of the work.
void put_new_file_in_place(Context& ctx) {
    EditorState& s = ctx.state;
    s.replacing_file = FLAG_OFF;
    name_the_replaced_file(s);
    const bool old_file_gone = platform::dos::delete_file(ctx.pc, control_block(ctx)) == DOS_OK;
    if (platform::dos::rename_file(ctx.pc, rename_block(ctx)) == DOS_OK) return;
    if (!old_file_gone) platform::dos::delete_file(ctx.pc, rename_block(ctx));
    report_file_error(ctx, ERR_DIRECTORY_DAMAGED);
}

// The rename block of a save that replaces a file: the drive and the
// temporary name first, then the name the new file is to take. The control
// block names the file to write: the temporary name.
void prepare_replacement(EditorState& s, const FileExtension& temporary) {
    s.rename_block.fill(0);
    s.rename_block[fcb_field::DRIVE] = s.file_control_block[fcb_field::DRIVE];
    const auto name = s.file_control_block.begin() + fcb_field::NAME;
    std::copy_n(name, fcb_field::NAME_LENGTH, s.rename_block.begin() + fcb_field::NAME);
    std::copy(temporary.begin(), temporary.end(), s.rename_block.begin() + fcb_field::EXTENSION);
    std::copy_n(name, fcb_field::NAME_LENGTH + fcb_field::EXTENSION_LENGTH, s.rename_block.begin() + fcb_field::NEW_NAME);
    std::copy(temporary.begin(), temporary.end(), s.file_control_block.begin() + fcb_field::EXTENSION);
    s.replacing_file = FLAG_ON;
}

// The first temporary name that DOS cannot open, made ready for the
// replacement; false when a file has every one of them.
bool prepare_free_replacement(Context& ctx) {
    EditorState& s = ctx.state;
    for (const FileExtension& temporary : TEMPORARY_EXTENSIONS) {
        give_up_replacement(s);
        prepare_replacement(s, temporary);
        if (platform::dos::open_file(ctx.pc, control_block(ctx)) != DOS_OK) return true;
    }
    return false;
}

}  // namespace

void set_file_extension(Context& ctx, const FileExtension& extension) {
    std::copy(extension.begin(), extension.end(), ctx.state.file_control_block.begin() + fcb_field::EXTENSION);
}

void create_record_file(Context& ctx) {
    EditorState& s = ctx.state;
    s.replacing_file = FLAG_OFF;
    if (platform::dos::open_file(ctx.pc, control_block(ctx)) == DOS_OK) {
        print_at(ctx, clear_prompt_area(ctx), PLAIN_ATTRIBUTE, ALREADY_EXISTS);
        if (!confirm_yes_no(ctx)) redraw_menu(ctx);
        if (!prepare_free_replacement(ctx)) {
            give_up_replacement(s);
            report_file_error(ctx, ERR_DIRECTORY_FULL);
        }
    }
    if (platform::dos::create_file(ctx.pc, control_block(ctx)) != DOS_OK) {
        give_up_replacement(s);
        report_file_error(ctx, ERR_DIRECTORY_FULL);
    }
    start_of_file(s);
    s.nibble_phase = HIGH_HALF_NEXT;
}

void open_record_file(Context& ctx) {
    EditorState& s = ctx.state;
    s.nibble_phase = HIGH_HALF_NEXT;
    if (platform::dos::open_file(ctx.pc, control_block(ctx)) != DOS_OK) report_file_error(ctx, ERR_FILE_NOT_FOUND);
    start_of_file(s);
    read_next_record(ctx);
}

void require_file_bytes(Context& ctx, std::uint32_t bytes) {
    const auto& block = ctx.state.file_control_block;
    std::uint32_t size = 0;
    for (std::uint16_t i = 4; i-- > 0;) size = (size << 8) | block[fcb_field::FILE_SIZE + i];
    if (size < bytes) report_file_error(ctx, ERR_FILE_NOT_FOUND);
}

void read_bytes(Context& ctx, platform::FarPtr destination, std::uint16_t count) {
    EditorState& s = ctx.state;
    while (count > 0) {
        const std::uint16_t n = room_in_record(s, count);
        platform::memory::move(ctx.pc, destination, record_buffer_at(ctx, s.record_index), n);
        destination = advanced(destination, n);
        count = static_cast<std::uint16_t>(count - n);
        s.record_index = static_cast<std::uint16_t>(s.record_index + n);
        if (s.record_index == RECORD_SIZE) read_next_record(ctx);
    }
}

void skip_bytes(Context& ctx, std::uint16_t count) {
    EditorState& s = ctx.state;
    while (count > 0) {
        const std::uint16_t n = room_in_record(s, count);
        count = static_cast<std::uint16_t>(count - n);
        s.record_index = static_cast<std::uint16_t>(s.record_index + n);
        if (s.record_index == RECORD_SIZE) read_next_record(ctx);
    }
}

void write_bytes(Context& ctx, platform::FarPtr source, std::uint16_t count) {
    EditorState& s = ctx.state;
    while (count > 0) {
        const std::uint16_t n = room_in_record(s, count);
        platform::memory::move(ctx.pc, record_buffer_at(ctx, s.record_index), source, n);
        source = advanced(source, n);
        count = static_cast<std::uint16_t>(count - n);
        s.record_index = static_cast<std::uint16_t>(s.record_index + n);
        if (s.record_index == RECORD_SIZE) write_record(ctx);
    }
}

std::uint8_t read_nibble(Context& ctx) {
    EditorState& s = ctx.state;
    std::uint8_t value = 0;
    if (s.nibble_phase == HIGH_HALF_NEXT) {
        value = static_cast<std::uint8_t>(s.nibble_byte >> 4);
    } else {
        value = static_cast<std::uint8_t>(s.nibble_byte & 0x0F);
        read_bytes(ctx, nibble_byte_address(ctx), 1);
    }
    s.nibble_phase ^= 0xFF;
    return value;
}

void write_nibble(Context& ctx, std::uint8_t value) {
    EditorState& s = ctx.state;
    const auto half = static_cast<std::uint8_t>(value & 0x0F);
    if (s.nibble_phase == HIGH_HALF_NEXT) {
        s.nibble_byte = static_cast<std::uint8_t>(half << 4);
    } else {
        s.nibble_byte = static_cast<std::uint8_t>(s.nibble_byte | half);
        write_bytes(ctx, nibble_byte_address(ctx), 1);
    }
    s.nibble_phase ^= 0xFF;
}

void close_written_file(Context& ctx) {
    EditorState& s = ctx.state;
    if (s.nibble_phase == LOW_HALF_NEXT) write_nibble(ctx, 0);
    // The rest of the last record is zeros, whatever the buffer held, so that
    // the same picture always makes the same file.
    std::fill(s.record_buffer.begin() + s.record_index, s.record_buffer.end(), std::uint8_t{0});
    write_record(ctx);
    if (platform::dos::close_file(ctx.pc, control_block(ctx)) != DOS_OK) abandon_save(ctx, ERR_DIRECTORY_DAMAGED);
    if (s.replacing_file != FLAG_OFF) put_new_file_in_place(ctx);
}

// Deleted before it is closed, the file never stands on the disk under its
// name: DOS gives up a file being created when its name is deleted, and the
// close then only lets the block go.
void discard_written_file(Context& ctx) {
    platform::dos::delete_file(ctx.pc, control_block(ctx));
    platform::dos::close_file(ctx.pc, control_block(ctx));
    give_up_replacement(ctx.state);
}

void report_file_error(Context& ctx, std::uint8_t code) {
    ctx.state.file_error_code = code;
    if (ctx.state.edit_screen_active != FLAG_OFF) enter_menu(ctx);
    show_file_error(ctx);
}

void show_file_error(Context& ctx) {
    EditorState& s = ctx.state;
    const ScreenText message =
        list_item(FILE_ERROR_MESSAGES, static_cast<std::uint8_t>(s.file_error_code - 1)).value_or(ScreenText{});
    s.file_error_code = ERR_NONE;
    show_trouble(ctx, message);
    redraw_menu(ctx);
}

}  // namespace chroma
