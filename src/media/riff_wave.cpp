/*
 * Checks a RIFF WAVE file's layout by walking its chunks with fseek and fread. readWaveLayout
 * checks the 12-byte RIFF header, then steps from chunk header to chunk header. On the way it
 * fills the WaveLayout from the first "fmt " (through parseFormat), the first "data" size and any
 * "fact" frame count. At the end it hands the filled layout to checkLayout for range checks. Only
 * fixed-size buffers are ever read into; a chunk size only moves the offset.
 */
#include "riff_wave.h"

#include "errors.h"
#include "media_file.h"
#include "wave_device.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace media {

namespace {

// Caps the chunk headers walked; the next one after this many gives WaveTooManyChunks.
constexpr int kMaxChunks = 4096;
constexpr int kMaxChannels = 8;
constexpr int kMaxSampleRate = 768000; // Hz
constexpr std::uint16_t kExtensible = 0xFFFE;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}

bool readAt(std::FILE* file, std::int64_t offset, unsigned char* out, std::size_t bytes) {
    return std::fseek(file, long(offset), SEEK_SET) == 0 &&
           std::fread(out, 1, bytes, file) == bytes;
}

void parseFormat(const unsigned char* fmt, std::uint32_t size, WaveLayout& layout) {
    layout.formatTag = le16(fmt);
    layout.channels = le16(fmt + 2);
    // Clamping keeps a rate above INT_MAX from turning negative in the int; checkLayout then
    // rejects it as above kMaxSampleRate.
    layout.sampleRate = int(std::min<std::uint32_t>(le32(fmt + 4), 0x7FFFFFFF));
    layout.bytesPerSecond = le32(fmt + 8);
    layout.blockAlign = le16(fmt + 12);
    layout.bitsPerSample = le16(fmt + 14);
    if (layout.formatTag == kExtensible && size >= 40)
        layout.formatTag = le16(fmt + 24); // the sub-format GUID starts with the tag
}

// Checks run in order, so the first failing field names the error returned.
int checkLayout(const WaveLayout& layout) {
    if (layout.channels == 0)
        return WaveNoChannels;
    if (layout.channels > kMaxChannels)
        return WaveTooManyChannels;
    if (layout.sampleRate == 0)
        return WaveNoSampleRate;
    if (layout.sampleRate > kMaxSampleRate)
        return WaveBadSampleRate;
    // Bytes per sample round up. 24-bit stereo PCM needs blockAlign 2 * 3 = 6, and 12-bit mono
    // needs 2.
    const int sampleBytes = (layout.bitsPerSample + 7) / 8;
    if (layout.blockAlign == 0 ||
        (layout.isPcm() && layout.blockAlign != layout.channels * sampleBytes))
        return WaveBadBlockAlign;
    // Fewer data bytes than one block means not a single whole frame.
    if (layout.dataSize < layout.blockAlign)
        return WaveNoSamples;
    return NoError;
}

} // namespace

bool WaveLayout::isPcm() const {
    return formatTag == 1 || formatTag == 3 || formatTag == 6 || formatTag == 7;
}

int readWaveLayout(const std::string& path, WaveLayout& layout) {
    std::int64_t size = 0;
    if (const int error = checkMediaFile(path, size))
        return error;
    File file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return FileUnreadable;
    unsigned char head[12] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, file.get());
    // Only the bytes read are compared. An empty file, or a short one whose bytes match the start
    // of "RIFF", is reported as truncated, and any other start as NotWave.
    if (std::memcmp(head, "RIFF", std::min<std::size_t>(got, 4)) != 0)
        return NotWave;
    if (got < sizeof head)
        return WaveTruncated;
    if (std::memcmp(head + 8, "WAVE", 4) != 0)
        return NotWave;
    const std::uint32_t riffSize = le32(head + 4);
    if (riffSize > 0 && riffSize < 4)
        return WaveTruncated;
    // A pipe's output states 0 or 0xFFFFFFFF, a cut-off file more than it holds: the chunks
    // then run to the end of the file.
    const bool stated = riffSize > 0 && std::int64_t(riffSize) + 8 <= size;
    // Worked example: riffSize 1000 in a 2000-byte file gives end 1008. riffSize 0xFFFFFFFF, or
    // 5000 in that file, gives end 2000.
    const std::int64_t end = stated ? std::int64_t(riffSize) + 8 : size;
    std::int64_t at = 12;
    bool haveFormat = false;
    bool haveData = false;
    for (int chunks = 0; at + 8 <= end; ++chunks) {
        if (chunks == kMaxChunks)
            return WaveTooManyChunks;
        unsigned char header[8];
        if (!readAt(file.get(), at, header, sizeof header))
            return FileUnreadable;
        const std::uint32_t chunkSize = le32(header + 4);
        const std::int64_t held = size - (at + 8); // bytes of the body the file holds
        if (std::memcmp(header, "data", 4) == 0 && !haveData) {
            haveData = true;
            // Worked example: a data chunk stating 5000 bytes at offset 36 of a 2000-byte file
            // takes the 1956 bytes the file holds.
            if (chunkSize == 0 || chunkSize == 0xFFFFFFFF || chunkSize > held) {
                layout.dataSize = held; // as far as it goes; nothing after it can be told
                at = end;
                break;
            }
            layout.dataSize = chunkSize;
        } else if (chunkSize == 0xFFFFFFFF || at + 8 + std::int64_t(chunkSize) > end) {
            if (haveFormat && haveData)
                break; // cut off after the sound: what matters is all there
            return stated ? WaveChunkTooBig : WaveTruncated;
        } else if (std::memcmp(header, "fmt ", 4) == 0 && !haveFormat) {
            unsigned char fmt[40] = {};
            if (chunkSize < 16)
                return WaveBadFormat;
            if (!readAt(file.get(), at + 8, fmt, std::min<std::uint32_t>(chunkSize, 40)))
                return FileUnreadable;
            parseFormat(fmt, chunkSize, layout);
            haveFormat = true;
        } else if (std::memcmp(header, "fact", 4) == 0 && chunkSize >= 4) {
            unsigned char fact[4];
            if (!readAt(file.get(), at + 8, fact, sizeof fact))
                return FileUnreadable;
            layout.factFrames = le32(fact);
        }
        // Worked example: a 9-byte chunk at offset 12 moves the walk to 12 + 8 + 9 + 1 = 30.
        at += 8 + std::int64_t(chunkSize) + (chunkSize & 1); // chunks are padded to even size
    }
    const bool leftover = at < end; // a chunk header cut short
    // A short leftover turns a missing chunk into truncation rather than absence.
    if (!haveFormat)
        return leftover ? WaveTruncated : WaveNoFormat;
    if (!haveData)
        return leftover ? WaveTruncated : WaveNoData;
    return checkLayout(layout);
}

} // namespace media
