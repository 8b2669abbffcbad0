/*
 * Maps ticks to time through a list of constant-tempo segments: a default 500000 µs segment at
 * tick 0, then one per distinct tick that carries a tempo change. Each segment keeps its exact
 * start time in µs × division. frameAt() and msAt() both go through scaledUs() and round only at
 * their final division.
 */
#include "smf_tempo_map.h"

#include <algorithm>
#include <cstdint>

namespace media {

SmfTempoMap::SmfTempoMap(const std::vector<TempoChange>& tempos, int division)
    : division_(division) {
    segments_.push_back({0, 0, 500000});
    for (const TempoChange& change : tempos) {
        Segment& last = segments_.back();
        if (change.tick == last.tick) {
            last.usPerQuarter = change.usPerQuarter; // the later of two at one tick counts
            continue;
        }
        const __int128 start = last.start + __int128(change.tick - last.tick) * last.usPerQuarter;
        segments_.push_back({change.tick, start, change.usPerQuarter});
    }
}

__int128 SmfTempoMap::scaledUs(std::int64_t tick) const {
    auto after = std::upper_bound(segments_.begin(), segments_.end(), tick,
                                  [](std::int64_t t, const Segment& s) { return t < s.tick; });
    const Segment& s = *(after - 1);
    return s.start + __int128(tick - s.tick) * s.usPerQuarter;
}

std::int64_t SmfTempoMap::frameAt(std::int64_t tick, int rate) const {
    // At division 480 and 500000 µs, tick 480 scales to 240,000,000, which gives 22050 frames at
    // 44.1 kHz, or 500 ms.
    return std::int64_t(scaledUs(tick) * rate / (__int128(division_) * 1000000));
}

std::int64_t SmfTempoMap::msAt(std::int64_t tick) const {
    const __int128 unit = __int128(division_) * 1000;
    const __int128 ms = (scaledUs(tick) + unit - 1) / unit;
    return ms > INT64_MAX ? INT64_MAX : std::int64_t(ms);
}

} // namespace media
