/*
 * A test output that renders only inside advance(), on the caller's thread, in pieces of at most
 * kPieceFrames, each after waiting for the producer. open() sizes the piece buffer; resume()
 * starts running only while a source is attached, and close() detaches it.
 */
#include "manual_clock_output.h"

#include "errors.h"

#include <algorithm>

namespace media {

AudioOutputFactory ManualClockOutput::factory(ManualClockOutput*& latest) {
    return [&latest] {
        auto output = std::make_unique<ManualClockOutput>();
        latest = output.get();
        return output;
    };
}

int ManualClockOutput::open(const AudioFormat& format, AudioSource* source) {
    source_ = source;
    format_ = format;
    running_ = false;
    // At least one channel, so the buffer is never empty; 1024 frames of stereo give 2048 samples.
    piece_.assign(std::size_t(kPieceFrames) * std::max(format.channels, 1), 0);
    return NoError;
}

void ManualClockOutput::resume() {
    running_ = source_ != nullptr;
}

void ManualClockOutput::pause() {
    running_ = false;
}

void ManualClockOutput::close() {
    source_ = nullptr;
    running_ = false;
}

std::int64_t ManualClockOutput::advance(std::int64_t frames) {
    std::int64_t done = 0;
    while (running_ && done < frames) {
        const int n = int(std::min<std::int64_t>(kPieceFrames, frames - done));
        source_->awaitProducer(n);
        source_->render(piece_.data(), n);
        if (capture_)
            captured_.insert(captured_.end(), piece_.begin(),
                             piece_.begin() + std::ptrdiff_t(n) * format_.channels);
        done += n;
    }
    pulled_ += done;
    if (done > 0)
        source_->awaitProducer(0);
    return done;
}

} // namespace media
