/*
 * Keeps the input given to the virtual PC as timed script lines and writes them out as a script
 * that can be played again. Inputs become lines as they arrive, except for a pen or stick
 * position, which waits in pending_ so that one replaced before the program read it leaves no
 * line. script_text puts the setup lines first and turns the gaps between ticks into waits, so
 * calls must come in time order. write stores the uploaded files and then the script that names
 * them.
 */
#include "frontend/session_recorder.h"

#include <cstdio>
#include <stdexcept>
#include <utility>

#include "frontend/game_port_calibration.h"
#include "frontend/key_names.h"
#include "frontend/picture_geometry.h"
#include "frontend/script.h"
#include "machine/host_files/durable_file.h"

namespace frontend {

namespace {

// Two capital digits for each byte, high half first: 0x0A becomes "0A".
std::string hex_of(const DeviceBlock& block) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t byte : block) {
        text += HEX[byte >> 4];
        text += HEX[byte & 0xF];
    }
    return text;
}

// Only whole seconds are kept; the hundredths of the time are dropped.
std::string clock_line(const machine::DateTime& t) {
    char text[40];
    std::snprintf(text, sizeof text, "clock %04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

// Microseconds as milliseconds with as few decimals as they need: 12340 -> "12.34".
std::string milliseconds_text(std::int64_t microseconds) {
    std::string text = std::to_string(microseconds / 1000);
    std::int64_t fraction = microseconds % 1000;
    if (fraction == 0) return text;
    char digits[8];
    // Padded to three digits so that leading zeros survive: 12005 gives "005" and so "12.005",
    // where a bare 5 would read as half a millisecond. The fraction is not zero here, so the
    // trimming below always finds a digit to stop at.
    std::snprintf(digits, sizeof digits, "%03lld", static_cast<long long>(fraction));
    std::string decimals = digits;
    decimals.erase(decimals.find_last_not_of('0') + 1);
    return text + "." + decimals;
}

void write_durably(const std::filesystem::path& file, const void* bytes, std::size_t count,
                   machine::host_files::TemporaryRecord& record) {
    // A failure at any step, from opening to putting the file in place, ends in the same
    // exception.
    machine::host_files::DurableFile out(file, record);
    if (!out || !out.write_at(0, bytes, count) || !out.put_in_place())
        throw std::runtime_error("cannot write the recording " + file.string());
}

}  // namespace

SessionRecorder::SessionRecorder(const Options& options, const machine::DateTime& boot_clock)
    : stick_(options.device == PointingDevice::joystick) {
    // The clock line has to stay first, because event() replaces setup_.front() when the clock is
    // set at the very start.
    setup_.push_back(clock_line(boot_clock));
    if (!options.tail.empty()) setup_.push_back("tail " + options.tail);
    // A device block takes the place of the device's name; the two are never both written.
    if (options.device_block)
        setup_.push_back("device-config " + hex_of(*options.device_block));
    else
        setup_.push_back(std::string("device ") + device_name(options.device));
    if (options.memory_kb != 640) setup_.push_back("memory " + std::to_string(options.memory_kb));
    for (std::size_t i = 0; i < options.disk_space.size(); ++i)
        if (options.disk_space[i])
            setup_.push_back("disk-space " + std::string(1, static_cast<char>('A' + i)) + "=" +
                             std::to_string(*options.disk_space[i]));
}

void SessionRecorder::key(machine::Ticks at, std::uint8_t make_code, bool down) {
    // Bit 7 is masked off, so 0x9E and 0x1E name the same key; the direction comes from `down`
    // alone.
    const std::string name = key_name_for(static_cast<std::uint8_t>(make_code & 0x7F));
    // A press and its release at one moment are one key line.
    if (!down && !pending_ && !lines_.empty() && lines_.back().at == at && lines_.back().text == "down " + name) {
        // Down and up at tick 500 become one "key" line, while an up at 501 gets a line of its
        // own. A pending position prevents the merge, since its line belongs between the two.
        lines_.back().text = "key " + name;
        return;
    }
    add(at, (down ? "down " : "up ") + name);
}

void SessionRecorder::game_port(machine::Ticks at, const machine::GamePort& port) {
    const auto x = port.axis(STICK_X_AXIS), y = port.axis(STICK_Y_AXIS);
    // A position the program began to read stands; one it has not read yet may still be replaced.
    if (pending_ && pending_->readings != port.times_fired()) write_pending_position();
    if (x && y) {
        const std::pair position{*x, *y};
        // Compares with the newest position known, whether still pending or already written, so a
        // repeated report changes nothing.
        const auto shown = pending_ ? std::optional{std::pair{pending_->x, pending_->y}} : position_;
        if (position != shown) {
            // Moving back to the last written position before the program read the port cancels
            // the move: from 100,100 to 120,100 and back leaves no line.
            if (position == position_)
                pending_.reset();
            else
                pending_ = Position{at, *x, *y, port.times_fired()};
        }
    }
    const bool pressed = port.button_held(PEN_BUTTON);
    // The button gets a line only when its state changes. add() writes a pending position first,
    // so on replay the press happens where the pen or stick already is.
    if (pressed == button_) return;
    button_ = pressed;
    add(at, pressed ? "button down" : "button up");
}

void SessionRecorder::event(machine::Ticks at, const ScriptEvent& event, const machine::GamePort& port) {
    using Kind = ScriptEvent::Kind;
    switch (event.kind) {
    case Kind::key_down:
    case Kind::key_up: key(at, event.scan_code, event.kind == Kind::key_down); break;
    case Kind::pad:
    case Kind::pad_off:
    case Kind::stick:
    case Kind::button_down:
    case Kind::button_up: game_port(at, port); break;
    // The boot clock is replaced without adding to lines_, so if the clock is set twice at tick 0
    // the later setting wins.
    case Kind::clock:
        // A clock line before anything else is the clock the run starts with.
        if (at == 0 && lines_.empty() && !pending_)
            setup_.front() = clock_line(event.clock);
        else
            add(at, clock_line(event.clock));
        break;
    case Kind::upload: upload(at, event.dos_name, event.bytes); break;
    case Kind::remove: remove(at, event.dos_name); break;
    case Kind::screenshot:
    case Kind::dump_vram:
    case Kind::dump_text: break;
    }
}

void SessionRecorder::upload(machine::Ticks at, const std::string& dos_name,
                             std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
    // The bytes are shared, not copied. A non-null pointer is what marks the line as an upload
    // later, and the seven characters of "upload " are what substr(7) cuts off to get the name
    // back.
    add(at, "upload " + dos_name, std::move(bytes));
}

void SessionRecorder::remove(machine::Ticks at, const std::string& dos_name) { add(at, "delete " + dos_name); }

machine::Ticks SessionRecorder::last_event_at() const {
    // A pending position is never older than the last line, because add() writes out any pending
    // one before it appends.
    if (pending_) return pending_->at;
    return lines_.empty() ? 0 : lines_.back().at;
}

std::string SessionRecorder::script_text(machine::Ticks now, const std::string& upload_prefix) const {
    std::string text;
    for (const std::string& line : setup_) text += line + "\n";
    machine::Ticks last = 0;
    int uploads = 0;
    auto put = [&](machine::Ticks at, const std::string& line) {
        // Waits are relative: lines at ticks 1000 and 1500 get waits of 1000 and 500 ticks. Lines
        // at the same tick follow each other with no wait between.
        text += wait_lines(at - last) + line + "\n";
        last = at;
    };
    for (const Line& line : lines_) {
        if (!line.upload) {
            put(line.at, line.text);
            continue;
        }
        // With the prefix "run-uploads/", the first upload of A.TXT becomes "upload A.TXT
        // run-uploads/1-A.TXT". The number keeps uploads of the same name apart and must match the
        // count in upload_files().
        put(line.at, line.text + " " + upload_prefix + std::to_string(++uploads) + "-" + line.text.substr(7));
    }
    // Written from pending_ without clearing it, so making the text leaves the recorder unchanged.
    if (pending_) put(pending_->at, position_line(pending_->x, pending_->y));
    // The last wait makes a replay run on to `now`, not stop at the last input.
    return text + wait_lines(now - last);
}

std::vector<SessionRecorder::UploadFile> SessionRecorder::upload_files(const std::string& upload_prefix) const {
    std::vector<UploadFile> files;
    // Goes through lines_ in the same order as script_text(), which is what makes the two
    // numberings agree.
    for (const Line& line : lines_)
        if (line.upload)
            files.push_back({upload_prefix + std::to_string(files.size() + 1) + "-" + line.text.substr(7), line.upload});
    return files;
}

void SessionRecorder::write(const std::filesystem::path& file, machine::Ticks now) const {
    // In a folder of their own, so that where the recording lies on drive A,
    // DOS sees none of them.
    const std::string prefix = file.stem().string() + "-uploads/";
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    machine::host_files::TemporaryRecord record;
    const std::vector<UploadFile> uploads = upload_files(prefix);
    std::error_code error;
    // An existing folder is accepted first, since create_directory returns false for one. Without
    // uploads no folder is made.
    if (!uploads.empty() && !std::filesystem::is_directory(folder / prefix, error) &&
        !std::filesystem::create_directory(folder / prefix, error))
        throw std::runtime_error("cannot make the folder " + (folder / prefix).string() + " for the recording's uploads");
    // The files first, so that no moment has a script that names a file not there.
    for (const UploadFile& upload : uploads)
        write_durably(folder / upload.name, upload.bytes->data(), upload.bytes->size(), record);
    const std::string text = script_text(now, prefix);
    write_durably(file, text.data(), text.size(), record);
}

std::string SessionRecorder::wait_lines(machine::Ticks ticks) {
    if (ticks <= 0) return {};
    // The parser takes a wait in whole microseconds, each a tick and a fifth:
    // a count of ticks that none gives is one tick less and a microsecond more.
    const std::int64_t ms = (ticks * 1000 + machine::TIMER_HZ - 1) / machine::TIMER_HZ;
    // The milliseconds were rounded up, so they are used only if they convert back to exactly the
    // same ticks. 3000 ms is written "3s", 2500 ms stays "2500ms".
    if (machine::ticks_from_milliseconds(ms) == ticks)
        return ms % 1000 == 0 ? "wait " + std::to_string(ms / 1000) + "s\n" : "wait " + std::to_string(ms) + "ms\n";
    const std::int64_t us = (ticks * 1'000'000 + machine::TIMER_HZ - 1) / machine::TIMER_HZ;
    if (machine::ticks_from_microseconds(us) == ticks) return "wait " + milliseconds_text(us) + "ms\n";
    // Falls back by one tick at a time until a count converts exactly, adding a microsecond line
    // for each tick taken off.
    return wait_lines(ticks - 1) + "wait 0.001ms\n";
}

void SessionRecorder::add(machine::Ticks at, std::string text, std::shared_ptr<const std::vector<std::uint8_t>> upload) {
    write_pending_position();
    lines_.push_back({at, std::move(text), std::move(upload)});
}

void SessionRecorder::write_pending_position() {
    if (!pending_) return;
    const Position p = *pending_;
    // Cleared before add() is called, because add() calls back here and would otherwise never
    // stop.
    pending_.reset();
    position_ = std::pair{p.x, p.y};
    add(p.at, position_line(p.x, p.y));
}

std::string SessionRecorder::position_line(std::uint16_t x, std::uint16_t y) const {
    // Only a pad has an off state; a stick with the same counts is written as numbers.
    if (!stick_ && x == PAD_OFF_COUNT && y == PAD_OFF_COUNT) return "pad off";
    return (stick_ ? "stick " : "pad ") + std::to_string(x) + " " + std::to_string(y);
}

}  // namespace frontend
