#include "medium_length.h"

#include <algorithm>

namespace media {

void MediumLength::reset(std::int64_t stated, std::int64_t guess, bool exact) {
    stated_ = std::max<std::int64_t>(stated, 0);
    guess_ = std::max<std::int64_t>(guess, 0);
    furthest_ = 0;
    end_ = 0;
    exact_ = exact;
    ended_ = false;
    measured_ = false;
}

void MediumLength::measured(std::int64_t frames) {
    guess_ = std::max<std::int64_t>(frames, 0);
    measured_ = true; // after guess_: a reader that sees the flag sees the measure
}

void MediumLength::reached(std::int64_t frame) {
    if (frame > furthest_.load(std::memory_order_relaxed))
        furthest_ = frame;
}

void MediumLength::ended(std::int64_t frame) {
    end_ = std::max<std::int64_t>(frame, 0);
    ended_ = true; // after end_: a reader that sees the flag sees the end
}

std::int64_t MediumLength::frames() const {
    if (ended_)
        return end_;
    return std::max({stated_.load(), guess_.load(), furthest_.load()});
}

bool MediumLength::endKnown() const {
    return ended_ || exact_;
}

bool MediumLength::settled() const {
    return endKnown() || measured_;
}

} // namespace media
