#pragma once

#include <cstdint>

namespace media {

// What a device hands to the output: interleaved signed 16-bit samples.
struct AudioFormat {
    int sampleRate = 0; // frames per second
    int channels = 0;

    friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};

// Whole milliseconds of `frames` at `rate`, rounded down.
constexpr std::int64_t framesToMs(std::int64_t frames, int rate) {
    return rate > 0 ? frames * 1000 / rate : 0;
}

// The first frame at or after `ms`.
constexpr std::int64_t msToFrames(std::int64_t ms, int rate) {
    return (ms * rate + 999) / 1000;
}

} // namespace media
