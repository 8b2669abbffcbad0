#pragma once

#include "device.h"
#include "medium_length.h"
#include "packet_scan.h"

#include <cstdint>
#include <memory>
#include <string>

namespace media {

class AudioStreamDecoder;
struct WaveLayout;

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
// file states, never found by decoding it. Where the file cannot state it exactly (MP3 and other
// codecs of frames of their own), a scan of its packets measures it after open; until then it
// is the header's figure or the first frame's bit rate, and grows as reading passes it. Reading
// goes on to the end of the sound, which then is the length.
class WaveDevice : public Device {
public:
    WaveDevice();
    ~WaveDevice() override;

    int open(const std::string& path) override; // 0, a file error (errors.h) or a WaveError
    AudioFormat format() const override;
    std::int64_t lengthFrames() const override; // frames
    bool lengthKnown() const override { return length_.settled(); }
    void seek(std::int64_t frame) override;
    int read(std::int16_t* out, int frames) override;

private:
    int guessLength(const WaveLayout& layout, std::int64_t& frames);
    int skip(std::int64_t frames);
    void advance(int frames);

    std::unique_ptr<AudioStreamDecoder> decoder_;
    AudioFormat format_;
    MediumLength length_;
    std::int64_t position_ = 0; // frames handed out or skipped since the start
    bool drained_ = false;      // the decoder has nothing more: the end of the sound
    bool failed_ = false;
    PacketScan scan_; // last, so that it stops before what it writes to goes
};

} // namespace media
