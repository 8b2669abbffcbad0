/*
 * Builds RIFF WAVE files by hand from chunks, or writes them through AudioEncoder and MuxedFile
 * with one of FFmpeg's encoders. toneSamples supplies the interleaved 16-bit signal that both
 * paths write.
 */
#include "wav_writer.h"

#include "audio_encoder.h"
#include "muxed_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cmath>
#include <numbers>

namespace support {

std::vector<std::int16_t> toneSamples(int rate, int channels, std::int64_t frames, double hz) {
    std::vector<std::int16_t> samples;
    samples.reserve(std::size_t(frames * channels));
    for (std::int64_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            // Each channel's phase is offset by its index in radians, so no two channels carry the
            // same samples.
            const double phase = 2 * std::numbers::pi * hz * double(i) / rate + c;
            // Peaks at 12000; OR-ing in 1 makes every sample odd, so 0 becomes 1 and -2 becomes
            // -1, and no sample is ever zero.
            samples.push_back(std::int16_t(int(std::lround(12000 * std::sin(phase))) | 1));
        }
    }
    return samples;
}

Bytes le16(std::uint16_t value) {
    return {std::uint8_t(value), std::uint8_t(value >> 8)};
}

Bytes le32(std::uint32_t value) {
    return {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
            std::uint8_t(value >> 24)};
}

static void append(Bytes& to, const Bytes& more) {
    to.insert(to.end(), more.begin(), more.end());
}

Bytes riffChunk(const char* id, const Bytes& body) {
    Bytes chunk(id, id + 4);
    append(chunk, le32(std::uint32_t(body.size())));
    append(chunk, body);
    // The pad byte is not counted in the stated size.
    if (body.size() % 2)
        chunk.push_back(0);
    return chunk;
}

Bytes fmtChunk(int tag, int channels, int rate, int blockAlign, int bits) {
    Bytes body;
    append(body, le16(std::uint16_t(tag)));
    append(body, le16(std::uint16_t(channels)));
    append(body, le32(std::uint32_t(rate)));
    // The byte rate is rate times blockAlign: 22050 Hz stereo 16-bit, with a blockAlign of 4,
    // gives 88200.
    append(body, le32(std::uint32_t(rate * blockAlign)));
    append(body, le16(std::uint16_t(blockAlign)));
    append(body, le16(std::uint16_t(bits)));
    return riffChunk("fmt ", body);
}

Bytes riffWave(const std::vector<Bytes>& chunks) {
    Bytes body{'W', 'A', 'V', 'E'};
    for (const Bytes& chunk : chunks)
        append(body, chunk);
    Bytes file{'R', 'I', 'F', 'F'};
    // The RIFF size counts "WAVE" and the chunks but not the 8 bytes of "RIFF" and the size
    // itself.
    append(file, le32(std::uint32_t(body.size())));
    append(file, body);
    return file;
}

Bytes pcm16Wave(int rate, int channels, const std::vector<std::int16_t>& samples) {
    Bytes data;
    data.reserve(samples.size() * 2);
    // Cast to uint16_t, the two's-complement bits are kept and stored low byte first.
    for (std::int16_t s : samples)
        append(data, le16(std::uint16_t(s)));
    // Tag 1 is PCM; each frame is two bytes per channel.
    return riffWave({fmtChunk(1, channels, rate, 2 * channels, 16), riffChunk("data", data)});
}

bool writeToneWav(const std::string& path, int rate, int channels, std::int64_t frames) {
    return writeBytes(path, pcm16Wave(rate, channels, toneSamples(rate, channels, frames)));
}

std::string encodeWav(const std::string& path, const char* codecName, int rate, int channels,
                      const std::vector<std::int16_t>& samples, bool asToAPipe, int vbrQuality) {
    AudioEncoder encoder;
    // A bit rate of 0 is passed, with vbrQuality forwarded as given.
    if (std::string error = encoder.open(codecName, rate, channels, 0, vbrQuality); !error.empty())
        return error;
    AVCodecParameters* stream = avcodec_parameters_alloc();
    // False when the parameters cannot be allocated or filled from the encoder; the file is then
    // never opened and the result is "no stream".
    const bool described =
        stream && avcodec_parameters_from_context(stream, encoder.context()) >= 0;
    MuxedFile file;
    std::string error = described ? file.open(path, "wav", stream, rate, asToAPipe) : "no stream";
    // Freed before encoding, since open() has already copied the parameters.
    avcodec_parameters_free(&stream);
    if (error.empty())
        error = encoder.encode(samples, [&](AVPacket* packet) { return file.write(packet); });
    // The trailer is written only when every step before it succeeded.
    return error.empty() ? file.finish() : error;
}

} // namespace support
