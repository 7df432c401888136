#pragma once
// The PC speaker's bell: a square wave of about 900 Hz for a quarter of a
// second. The audio device is opened only while a bell sounds, so that a
// silent window costs nothing. With no audio device the bell is silent, and
// says so once on standard error; the sound libraries' own complaints about
// the missing device are kept off the terminal.

#include <SDL.h>

#include <string>

namespace frontend {

class BellSound {
public:
    BellSound();
    ~BellSound();
    BellSound(const BellSound&) = delete;
    BellSound& operator=(const BellSound&) = delete;

    void ring();
    // Lets the device go once the last bell has died away for a while.
    void close_when_quiet();

private:
    bool open_device();
    void close_device();
    void say_silent_once();

    bool audio_available_ = false;
    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec spec_{};
    Uint64 last_ring_ms_ = 0;
    std::string why_silent_;
    bool said_silent_ = false;
};

}  // namespace frontend
