/*
 * Keeps a list of bells in memory in the order they are reported, and turns it into text only when
 * asked for the text or the file.
 */
#include "frontend/bell_trace.h"

#include "machine/display/snapshots.h"

namespace frontend {

namespace {

const char* source_name(machine::BellSource source) {
    switch (source) {
    case machine::BellSource::teletype: return "teletype";
    case machine::BellSource::keyboard_buffer_full: break;
    }
    return "keyboard";
}

}  // namespace

void BellTrace::rang(machine::Ticks at, machine::BellSource source) { bells_.push_back({at, source}); }

std::string BellTrace::text() const {
    std::string text;
    // Adding 500 before the division rounds to the nearest millisecond: 1499 microseconds give 1,
    // 1500 give 2.
    for (const Bell& bell : bells_)
        text += std::to_string((machine::microseconds_from_ticks(bell.at) + 500) / 1000) + ' ' + source_name(bell.source) + '\n';
    return text;
}

void BellTrace::write(const std::filesystem::path& file) const { machine::write_whole_file(file, text()); }

}  // namespace frontend
