#include "wave_device.h"

#include "audio_stream_decoder.h"
#include "errors.h"
#include "riff_wave.h"

#include <algorithm>
#include <limits>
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
WaveDevice::~WaveDevice() = default;

int WaveDevice::open(const std::string& path) {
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
    length_ = statedLength(layout, decoder_->framesPerBlock(layout.blockAlign));
    if (length_ > 0)
        return NoError;
    // A file that states neither: by the bit rate its first frame gives, else what a decode
    // pass yields (bounded by the file's size).
    length_ = std::numeric_limits<std::int64_t>::max();
    int counted = skip(1);
    layout.bytesPerSecond = decoder_->bitRate() / 8;
    if (counted == NoError && !drained_ && layout.bytesPerSecond > 0) {
        length_ = statedLength(layout, 0);
    } else {
        if (counted == NoError)
            counted = skip(length_);
        length_ = position_;
    }
    if (counted != NoError) {
        decoder_.reset();
        return counted;
    }
    if (length_ == 0) {
        decoder_.reset();
        return WaveNoSamples;
    }
    if (decoder_->rewind() != NoError) {
        decoder_.reset();
        return ReadFailed;
    }
    position_ = 0;
    drained_ = false;
    return NoError;
}

AudioFormat WaveDevice::format() const {
    return format_;
}

std::int64_t WaveDevice::lengthFrames() const {
    return length_;
}

void WaveDevice::seek(std::int64_t frame) {
    frame = std::clamp<std::int64_t>(frame, 0, length_);
    if (frame == length_) {
        position_ = length_; // nothing left to read; a later seek back rewinds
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
        position_ += n;
        frames -= n;
    }
    return NoError;
}

int WaveDevice::read(std::int16_t* out, int frames) {
    if (failed_)
        return -ReadFailed;
    frames = int(std::min<std::int64_t>(frames, length_ - position_));
    if (frames <= 0)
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
    position_ += done;
    // The sound ends before the length the file stated: this is its real end.
    if (drained_)
        length_ = position_;
    return done;
}

} // namespace media
