#pragma once

#include "audio_output.h"

#include <atomic>
#include <cstdint>

namespace media {

// The real sink: an SDL2 audio device opened at the medium's own rate and channel count; SDL
// converts for the hardware. render() runs on SDL's audio thread.
// What is heard lags what was rendered: SDL hands each pull to a device that is still playing
// the one before, so the listener hears the previous pull while SDL fills the next.
// Threads: every member on the owner's thread but heardFrames() (any thread). The source must
// outlive open() .. close().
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
    std::int64_t heardFrames(const std::atomic<std::int64_t>& played) const override;

private:
    static void callback(void* self, std::uint8_t* stream, int bytes);
    void forgetPulls(); // while no callback runs

    // The latest pulls, for heardFrames(). The callback writes them between two steps of
    // pulls_, so a reader that sees pulls_ even and unchanged around its reads has a match.
    // A pull counts the frames of the medium it rendered, as the source counts them: silence
    // on an underrun or past the end is not heard as the medium.
    std::atomic<std::uint64_t> pulls_{0};
    std::atomic<std::int64_t> pulledAt_{0}; // ns of the steady clock, when the last began
    std::atomic<int> lastFrames_{-1};       // frames the last pull rendered; -1: none since pause
    std::atomic<int> beforeFrames_{0};      // frames the pull before it rendered; 0: none
    int rate_ = 0;                          // Hz

    std::uint32_t device_ = 0; // SDL_AudioDeviceID; 0 when closed
    AudioSource* source_ = nullptr;
    int channels_ = 0;
};

} // namespace media
