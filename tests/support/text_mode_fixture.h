#pragma once
// A booted PC in 80 x 25 colour text mode with the editor's record in its
// memory, the text page readable cell by cell, and keystrokes that can be
// scheduled on its keyboard.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "machine/machine.h"
#include "platform/bios_video.h"
#include "state/shared_types.h"
#include "support/program_fixture.h"
#include "support/scan_codes.h"

namespace testing_support {

// One keystroke: the modifiers go down, the key goes down and up, the modifiers come up.
struct Stroke {
    std::vector<std::uint8_t> held;
    std::uint8_t make = 0;
};
inline Stroke key(std::uint8_t make) { return {{}, make}; }
inline Stroke shifted(std::uint8_t make) { return {{scan::LEFT_SHIFT}, make}; }
inline Stroke with_alt(std::uint8_t make) { return {{scan::ALT}, make}; }
inline Stroke with_ctrl(std::uint8_t make) { return {{scan::CTRL}, make}; }

inline constexpr std::uint16_t PAGE_BYTES = 80 * 25 * 2;

class TextModeTest : public ::testing::Test {
protected:
    explicit TextModeTest(machine::DosConfig dos_config = {}) : program(std::move(dos_config)) {
        platform::bios_video::set_mode(pc(), platform::bios_video::MODE_TEXT_80X25);
    }

    chroma::Context& ctx() { return program.context(); }
    platform::Pc& pc() { return program.context().pc; }
    chroma::EditorState& state() { return program.state(); }
    machine::Machine& machine() { return program.machine(); }

    std::uint8_t character_at(chroma::TextPos at) { return page()[offset(at)]; }
    std::uint8_t attribute_at(chroma::TextPos at) { return page()[offset(at) + 1]; }
    // `count` characters from `at` on, running on into the next rows.
    std::string text_at(chroma::TextPos at, std::size_t count) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) text += static_cast<char>(page()[offset(at) + 2 * i]);
        return text;
    }
    // Every cell of the page holds `character` in `attribute`.
    void fill_page(std::uint8_t character, std::uint8_t attribute) {
        for (std::size_t i = 0; i < PAGE_BYTES; i += 2) {
            page()[i] = character;
            page()[i + 1] = attribute;
        }
    }
    std::vector<std::uint8_t> frame_buffer() {
        auto bytes = program.picture_screen();
        return {bytes.begin(), bytes.end()};
    }

    chroma::TextPos bios_cursor() {
        auto at = platform::bios_video::read_cursor(pc());
        return {at.row, at.column};
    }
    std::uint64_t bells() { return machine().bells(); }

    // The strokes are typed one after another, 10 ms apart, from `first_ms` after now.
    void type_later(const std::vector<Stroke>& strokes, std::int64_t first_ms = 10) {
        std::int64_t ms = first_ms;
        for (const Stroke& stroke : strokes) {
            program.host().after_ms(ms, [stroke](machine::Machine& m) { type(m, stroke); });
            ms += 10;
        }
    }
    // Runs `action` on the machine `ms` after now (while the program waits).
    void at_ms(std::int64_t ms, std::function<void(machine::Machine&)> action) {
        program.host().after_ms(ms, std::move(action));
    }

    testing_support::ProgramFixture program;

private:
    std::span<std::uint8_t> page() { return program.picture_screen(); }
    static std::size_t offset(chroma::TextPos at) { return at.row * 160u + at.column * 2u; }

    static void type(machine::Machine& m, const Stroke& stroke) {
        for (std::uint8_t modifier : stroke.held) m.keyboard().press(modifier, m.now());
        m.keyboard().press(stroke.make, m.now());
        m.keyboard().release(stroke.make, m.now());
        for (auto it = stroke.held.rbegin(); it != stroke.held.rend(); ++it) m.keyboard().release(*it, m.now());
    }
};

}  // namespace testing_support
