#pragma once

#include "audio_format.h"
#include "frame_resampler.h"

#include <cstdint>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;

namespace media {

// Decodes the first audio stream of a file with libavformat/libavcodec to interleaved signed
// 16-bit samples at the rate and channel order the stream starts with; libswresample converts
// other sample formats (16-bit input passes through unchanged), and the rest of a stream that
// changes its rate or channels midway to those.
// Threads: one thread at a time (opened on the owner's, then used on the producer thread).
class AudioStreamDecoder {
public:
    AudioStreamDecoder() = default;
    ~AudioStreamDecoder();
    AudioStreamDecoder(const AudioStreamDecoder&) = delete;
    AudioStreamDecoder& operator=(const AudioStreamDecoder&) = delete;

    // Opens `path` with the demuxer named `demuxer` (e.g. "wav"), never probing for another.
    // Returns 0, NoDecoder when FFmpeg has no decoder for the codec, or `refused` when the
    // demuxer cannot read the file.
    int open(const std::string& path, const char* demuxer, int refused);
    AudioFormat format() const { return format_; }
    int stream() const { return stream_; } // the index of the stream decoded
    // Frames in each whole block of `blockAlign` bytes, for codecs of fixed blocks (ADPCM, GSM,
    // PCM); 0 for the others.
    int framesPerBlock(int blockAlign) const;
    // Bits per second as the decoder last found it (MP3 frames state it); 0 when unknown.
    std::int64_t bitRate() const;

    // Writes up to `frames` frames; returns the number written, 0 at the end of the stream,
    // or -ReadFailed.
    int decode(std::int16_t* out, int frames);
    // Back to the first frame. Returns 0 or ReadFailed.
    int rewind();

private:
    int nextFrame();      // 1 with a frame in pending_, 0 at the end, -ReadFailed
    int convert();        // 1 with what the frame gave in pending_, -ReadFailed
    int flushResampler(); // at the end: 1 with what the resampler held back, else 0
    void release();

    AVFormatContext* input_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    FrameResampler resampler_;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    int stream_ = -1;
    bool flushed_ = false; // the decoder was told the input ended
    AudioFormat format_;
    std::vector<std::int16_t> pending_; // converted samples not yet handed out
    std::size_t pendingAt_ = 0;         // samples
};

} // namespace media
