#pragma once

#include "audio_output.h"

#include <cstdint>
#include <vector>

namespace media {

// A sink for tests that pulls only when told to: advance(frames) calls render() on the caller's
// thread, so a long medium plays to its end in moments and every event is deterministic.
// Threads: every member on the owner's thread (the one the Transport lives in).
class ManualClockOutput : public AudioOutput {
public:
    // Frames per render() call; the feed buffers more than this.
    static constexpr int kPieceFrames = 1024;

    // A factory for Transport that makes manual clocks and points `latest` at the newest.
    static AudioOutputFactory factory(ManualClockOutput*& latest);

    int open(const AudioFormat& format, AudioSource* source) override; // always 0
    void resume() override;
    void pause() override;
    void close() override;

    // Pulls `frames` frames (while resumed) in pieces, each once the producer has filled it, so
    // there is no underrun unless the medium ended. Returns after every notification those
    // renders caused has been posted: one QCoreApplication::processEvents() delivers them.
    // Returns the frames pulled, 0 while paused or closed.
    std::int64_t advance(std::int64_t frames);

    bool isOpen() const { return source_ != nullptr; }
    bool isRunning() const { return running_; }
    AudioFormat format() const { return format_; }
    std::int64_t pulledFrames() const { return pulled_; } // frames, silence included

    // Keeps every sample pulled from now on (silence included) in captured(). Off by default.
    void setCapture(bool on) { capture_ = on; }
    const std::vector<std::int16_t>& captured() const { return captured_; }

private:
    AudioSource* source_ = nullptr;
    AudioFormat format_;
    bool running_ = false;
    bool capture_ = false;
    std::int64_t pulled_ = 0;
    std::vector<std::int16_t> piece_;
    std::vector<std::int16_t> captured_;
};

} // namespace media
