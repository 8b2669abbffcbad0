#include "sdl_audio_output.h"

#include "errors.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace media {

namespace {

// Frames per SDL callback: a power of two near 20 ms, so that the position (counted per
// callback) moves in steps of that size at any rate: 1024 at 44.1 kHz, 256 at 8 kHz.
Uint16 callbackFrames(int rate) {
    int frames = 256;
    while (frames < 4096 && frames * 50 < rate)
        frames *= 2;
    return Uint16(frames);
}

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::mutex sdlMutex;
int sdlUsers = 0;

// SDL's audio subsystem is started by the first open output and stopped after the last.
bool acquireSdlAudio() {
    std::lock_guard lock(sdlMutex);
    if (sdlUsers == 0) {
        // SDL's own SIGINT and SIGTERM handlers would only queue an SDL event nobody reads.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
    }
    ++sdlUsers;
    return true;
}

void releaseSdlAudio() {
    std::lock_guard lock(sdlMutex);
    if (--sdlUsers == 0)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace

SdlAudioOutput::~SdlAudioOutput() {
    close();
}

int SdlAudioOutput::open(const AudioFormat& format, AudioSource* source) {
    close();
    if (format.sampleRate <= 0 || format.channels <= 0 || format.channels > 255 || !source)
        return NoAudioOutput;
    if (!acquireSdlAudio())
        return NoAudioOutput;
    SDL_AudioSpec want{};
    want.freq = format.sampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = Uint8(format.channels);
    want.samples = callbackFrames(format.sampleRate);
    want.callback = &SdlAudioOutput::callback;
    want.userdata = this;
    source_ = source;
    channels_ = format.channels;
    rate_ = format.sampleRate;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts our format to whatever the hardware wants.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        source_ = nullptr;
        releaseSdlAudio();
        return NoAudioOutput;
    }
    return NoError;
}

void SdlAudioOutput::resume() {
    if (device_ != 0)
        SDL_PauseAudioDevice(device_, 0);
}

void SdlAudioOutput::pause() {
    if (device_ == 0)
        return;
    SDL_PauseAudioDevice(device_, 1);
    // Paused, the position is what was rendered: the picture stops where the count stopped.
    forgetPulls();
}

void SdlAudioOutput::forgetPulls() {
    pulls_.fetch_add(1);
    lastFrames_.store(-1);
    beforeFrames_.store(0);
    pulls_.fetch_add(1);
}

std::int64_t SdlAudioOutput::heardFrames(const std::atomic<std::int64_t>& played) const {
    for (;;) {
        const std::uint64_t pulls = pulls_.load();
        if (pulls & 1) { // a callback is rendering: it takes microseconds
            std::this_thread::yield();
            continue;
        }
        const std::int64_t rendered = played.load();
        const std::int64_t at = pulledAt_.load();
        const int last = lastFrames_.load();
        const int before = beforeFrames_.load();
        if (pulls_.load() != pulls)
            continue;
        if (last < 0)
            return rendered;
        // The pull before the last plays out from the last callback on, at the output's rate.
        const std::int64_t since = std::max<std::int64_t>(nowNs() - at, 0) * rate_ / 1000000000;
        return rendered - last - before + std::min<std::int64_t>(since, before);
    }
}

void SdlAudioOutput::close() {
    if (device_ == 0)
        return;
    SDL_PauseAudioDevice(device_, 1);
    forgetPulls();
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    source_ = nullptr;
    releaseSdlAudio();
}

void SdlAudioOutput::callback(void* self, std::uint8_t* stream, int bytes) {
    auto* output = static_cast<SdlAudioOutput*>(self);
    const int frames = bytes / int(sizeof(std::int16_t)) / output->channels_;
    const std::int64_t at = nowNs();
    output->pulls_.fetch_add(1);
    const int rendered = output->source_->render(reinterpret_cast<std::int16_t*>(stream), frames);
    output->pulledAt_.store(at);
    output->beforeFrames_.store(std::max(output->lastFrames_.load(), 0));
    output->lastFrames_.store(rendered);
    output->pulls_.fetch_add(1);
}

} // namespace media
