#pragma once

#include "audio_output.h"

#include <cstdint>

namespace media {

// The real sink: an SDL2 audio device opened at the medium's own rate and channel count; SDL
// converts for the hardware. render() runs on SDL's audio thread.
// Threads: every member on the owner's thread. The source must outlive open() .. close().
class SdlAudioOutput : public AudioOutput {
public:
    SdlAudioOutput() = default;
    ~SdlAudioOutput() override; // closes
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    // 0, or NoAudioOutput when SDL has no driver or device for it.
    int open(const AudioFormat& format, AudioSource* source) override;
    void resume() override;
    void pause() override; // SDL holds its device lock around the callback, so this waits for it
    void close() override;

private:
    static void callback(void* self, std::uint8_t* stream, int bytes);

    std::uint32_t device_ = 0; // SDL_AudioDeviceID; 0 when closed
    AudioSource* source_ = nullptr;
    int channels_ = 0;
};

} // namespace media
