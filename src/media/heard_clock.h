#pragma once

#include "audio_output.h"
#include "device.h"

#include <atomic>
#include <cstdint>

namespace media {

// The clock a movie's picture follows: the frames of the medium heard by now, that is those
// that reached the output less what the output still holds, moving smoothly between the
// output's pulls. Without an output it is the count of frames that reached it.
//
// Threads: playedFrames() on any thread; setOutput() on the owner's thread while no reader
// runs (no device is attached, or its readers are stopped). The counter and the output must
// outlive every read.
class HeardClock : public Clock {
public:
    explicit HeardClock(const std::atomic<std::int64_t>& played) : played_(played) {}

    void setOutput(const AudioOutput* output) { output_.store(output); }

    std::int64_t playedFrames() const override { // frames
        const AudioOutput* output = output_.load();
        return output ? output->heardFrames(played_) : played_.load();
    }

private:
    const std::atomic<std::int64_t>& played_;
    std::atomic<const AudioOutput*> output_{nullptr};
};

} // namespace media
