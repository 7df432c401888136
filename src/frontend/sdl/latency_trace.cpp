/*
 * Follows each code sent to the PC's keyboard until its effect shows, and writes one line of times
 * for it. keys_sent adds a record; key_reached moves it along and keeps the picture as it was when
 * the code was taken; settled and frame_presented compare later pictures with that one, and
 * whichever of them decides the outcome calls finish, which writes the line. Lines reach the file
 * only between start and write; write adds the records still open and closes the file.
 */
#include "frontend/sdl/latency_trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>


namespace frontend {

namespace {

std::string cannot(const char* what, const std::filesystem::path& file, int error) {
    return std::string("cannot ") + what + " the latency trace '" + file.string() + "': " + std::strerror(error);
}

// SDL's name of the key's place, in one word ("Left-Shift").
std::string key_name(SDL_Scancode scancode) {
    std::string name = SDL_GetScancodeName(scancode);
    for (char& c : name)
        if (c == ' ') c = '-';
    // SDL gives an empty name for a place it does not know, such as SDL_SCANCODE_UNKNOWN; the "?"
    // keeps the number of words in a line the same.
    return name.empty() ? "?" : name;
}

std::string microseconds(const std::optional<machine::Ticks>& t) {
    return t ? std::to_string(machine::microseconds_from_ticks(*t)) : "-";
}

std::vector<machine::Rgb> picture_now(const machine::Machine& machine) {
    return machine::render_frame(machine.memory(), machine.cga()).pixels;
}

// The picture as it stands, rendered once however many keys look at it.
class PictureNow {
public:
    explicit PictureNow(const machine::Machine& machine) : machine_(machine) {}
    const std::vector<machine::Rgb>& pixels() {
        // Empty means not rendered yet, so a pass with no key to compare costs no rendering.
        if (pixels_.empty()) pixels_ = picture_now(machine_);
        return pixels_;
    }

private:
    const machine::Machine& machine_;
    std::vector<machine::Rgb> pixels_;
};

}  // namespace

LatencyTrace::LatencyTrace(const std::filesystem::path& file) : file_(file) {
    std::error_code error;
    existed_ = std::filesystem::exists(file, error);
    // Opened to append, so that a run that never starts leaves a file that was there as it was.
    errno = 0;
    std::ofstream probe(file, std::ios::app);
    if (!probe) throw TraceFileError(cannot("create", file, errno != 0 ? errno : EACCES));
}

LatencyTrace::~LatencyTrace() {
    std::error_code error;
    // After write() the stream is closed as well, so written_ is what keeps a finished trace from
    // being removed.
    if (!out_.is_open() && !written_ && !existed_) std::filesystem::remove(file_, error);
}

void LatencyTrace::start() {
    out_.open(file_, std::ios::trunc);
    put_line(HEADER);
}

void LatencyTrace::keys_sent(SDL_Scancode scancode, bool down, const std::vector<std::uint8_t>& codes,
                             machine::KeyNumber last_before, machine::Ticks now) {
    // Codes are numbered one after another: with last_before 7, two codes become keys 8 and 9, the
    // numbers key_reached looks them up by.
    machine::KeyNumber number = last_before;
    for (std::uint8_t code : codes) {
        Key key;
        key.number = ++number;
        key.line_number = keys_.size() + 1;
        key.down = down;
        key.name = key_name(scancode);
        key.code = code;
        key.arrived = now;
        keys_.push_back(std::move(key));
    }
}

void LatencyTrace::key_reached(const machine::Machine& machine, machine::KeyNumber number, machine::KeyStage stage,
                               machine::Ticks now) {
    Key* key = find(number);
    if (key == nullptr) return;  // a code of the macro's, not the window's
    if (key->progress == Progress::done) return;
    switch (stage) {
    case machine::KeyStage::read:
        if (!key->read) key->read = now;
        // Taken now unless the BIOS makes a keystroke of it, which it does at once.
        take(*key, machine, now);
        break;
    case machine::KeyStage::stored:
        // The read was not the taking after all: its time, its picture and any change seen since
        // are dropped, and the key waits for the taken stage.
        key->progress = Progress::on_its_way;
        key->taken.reset();
        key->first_change_shown.reset();
        key->picture_when_taken.clear();
        break;
    case machine::KeyStage::taken: take(*key, machine, now); break;
    }
}

void LatencyTrace::take(Key& key, const machine::Machine& machine, machine::Ticks now) {
    key.taken = now;
    key.progress = Progress::taken;
    key.first_change_shown.reset();
    key.picture_when_taken = picture_now(machine);
}

void LatencyTrace::settled(const machine::Machine& machine, machine::Ticks since) {
    PictureNow picture(machine);
    for (Key& key : keys_) {
        if (key.progress != Progress::taken) continue;
        key.settled = since;
        // Equal pictures end the key as "none", even if a frame in between had differed.
        if (picture.pixels() == key.picture_when_taken) {
            key.no_effect = true;
            finish(key);
        } else if (key.first_change_shown) {
            // A differing frame seen before settling now counts: with a changed frame at 17000 and
            // settling at 20000, presented is 17000.
            key.presented = key.first_change_shown;
            finish(key);
        } else {
            key.progress = Progress::shows;
        }
    }
}

void LatencyTrace::frame_presented(const machine::Machine& machine, machine::Ticks now) {
    PictureNow picture(machine);
    for (Key& key : keys_) {
        // A taken key looks only until its first differing frame, which then waits in
        // first_change_shown for settled to confirm it. Testing this first also spares the
        // rendering when no key is looking.
        bool looking = key.progress == Progress::shows || (key.progress == Progress::taken && !key.first_change_shown);
        if (!looking || picture.pixels() == key.picture_when_taken) continue;
        if (key.progress == Progress::taken) {
            key.first_change_shown = now;
            continue;
        }
        key.presented = now;
        finish(key);
    }
}

void LatencyTrace::finish(Key& key) {
    key.progress = Progress::done;
    // Records stay in keys_ for the whole run, so the picture's memory is given up here.
    key.picture_when_taken.clear();
    key.picture_when_taken.shrink_to_fit();
    put_line(line_for(key));
}

void LatencyTrace::ready(const std::string& place, machine::Ticks now) {
    std::string word = place;
    for (char& c : word)
        if (c == ' ') c = '-';
    put_line("ready " + word + ' ' + microseconds(now));
}

// Each line reaches the file at once, for whoever reads it while the run goes on.
void LatencyTrace::put_line(const std::string& line) {
    if (!out_.is_open()) return;
    out_ << line << '\n';
    out_.flush();
}

void LatencyTrace::write() {
    errno = 0;
    if (!out_.is_open()) start();
    for (const Key& key : keys_)
        if (key.progress != Progress::done) put_line(line_for(key));
    out_.close();
    // A stream's failure sticks, so this catches a failed open or an earlier lost line too, not
    // just the close.
    if (out_.fail()) throw TraceFileError(cannot("write", file_, errno != 0 ? errno : EIO));
    written_ = true;
}

std::string LatencyTrace::line_for(const Key& key) const {
    char code[3];
    std::snprintf(code, sizeof code, "%02X", key.code);
    std::string presented = key.no_effect ? "none" : microseconds(key.presented);
    return std::to_string(key.line_number) + ' ' + (key.down ? "down" : "up") + ' ' + key.name + ' ' + code + ' ' +
           microseconds(key.arrived) + ' ' + microseconds(key.read) + ' ' + microseconds(key.taken) + ' ' +
           microseconds(key.settled) + ' ' + presented;
}

LatencyTrace::Key* LatencyTrace::find(machine::KeyNumber number) {
    // Searched from the newest back. The pointer holds only until keys_sent next adds to the
    // vector.
    for (auto it = keys_.rbegin(); it != keys_.rend(); ++it)
        if (it->number == number) return &*it;
    return nullptr;
}

}  // namespace frontend
