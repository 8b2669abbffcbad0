#pragma once

#include "audio_format.h"
#include "frame_resampler.h"

#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace media {

// A movie's sound: decodes its packets, converts them to interleaved 16-bit samples at the
// stream's rate and channel count (the rest of a stream that changes them midway too), and
// buffers them against the movie's time line (in frames) so that the
// device can hand out any stretch of it, with silence where the stream has none.
// Producer thread only (after open() on the owner's thread).
class AviAudio {
public:
    AviAudio() = default;
    ~AviAudio();
    AviAudio(const AviAudio&) = delete;
    AviAudio& operator=(const AviAudio&) = delete;

    // Returns 0, NoDecoder or AviBadRate.
    int open(const AVStream* stream);
    AudioFormat format() const { return format_; }

    void decode(const AVPacket* packet); // nullptr drains the decoder at the end
    // After a seek: forgets what is buffered; the next sound decoded is placed by its time stamp,
    // or at `frame` when it has none.
    void reset(std::int64_t frame);
    // The frame after the last one buffered.
    std::int64_t endFrame() const;
    // Drops what is buffered before frame `at`.
    void dropBefore(std::int64_t at);
    // Writes frames [at, at + frames) to `out`: what is buffered, silence elsewhere. Frames
    // before `at` are dropped.
    void take(std::int16_t* out, int frames, std::int64_t at);

private:
    void append(const AVFrame* frame);
    std::size_t bufferedFrames() const;

    AVCodecContext* codec_ = nullptr;
    FrameResampler resampler_;
    AudioFormat format_;
    int timeBaseNum_ = 1;
    int timeBaseDen_ = 1;
    std::vector<std::int16_t> samples_; // interleaved; samples_[head_] is frame start_
    std::size_t head_ = 0;              // samples
    std::int64_t start_ = 0;            // frames
    bool placed_ = false;               // start_ is known since the last reset
};

} // namespace media
