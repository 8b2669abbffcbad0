#pragma once

#include "bytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace support {

// A tone of interleaved 16-bit samples. Every sample is odd, so no frame of it is ever
// silence: what an output received can be told apart from the silence it filled in.
std::vector<std::int16_t> toneSamples(int rate, int channels, std::int64_t frames, double hz = 440);

Bytes le16(std::uint16_t value);
Bytes le32(std::uint32_t value);
// A RIFF chunk: id, little-endian size, body, a pad byte when the size is odd.
Bytes riffChunk(const char* id, const Bytes& body);
// A 16-byte "fmt " chunk with the fields as given.
Bytes fmtChunk(int tag, int channels, int rate, int blockAlign, int bits);
// "RIFF", the size of what follows, "WAVE", then the chunks.
Bytes riffWave(const std::vector<Bytes>& chunks);
// A whole 16-bit PCM wave file.
Bytes pcm16Wave(int rate, int channels, const std::vector<std::int16_t>& samples);

// Writes a 16-bit PCM tone wave file; false when it cannot.
bool writeToneWav(const std::string& path, int rate, int channels, std::int64_t frames);

// Writes `samples` as a wave file with FFmpeg's encoder `codec` ("adpcm_ms", "pcm_mulaw",
// "pcm_f32le"...). Returns "" or what went wrong. `asToAPipe`: written as `ffmpeg -f wav pipe:`
// writes it, never going back to fill in the sizes (nor writing a fact chunk). `vbrQuality` of
// 0 or more: a variable bit rate at that quality, as `-q:a` gives it (libmp3lame: 0 best).
std::string encodeWav(const std::string& path, const char* codec, int rate, int channels,
                      const std::vector<std::int16_t>& samples, bool asToAPipe = false,
                      int vbrQuality = -1);

} // namespace support
