#pragma once

#include "smf_file.h"

#include <cstdint>
#include <vector>

namespace media {

// Where each tick of a MIDI file falls in time, by the file's own tempo changes. Exact: time
// is kept in µs × division, so nothing is rounded until a caller asks for frames or ms.
// Built once at open; read-only (and so safe from any thread) after.
class SmfTempoMap {
public:
    SmfTempoMap() = default;
    SmfTempoMap(const std::vector<TempoChange>& tempos, int division);

    // The frame at which `tick` sounds at `rate` frames per second, rounded down.
    std::int64_t frameAt(std::int64_t tick, int rate) const; // frames
    // The time of `tick` in ms, rounded up, so that the tick's frame lies within it;
    // INT64_MAX past that.
    std::int64_t msAt(std::int64_t tick) const; // ms

private:
    struct Segment {
        std::int64_t tick;
        __int128 start; // µs × division
        std::uint32_t usPerQuarter;
    };
    __int128 scaledUs(std::int64_t tick) const;

    std::vector<Segment> segments_;
    int division_ = 1;
};

} // namespace media
