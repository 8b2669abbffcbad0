#pragma once

#include <atomic>
#include <cstdint>

namespace media {

// What a device knows of its medium's length, in frames, readable from any thread: what the
// file states, a guess where it states nothing, what a scan of its packets measured, how far
// reading got, and the real end once reading found it.
//
// Threads: reset() while no reader or scan runs; reached() and ended() on the reading thread;
// measured() on the scanning thread; frames() and endKnown() on any.
class MediumLength {
public:
    // `stated`: what the file states, 0 for nothing; `guess`: where it states nothing.
    // `exact`: the statement is to be trusted as it is, so nothing will measure it.
    void reset(std::int64_t stated, std::int64_t guess, bool exact);
    // A scan of the packets ended here. It replaces the guess and raises a statement that fell
    // short; one that claims more stands until reading finds the end.
    void measured(std::int64_t frames);
    // Reading got to `frame`: the length is at least that.
    void reached(std::int64_t frame);
    // Reading found the data's end at `frame`: the length, whatever was said before.
    void ended(std::int64_t frame);

    std::int64_t frames() const;
    // Stated exactly or found by reading: nothing lies past frames().
    bool endKnown() const;
    // As endKnown(), or measured: reading will not pass frames().
    bool settled() const;

private:
    std::atomic<std::int64_t> stated_{0};
    std::atomic<std::int64_t> guess_{0};
    std::atomic<std::int64_t> furthest_{0};
    std::atomic<std::int64_t> end_{0};
    std::atomic<bool> exact_{false};
    std::atomic<bool> ended_{false};
    std::atomic<bool> measured_{false};
};

} // namespace media
