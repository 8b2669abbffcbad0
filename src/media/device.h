#pragma once

#include "audio_format.h"

#include <cstdint>
#include <string>

namespace media {

class Clock;

// One kind of medium (a wave file, a MIDI file, the disc, a movie) as the transport sees it.
// The transport drives the device through its play feed, which owns it; devices supply media
// and know nothing of the transport's states.
//
// Threads: open() is called on the owner's thread before the producer starts; seek() and read()
// on the producer thread only. The transport hooks (transition, prevFrame, nextFrame and the
// length) come on the owner's thread at any time, also while a seek() or read() is under way,
// however long it takes. The device is destroyed after the producer has stopped with it: on the
// producer thread when a call outlived the close.
class Device {
public:
    virtual ~Device() = default;

    // Opens `path` (empty for the disc in the drive). Returns 0 or an error number (errors.h).
    // Must return quickly on any input and never allocate in proportion to a size the file
    // merely claims.
    virtual int open(const std::string& path) = 0;

    // Valid after a successful open.
    virtual AudioFormat format() const = 0;
    // Frames: the device's best knowledge at the time, from any thread. Exact where the file
    // states it or once measured, otherwise an estimate that may later rise or fall, but never
    // below the frames read() has handed out. It is no bound on read(), which goes on to the
    // real end of the data; once read() has returned 0 there, it is that end.
    virtual std::int64_t lengthFrames() const = 0;
    // Any thread. False while lengthFrames() is an estimate that reading may pass.
    virtual bool lengthKnown() const { return true; }
    virtual std::int64_t lengthMs() const { // ms
        return framesToMs(lengthFrames(), format().sampleRate);
    }

    // Producer thread. Moves the read point to `frame` (0 <= frame <= lengthFrames() as it stands
    // then). At or past the real end of the data, read() then returns 0.
    virtual void seek(std::int64_t frame) = 0;
    // Producer thread. Writes up to `frames` frames to `out`; returns the number written, 0 only
    // at the real end of the data, whatever lengthFrames() says, or a negated error number when
    // the medium fails mid-play.
    virtual int read(std::int16_t* out, int frames) = 0;

    // Where Prev and Next go from `frame` (a CD moves by tracks).
    virtual std::int64_t prevFrame(std::int64_t /*frame*/) const { return 0; }
    virtual std::int64_t nextFrame(std::int64_t /*frame*/) const { return lengthFrames(); }

    // Owner's thread. The transport hands the device its clock (frames that reached the
    // output) after a successful open, for devices that show pictures in step with it.
    virtual void attachClock(const Clock* /*clock*/) {}
    // Owner's thread. Told when playing starts, pauses or stops, or the position jumps.
    enum class Transition { Play, Pause, Stop, Seek, Close };
    virtual void transition(Transition /*what*/, std::int64_t /*frame*/) {}
};

// The play clock: frames of the medium that have reached the output. Any thread.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t playedFrames() const = 0; // frames
};

} // namespace media
