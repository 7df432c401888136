#pragma once
// The PC speaker's bell: a square wave of about 900 Hz for a quarter of a
// second. The audio device is opened only while a bell sounds, so that a
// silent window costs nothing; with no audio device the bell is silent.

#include <SDL.h>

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

    bool audio_available_ = false;
    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec spec_{};
    Uint64 last_ring_ms_ = 0;
};

}  // namespace frontend
