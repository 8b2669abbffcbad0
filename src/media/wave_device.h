#pragma once

#include "device.h"

#include <cstdint>
#include <memory>
#include <string>

namespace media {

class AudioStreamDecoder;

// Why a file is not a playable wave file (the wave range of errors.h).
enum WaveError : int {
    NotWave = 20,             // no RIFF WAVE header: not a wave file at all
    WaveTruncated = 21,       // ends inside its header or a chunk that comes before the sound
    WaveChunkTooBig = 22,     // a chunk before the sound claims more than RIFF holds, or 4 GB
    WaveTooManyChunks = 23,   // more chunks than any real file has
    WaveNoFormat = 24,        // no "fmt " chunk
    WaveBadFormat = 25,       // a "fmt " chunk too short, or unlike what the codec reports
    WaveNoChannels = 26,      // zero channels
    WaveTooManyChannels = 27, // more channels than an output takes (over 8)
    WaveNoSampleRate = 28,    // a sample rate of zero
    WaveBadSampleRate = 29,   // an absurd sample rate (over 768 kHz)
    WaveBadBlockAlign = 30,   // a block size of zero, or one unlike the PCM sample size
    WaveNoData = 31,          // no "data" chunk
    WaveNoSamples = 32,       // a data chunk without one whole frame
    WaveUnsupported = 33,     // the decoder refuses the file's layout
};

// The WaveAudio device: RIFF WAVE files with any codec FFmpeg decodes, to 16-bit samples at
// the file's own rate and channel count (16-bit PCM bit-exact). The RIFF structure is checked
// first, reading headers only, so hostile files are refused quickly. The length is what the
// file states, never found by decoding it; where the sound ends sooner, read() lowers it.
class WaveDevice : public Device {
public:
    WaveDevice();
    ~WaveDevice() override;

    int open(const std::string& path) override; // 0, a file error (errors.h) or a WaveError
    AudioFormat format() const override;
    std::int64_t lengthFrames() const override; // frames
    void seek(std::int64_t frame) override;
    int read(std::int16_t* out, int frames) override;

private:
    int skip(std::int64_t frames);

    std::unique_ptr<AudioStreamDecoder> decoder_;
    AudioFormat format_;
    std::int64_t length_ = 0;   // frames
    std::int64_t position_ = 0; // frames handed out or skipped since the start
    bool drained_ = false;      // the decoder has nothing more; the rest is silence
    bool failed_ = false;
};

} // namespace media
