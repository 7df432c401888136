#include "frontend/sdl/bell_sound.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace frontend {

namespace {

constexpr int BELL_HZ = 900;
constexpr int BELL_MILLISECONDS = 250;
constexpr std::int16_t BELL_AMPLITUDE = 6000;
constexpr int SAMPLE_RATE = 44100;
// More than this much sound waiting: a bell is sounding already, and bells in a row merge.
constexpr Uint32 QUEUED_BYTES_LIMIT = SAMPLE_RATE * sizeof(std::int16_t) / 8;
constexpr Uint64 QUIET_MILLISECONDS_BEFORE_CLOSING = 2000;

std::vector<std::int16_t> square_wave(int sample_rate) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(sample_rate * BELL_MILLISECONDS / 1000));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        bool high = (static_cast<std::int64_t>(i) * BELL_HZ * 2 / sample_rate) % 2 == 0;
        samples[i] = high ? BELL_AMPLITUDE : static_cast<std::int16_t>(-BELL_AMPLITUDE);
    }
    return samples;
}

// Standard error goes nowhere while it stands: a sound library that finds no
// device (ALSA, for one) prints a screenful of its own lines on the way.
class QuietStandardError {
public:
    QuietStandardError() : saved_(::dup(STDERR_FILENO)) {
        int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        std::fflush(stderr);
        if (saved_ >= 0 && nowhere >= 0) ::dup2(nowhere, STDERR_FILENO);
        if (nowhere >= 0) ::close(nowhere);
    }
    ~QuietStandardError() {
        std::fflush(stderr);
        if (saved_ < 0) return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_;
};

}  // namespace

BellSound::BellSound() {
    QuietStandardError quiet;
    audio_available_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!audio_available_) why_silent_ = SDL_GetError();
}

BellSound::~BellSound() {
    close_device();
    if (audio_available_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void BellSound::ring() {
    if (!audio_available_ || (device_ == 0 && !open_device())) {
        say_silent_once();
        return;
    }
    last_ring_ms_ = SDL_GetTicks64();
    if (SDL_GetQueuedAudioSize(device_) > QUEUED_BYTES_LIMIT) return;
    std::vector<std::int16_t> samples = square_wave(spec_.freq);
    SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size() * sizeof(std::int16_t)));
    SDL_PauseAudioDevice(device_, 0);
}

void BellSound::close_when_quiet() {
    if (device_ == 0 || SDL_GetQueuedAudioSize(device_) > 0) return;
    if (SDL_GetTicks64() - last_ring_ms_ >= QUIET_MILLISECONDS_BEFORE_CLOSING) close_device();
}

bool BellSound::open_device() {
    SDL_AudioSpec wanted{};
    wanted.freq = SAMPLE_RATE;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 1024;
    {
        QuietStandardError quiet;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &spec_, 0);
    }
    // No device: the bell stays silent from now on, as a PC without a speaker would be.
    if (device_ == 0) {
        audio_available_ = false;
        why_silent_ = SDL_GetError();
    }
    return device_ != 0;
}

void BellSound::say_silent_once() {
    if (said_silent_) return;
    said_silent_ = true;
    std::cerr << "chromatoscribe: no sound device (" << why_silent_ << "); the bell is silent\n";
}

void BellSound::close_device() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
}

}  // namespace frontend
