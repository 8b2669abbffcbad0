#pragma once

#include "audio_format.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace media {

// What an output pulls from. render() runs on the output's thread (SDL's audio thread) or the
// caller's (manual clock); it must not block, allocate, lock a mutex or touch a file.
class AudioSource {
public:
    virtual ~AudioSource() = default;
    // Fills `out` with `frames` frames; returns how many of them came from the medium (the rest
    // is silence, on an underrun or past the end).
    virtual int render(std::int16_t* out, int frames) noexcept = 0;

    // Manual clocks only, on the owner's thread: blocks until `frames` frames are ready to render,
    // the medium has ended or the device is stuck; posts every notification that earlier renders
    // caused. A real-time output never calls it.
    virtual void awaitProducer(int /*frames*/) {}
};

// A sink that pulls interleaved 16-bit frames at a steady pace.
// All members are called on the owner's thread.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Opens the sink for `format`; returns 0 or NoAudioOutput. Pulling starts paused.
    virtual int open(const AudioFormat& format, AudioSource* source) = 0;
    virtual void resume() = 0;
    // After pause() returns, no render() is running and none starts until resume().
    virtual void pause() = 0;
    virtual void close() = 0;

    // Any thread. Of the `played` frames (those the source has rendered so far), the ones
    // the listener has heard by now. An output that holds nothing back hears them at once.
    virtual std::int64_t heardFrames(const std::atomic<std::int64_t>& played) const {
        return played.load();
    }
};

using AudioOutputFactory = std::function<std::unique_ptr<AudioOutput>()>;

} // namespace media
