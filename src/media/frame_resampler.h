#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct AVChannelLayout;
struct AVCodecContext;
struct AVFrame;

namespace media {

// Converts decoded frames to interleaved signed 16-bit samples of one output layout and rate,
// whatever each frame's own layout, sample format and rate: a stream may change them midway
// (MP3 files joined end to end). libswresample maps the channels (mono is spread to stereo,
// stereo mixed down to mono) and resamples.
// Threads: one thread at a time.
class FrameResampler {
public:
    FrameResampler();
    ~FrameResampler();
    FrameResampler(const FrameResampler&) = delete;
    FrameResampler& operator=(const FrameResampler&) = delete;

    // What every frame is converted to; forgets any earlier set-up.
    void setOutput(const AVChannelLayout& layout, int rate);
    // Sets up for frames of this kind ahead of the first; false when they cannot be converted.
    bool setUp(const AVChannelLayout& layout, int sampleFormat, int rate);
    // Appends `frame`'s samples, at `rate` (decodedRate), converted, to `out`; some may be held
    // back to resample the next. A frame of another kind than the last one first lets out what
    // is held back. False when the frame cannot be converted; none of its samples are appended.
    bool convert(const AVFrame* frame, int rate, std::vector<std::int16_t>& out);
    // Appends what is held back, at the end of the stream.
    void flush(std::vector<std::int16_t>& out);
    // Drops what is held back (after a seek).
    void reset();

private:
    struct State;
    std::unique_ptr<State> d;
};

// The rate of the samples in `frame`, just received from `codec`.
int decodedRate(const AVCodecContext* codec, const AVFrame* frame);

} // namespace media
