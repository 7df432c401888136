/*
 * Carries calls between the C++ run and the page's object, `Module.chroma`. JavaScript stubs at
 * the top do the crossing, and the functions in the namespace turn C++ types into the numbers and
 * pointers the stubs take. The run pulls events one at a time from the page's queue, while
 * pictures, notes and states go out as direct calls. Pointers arrive as byte offsets into the
 * WebAssembly heap, where the stubs read text and pixels. Only the wait suspends the run and lets
 * the browser's event loop turn.
 */
#include "frontend/web/web_page.h"

#include <emscripten.h>

#include "frontend/key_places.h"

// The page's side of each call; `Module.chroma` is the page's object (page/chroma.js).
EM_JS(int, chroma_take_event, (int* values), {
    const event = Module.chroma.takeEvent();
    if (!event) return 0;
    for (let i = 0; i < 4; ++i) HEAP32[(values >> 2) + i] = event[i + 1] | 0;
    return event[0];
});
EM_JS(int, chroma_has_event, (), { return Module.chroma.queue.length > 0 ? 1 : 0; });
// With no name left, shift() gives undefined and String() stands in, so the caller gets an empty
// name.
EM_JS(void, chroma_take_changed_file, (char* name, int room), { stringToUTF8(Module.chroma.changedFiles.shift() || String(), name, room); });
EM_JS(int, chroma_recording_asked, (), { return Module.chroma.recordingAsked ? 1 : 0; });
// slice copies the bytes, so the page may keep them while the run goes on changing its frame
// buffer.
EM_JS(void, chroma_recording_written, (const char* error, const std::uint8_t* frame_buffer, int size), {
    Module.chroma.recordingWritten(UTF8ToString(error), HEAPU8.slice(frame_buffer, frame_buffer + size));
});
EM_JS(void, chroma_learn_key, (const char* code, int place), { Module.chroma.learnKey(UTF8ToString(code), place); });
// subarray is a view of the run's own memory, not a copy: the page must use or copy the pixels
// before it returns. A full 640 x 200 frame is 512000 bytes.
EM_JS(void, chroma_show_frame, (const std::uint8_t* rgba, int x, int y, int width, int height), {
    Module.chroma.showFrame(HEAPU8.subarray(rgba, rgba + width * height * 4), x, y, width, height);
});
EM_JS(void, chroma_show_place, (const char* place), { Module.chroma.showPlace(UTF8ToString(place)); });
EM_JS(void, chroma_show_note, (const char* text), { Module.chroma.showNote(UTF8ToString(text)); });
EM_JS(void, chroma_work_may_be_lost, (int may), { Module.chroma.workAtRisk = may !== 0; });
EM_JS(void, chroma_ring_bell, (), { Module.chroma.ringBell(); });
EM_JS(void, chroma_key_wait_began, (const char* place), { Module.chroma.keyWaitBegan(UTF8ToString(place)); });
EM_JS(void, chroma_keys_in_flight, (int count), { Module.chroma.keysInFlight = count; });
EM_JS(void, chroma_pad_readings, (double count), { Module.chroma.padReadings = count; });
EM_ASYNC_JS(void, chroma_wait, (double milliseconds, int until_an_event), {
    await Module.chroma.wait(milliseconds, until_an_event !== 0);
});
EM_JS(void, chroma_run_ended, (int status, const char* message), {
    Module.chroma.runEnded(status, UTF8ToString(message));
});

namespace frontend::web_page {

PageEvent take_event() {
    int values[4] = {};
    PageEvent event;
    // The page's number is cast straight to Kind, so the enum's order is part of the agreement
    // with the page: 0 is none, 1 key_down, 11 file_changed. An empty queue gives 0 and leaves the
    // values zero.
    event.kind = static_cast<PageEvent::Kind>(chroma_take_event(values));
    event.a = values[0];
    event.b = values[1];
    event.c = values[2];
    event.d = values[3];
    return event;
}

bool has_event() { return chroma_has_event() != 0; }

std::string take_changed_file() {
    char name[16] = {};  // a DOS name: eight characters, a dot and three
    chroma_take_changed_file(name, sizeof name);
    return name;
}

bool recording_asked() { return chroma_recording_asked() != 0; }
void recording_written(const std::string& error, const std::uint8_t* frame_buffer, std::size_t size) {
    chroma_recording_written(error.c_str(), frame_buffer, static_cast<int>(size));
}

void learn_key_places() {
    auto places = key_places();
    for (std::size_t i = 0; i < places.size(); ++i) {
        // A skipped place still uses up its number, as PageInput::key looks the place up by its
        // index in key_places().
        if (places[i].code.empty()) continue;
        std::string code(places[i].code);
        chroma_learn_key(code.c_str(), static_cast<int>(i));
    }
}

void show_frame(const std::uint8_t* rgba, const FrameArea& area) {
    chroma_show_frame(rgba, area.x, area.y, area.width, area.height);
}
void show_place(const char* place) { chroma_show_place(place); }
void show_note(const std::string& text) { chroma_show_note(text.c_str()); }
void work_may_be_lost(bool may) { chroma_work_may_be_lost(may ? 1 : 0); }
void ring_bell() { chroma_ring_bell(); }
void key_wait_began(const std::string& place) { chroma_key_wait_began(place.c_str()); }
void keys_in_flight(int count) { chroma_keys_in_flight(count); }
// A double crosses as a plain JavaScript number, exact for counts up to 2^53.
void pad_readings(std::uint64_t count) { chroma_pad_readings(static_cast<double>(count)); }
void wait(double milliseconds, bool until_an_event) { chroma_wait(milliseconds, until_an_event ? 1 : 0); }

void run_ended(int status, const std::string& message) { chroma_run_ended(status, message.c_str()); }

double now_milliseconds() { return emscripten_get_now(); }

}  // namespace frontend::web_page
