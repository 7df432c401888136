// The console: characters and strings out through the BIOS's teletype, and the
// buffered line input read key by key through INT 16h, so that whatever
// keyboard handler a program has installed stays in the path.

#include <vector>

#include "machine/dos/dos.h"

namespace machine {

namespace {

constexpr std::uint8_t BELL = 0x07;
constexpr std::uint8_t BACKSPACE = 0x08;
constexpr std::uint8_t TAB = 0x09;
constexpr std::uint8_t LINE_FEED = 0x0A;
constexpr std::uint8_t CARRIAGE_RETURN = 0x0D;
constexpr std::uint8_t ESCAPE = 0x1B;
constexpr std::uint8_t STRING_END = '$';
constexpr int TAB_WIDTH = 8;

// Control characters are shown as '^' and a letter: two places on the line.
bool shown_as_caret(std::uint8_t c) { return c < 0x20 && c != TAB; }

int next_tab_stop(int column) { return (column / TAB_WIDTH + 1) * TAB_WIDTH; }

}  // namespace

void Dos::display_character(std::uint8_t c) {
    if (c != TAB) {
        teletype(c);
        return;
    }
    for (int i = 0; i < TAB_WIDTH; ++i) {
        teletype(' ');
        if (cursor_column() % TAB_WIDTH == 0) break;
    }
}

void Dos::display_string(FarAddr text) {
    const Memory& memory = machine_.memory();
    for (std::uint32_t i = 0; i < 0x10000; ++i) {
        std::uint8_t c = memory.read8(FarAddr{text.segment, static_cast<std::uint16_t>(text.offset + i)});
        if (c == STRING_END) return;
        display_character(c);
    }
}

// Function 0Ah. The buffer: its size (the characters and the closing CR), the
// count typed, then the characters. The line is kept here while it is typed and
// written into the buffer only when Enter ends it.
void Dos::buffered_input(FarAddr buffer) {
    Memory& memory = machine_.memory();
    auto byte_at = [&](std::uint32_t i) { return FarAddr{buffer.segment, static_cast<std::uint16_t>(buffer.offset + i)}; };
    std::uint8_t size = memory.read8(byte_at(0));
    if (size == 0) return;

    const int start_column = cursor_column();
    std::vector<std::uint8_t> line;
    std::vector<int> widths;  // places on the screen each character's echo took
    auto column = [&] {
        int c = start_column;
        for (int w : widths) c += w;
        return c;
    };
    auto echo = [&](std::uint8_t c) {
        int before = column();
        if (c == TAB) {
            display_character(TAB);
            widths.push_back(next_tab_stop(before) - before);
        } else if (shown_as_caret(c)) {
            teletype('^');
            teletype(static_cast<std::uint8_t>(c + '@'));
            widths.push_back(2);
        } else {
            teletype(c);
            widths.push_back(1);
        }
        line.push_back(c);
    };
    auto rub_out_last = [&] {
        for (int i = 0; i < widths.back(); ++i) {
            teletype(BACKSPACE);
            teletype(' ');
            teletype(BACKSPACE);
        }
        widths.pop_back();
        line.pop_back();
    };

    for (;;) {
        std::uint8_t c = Registers::low(read_key());
        if (c == 0) continue;  // extended keys: the template editing keys are not offered
        if (c == CARRIAGE_RETURN) break;
        if (c == BACKSPACE) {
            if (!line.empty()) rub_out_last();
        } else if (c == ESCAPE) {
            teletype('\\');
            teletype(CARRIAGE_RETURN);
            teletype(LINE_FEED);
            line.clear();
            widths.clear();
        } else if (line.size() + 1 >= size) {
            teletype(BELL);  // no room left before the closing CR
        } else {
            echo(c);
        }
    }
    teletype(CARRIAGE_RETURN);

    for (std::uint32_t i = 0; i < line.size(); ++i) memory.write8(byte_at(2 + i), line[i]);
    memory.write8(byte_at(2 + static_cast<std::uint32_t>(line.size())), CARRIAGE_RETURN);
    memory.write8(byte_at(1), static_cast<std::uint8_t>(line.size()));
}

// INT 16h function 0, with the caller's registers kept.
std::uint16_t Dos::read_key() {
    Registers saved = machine_.cpu();
    machine_.cpu().set_ah(0x00);
    machine_.interrupt(0x16);
    std::uint16_t key = machine_.cpu().ax;
    machine_.cpu() = saved;
    return key;
}

// INT 10h function 0Eh on page 0, colour 7 for the graphics modes.
void Dos::teletype(std::uint8_t c) {
    Registers saved = machine_.cpu();
    Registers& r = machine_.cpu();
    r.set_ah(0x0E);
    r.set_al(c);
    r.bx = 0x0007;
    machine_.interrupt(0x10);
    machine_.cpu() = saved;
}

// INT 10h function 03h on page 0.
std::uint8_t Dos::cursor_column() {
    Registers saved = machine_.cpu();
    Registers& r = machine_.cpu();
    r.set_ah(0x03);
    r.set_bh(0);
    machine_.interrupt(0x10);
    std::uint8_t column = machine_.cpu().dl();
    machine_.cpu() = saved;
    return column;
}

}  // namespace machine
