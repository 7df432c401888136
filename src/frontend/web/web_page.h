#pragma once
// The page around the program: the few calls between the C++ run and the
// page's script (page/chroma.js). The page queues what the person does; the
// run takes it from the queue at its service points, so the page never calls
// into a run that is asleep.

#include <cstddef>
#include <cstdint>
#include <string>

namespace frontend::web_page {

struct PageEvent {
    enum class Kind {
        none,         // the queue is empty
        key_down,     // a: the place's number in key_places(); b: the character it types (0: none); c: Ctrl 1, Alt 2
        key_up,       // as key_down
        pointer,      // the mouse over the picture: a, b its place; c, d the picture's size
        pointer_off,  // the mouse left the picture
        button_down,  // a, b, c, d as for pointer
        button_up,
        focus_lost,   // the page lost the keyboard
        character,    // a: a character the page typed (its key strip, a phone's keyboard)
        touch_down,   // a finger on the picture: a, b its place; c, d the picture's size
        touch_up,     // the finger came up; a: 1 when it was a tap
        file_changed, // the page put a file on drive A or deleted one (take_changed_file names it)
    };
    Kind kind = Kind::none;
    int a = 0, b = 0, c = 0, d = 0;
};

PageEvent take_event();
// Whether the queue holds an event.
bool has_event();
// The DOS name of drive A's file that the page changed, for a file_changed
// event, in the order of the events.
std::string take_changed_file();

// Tells the page which key places are the PC's, by their numbers in
// key_places() (the page holds the browser's own use of those off while the
// picture has the keyboard).
void learn_key_places();

// A rectangle of the adapter's 640 x 200 frame.
struct FrameArea {
    int x = 0, y = 0, width = 0, height = 0;
};

// The pixels of `area` of the frame, row by row, four bytes each (red, green,
// blue, opaque); the rest of the frame is as last shown.
void show_frame(const std::uint8_t* rgba, const FrameArea& area);
void show_place(const char* place);
// A note over the picture, never in the PC's frame (UTF-8; "" for none).
void show_note(const std::string& text);
// Whether leaving the page now may lose work (the page asks first when it may).
void work_may_be_lost(bool may);
void ring_bell();

// The program began to wait for a key on the screen `place`; `in_flight`
// keys the page sent are not taken yet. For whoever types on the page only
// when the program listens.
void key_wait_began(const std::string& place);
void keys_in_flight(int count);
// How many readings of the game port the program has begun, told as the
// picture is shown: whoever moves the puck on the page's behalf clicks when
// the program has read where it is.
void pad_readings(std::uint64_t count);

// Yields to the browser for at most `milliseconds`; with `until_an_event` an
// event the page queues (or one it has queued already) ends the wait sooner.
void wait(double milliseconds, bool until_an_event);

// Whether the person asked for the recording of the session so far (the
// page's Record and Time-lapse); asking again before it is written asks once.
bool recording_asked();
// The recording is written (`error` empty) or could not be; the frame buffer
// as it stood then goes with it, for whoever holds a replay of it against the page.
void recording_written(const std::string& error, const std::uint8_t* frame_buffer, std::size_t size);

// The run has ended with this exit status; `message` says why, when it failed.
void run_ended(int status, const std::string& message);

// Milliseconds on the page's monotonic clock.
double now_milliseconds();

}  // namespace frontend::web_page
