#include "wave_device.h"

#include "audio_stream_decoder.h"
#include "errors.h"
#include "riff_wave.h"

#include <algorithm>
#include <vector>

namespace media {

namespace {

constexpr int kScratchFrames = 4096;

std::int64_t ceilDiv(std::int64_t a, std::int64_t b) {
    return (a + b - 1) / b;
}

// The frames the file states, without decoding it: those of its whole blocks for a codec of
// fixed blocks; else the larger of the fact chunk's count and what the stated byte rate gives,
// with a tenth of a second to spare for a codec frame. Playing that reaches the real end sooner
// lowers it. 0 when the file states nothing to go by.
std::int64_t statedLength(const WaveLayout& layout, int framesPerBlock) {
    if (layout.isPcm())
        return layout.dataSize / layout.blockAlign;
    if (framesPerBlock > 0)
        return ceilDiv(layout.dataSize, layout.blockAlign) * framesPerBlock;
    std::int64_t frames = layout.factFrames;
    if (layout.bytesPerSecond > 0)
        frames =
            std::max(frames, ceilDiv(layout.dataSize * layout.sampleRate, layout.bytesPerSecond));
    return frames > 0 ? frames + layout.sampleRate / 10 : 0;
}

} // namespace

WaveDevice::WaveDevice() = default;

WaveDevice::~WaveDevice() {
    scan_.stop();
}

int WaveDevice::open(const std::string& path) {
    scan_.stop();
    decoder_.reset();
    WaveLayout layout;
    if (const int error = readWaveLayout(path, layout))
        return error;
    auto decoder = std::make_unique<AudioStreamDecoder>();
    if (const int error = decoder->open(path, "wav", WaveUnsupported))
        return error;
    if (decoder->format() != AudioFormat{layout.sampleRate, layout.channels})
        return WaveBadFormat;
    decoder_ = std::move(decoder);
    format_ = decoder_->format();
    position_ = 0;
    drained_ = false;
    failed_ = false;
    const int framesPerBlock = decoder_->framesPerBlock(layout.blockAlign);
    const std::int64_t stated = statedLength(layout, framesPerBlock);
    // Samples of a fixed size, or blocks of them: the sizes give the length exactly.
    if (layout.isPcm() || framesPerBlock > 0) {
        length_.reset(stated, 0, true);
        return NoError;
    }
    std::int64_t guess = 0;
    if (stated == 0) {
        if (const int error = guessLength(layout, guess)) {
            decoder_.reset();
            return error;
        }
    }
    length_.reset(stated, guess, false);
    scan_.start(path, "wav", {decoder_->stream()}, format_.sampleRate,
                [this](std::int64_t frames) { length_.measured(frames); });
    return NoError;
}

// A file that states nothing to go by: the bit rate its first frame gives, if any, until the
// scan has measured it. Returns 0, WaveNoSamples, ReadFailed.
int WaveDevice::guessLength(const WaveLayout& layout, std::int64_t& frames) {
    if (skip(1) != NoError)
        return ReadFailed;
    if (position_ == 0)
        return WaveNoSamples;
    WaveLayout byBitRate = layout;
    byBitRate.bytesPerSecond = decoder_->bitRate() / 8;
    frames = statedLength(byBitRate, 0);
    if (decoder_->rewind() != NoError)
        return ReadFailed;
    position_ = 0;
    drained_ = false;
    return NoError;
}

AudioFormat WaveDevice::format() const {
    return format_;
}

std::int64_t WaveDevice::lengthFrames() const {
    return length_.frames();
}

void WaveDevice::seek(std::int64_t frame) {
    frame = std::max<std::int64_t>(frame, 0);
    if (length_.endKnown() && frame >= length_.frames()) {
        position_ = frame; // nothing left to read; a later seek back rewinds
        drained_ = true;
        return;
    }
    if (frame < position_ || failed_) {
        failed_ = decoder_->rewind() != NoError;
        position_ = 0;
        drained_ = false;
    }
    if (!failed_)
        failed_ = skip(frame - position_) != NoError;
}

// Decodes and drops `frames` frames (fewer at the end of the stream); 0 or ReadFailed.
int WaveDevice::skip(std::int64_t frames) {
    std::vector<std::int16_t> scratch(std::size_t(kScratchFrames) * format_.channels);
    while (frames > 0 && !drained_) {
        const int n =
            decoder_->decode(scratch.data(), int(std::min<std::int64_t>(frames, kScratchFrames)));
        if (n < 0)
            return ReadFailed;
        drained_ = n == 0;
        advance(n);
        frames -= n;
    }
    return NoError;
}

int WaveDevice::read(std::int16_t* out, int frames) {
    if (failed_)
        return -ReadFailed;
    if (drained_)
        return 0;
    const int channels = format_.channels;
    int done = 0;
    while (done < frames && !drained_) {
        const int n = decoder_->decode(out + std::size_t(done) * channels, frames - done);
        if (n < 0) {
            failed_ = true; // reported by the next read, after what did decode
            if (done == 0)
                return -ReadFailed;
            break;
        }
        drained_ = n == 0;
        done += n;
    }
    advance(done);
    return done;
}

// The read point moved on by `frames`; where the sound ended, that is its real length.
void WaveDevice::advance(int frames) {
    position_ += frames;
    length_.reached(position_);
    if (drained_)
        length_.ended(position_);
}

} // namespace media
