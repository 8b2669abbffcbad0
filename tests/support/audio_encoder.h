#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace support {

// One of FFmpeg's audio encoders, fed interleaved 16-bit samples.
class AudioEncoder {
public:
    AudioEncoder();
    ~AudioEncoder();
    AudioEncoder(const AudioEncoder&) = delete;
    AudioEncoder& operator=(const AudioEncoder&) = delete;

    // Returns "" or what went wrong; "no encoder NAME" when FFmpeg lacks it. `bitRate` 0 keeps
    // the encoder's own; `vbrQuality` of 0 or more asks for a variable bit rate at that quality.
    std::string open(const char* codec, int rate, int channels, std::int64_t bitRate = 0,
                     int vbrQuality = -1);
    const AVCodecContext* context() const { return codec_; }

    // Encodes `samples` in whole encoder frames, the last padded with odd samples, then drains
    // the encoder; each packet, time stamped in 1/rate, goes to `take`, which returns false
    // to give up. Returns "" or what went wrong.
    std::string encode(const std::vector<std::int16_t>& samples,
                       const std::function<bool(AVPacket*)>& take);

private:
    bool send(AVFrame* frame, const std::function<bool(AVPacket*)>& take);

    AVCodecContext* codec_ = nullptr;
    SwrContext* convert_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
};

} // namespace support
