#pragma once

#include <cstdint>
#include <limits>

namespace media {

// What a device hands to the output: interleaved signed 16-bit samples.
struct AudioFormat {
    int sampleRate = 0; // frames per second
    int channels = 0;

    friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};

namespace detail {
constexpr std::int64_t kMaxInt64 = std::numeric_limits<std::int64_t>::max();
} // namespace detail

// Whole milliseconds of `frames` at `rate`, rounded down; beyond the range of the result, its
// bound.
constexpr std::int64_t framesToMs(std::int64_t frames, int rate) {
    using detail::kMaxInt64;
    if (rate <= 0)
        return 0;
    if (frames <= kMaxInt64 / 1000 && frames >= -(kMaxInt64 / 1000))
        return frames * 1000 / rate;
    // Whole seconds first, so that no product overflows.
    const std::int64_t seconds = frames / rate;
    if (seconds >= kMaxInt64 / 1000 || seconds <= -(kMaxInt64 / 1000))
        return seconds > 0 ? kMaxInt64 : -kMaxInt64;
    return seconds * 1000 + frames % rate * 1000 / rate;
}

// The first frame at or after `ms`; beyond the range of the result, its bound.
constexpr std::int64_t msToFrames(std::int64_t ms, int rate) {
    using detail::kMaxInt64;
    if (rate <= 0)
        return 0;
    if (ms <= (kMaxInt64 - 999) / rate && ms >= -(kMaxInt64 - 999) / rate)
        return (ms * rate + 999) / 1000;
    // Whole seconds first, so that no product overflows.
    const std::int64_t seconds = ms / 1000;
    if (ms < 0 || seconds > (kMaxInt64 - rate) / rate)
        return ms > 0 ? kMaxInt64 : -kMaxInt64;
    return seconds * rate + (ms % 1000 * rate + 999) / 1000;
}

} // namespace media
