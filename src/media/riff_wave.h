#pragma once

#include <cstdint>
#include <string>

namespace media {

// What the RIFF chunks of a wave file say, checked for sense.
struct WaveLayout {
    std::uint16_t formatTag = 0; // WAVE_FORMAT_*; the sub-format's for WAVE_FORMAT_EXTENSIBLE
    int channels = 0;
    int sampleRate = 0; // frames per second
    int blockAlign = 0; // bytes per block (per frame for PCM)
    int bitsPerSample = 0;
    std::int64_t bytesPerSecond = 0; // as the "fmt " chunk states it; 0 when it does not
    std::int64_t factFrames = 0;     // frames the "fact" chunk states; 0 without one
    std::int64_t dataSize = 0;       // bytes of the data chunk that the file holds

    // PCM, float, A-law and mu-law: one frame per block.
    bool isPcm() const;
};

// Walks the chunks of `path` with bounds checks, reading only chunk headers, "fmt " and "fact",
// never allocating by a size the file claims. Returns 0, a file error (errors.h) or a WaveError.
// What pipes and cut-off downloads leave is taken as far as it goes: a RIFF size of 0,
// 0xFFFFFFFF or past the end of the file, and a data chunk of that size, run to the end of
// the file.
int readWaveLayout(const std::string& path, WaveLayout& layout);

} // namespace media
