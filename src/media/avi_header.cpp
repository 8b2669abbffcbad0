/*
 * Checks a file's RIFF structure on its own, before any demuxer sees it, and fills an AviHeader
 * from it. readAviHeader seeks over the top-level chunks and reads the hdrl list into memory,
 * capped at kMaxHeaderList. forEachChunk then walks that list's sub-chunks and hands each strl's
 * strh and strf to readers that record the streams and refuse bad picture sizes or sample rates.
 * At the movi list it notes whether the file is shorter than its lists claim and whether an idx1
 * follows, then returns.
 */
#include "avi_header.h"

#include "avi_errors.h"
#include "errors.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace media {
namespace {

constexpr std::uint32_t kMaxHeaderList = 1 << 20; // bytes; real ones are a few kilobytes
constexpr int kMaxTopChunks = 4096;               // chunks walked before giving up on movi
constexpr std::uint32_t kMaxSampleRate = 384000;  // Hz

std::uint32_t le32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    // The top byte is widened before the shift by 24, so a value of 0x80 or more cannot reach the
    // sign bit of int.
    return u[0] | u[1] << 8 | u[2] << 16 | std::uint32_t(u[3]) << 24;
}

bool isId(const char* p, const char* id) {
    return std::memcmp(p, id, 4) == 0;
}

// Sub-chunks of a list body: calls `visit(id, data, size)` for each whole chunk in it.
template <typename Visit> int forEachChunk(const char* body, std::size_t size, Visit visit) {
    std::size_t at = 0;
    // A tail shorter than a chunk head is ignored; `size - at - 8` cannot wrap because the loop
    // keeps `at + 8 <= size`.
    while (at + 8 <= size) {
        const std::uint32_t length = le32(body + at + 4);
        // Any sub-chunk running past the body refuses the whole list.
        if (length > size - at - 8)
            return AviHeaderBroken;
        if (int error = visit(body + at, body + at + 8, length))
            return error;
        // Bodies are padded to even length: a 5-byte chunk at 0 puts the next one at 14.
        at += 8 + std::size_t(length) + (length & 1);
    }
    return NoError;
}

int readVideoFormat(const char* strf, std::uint32_t size, AviHeader* header) {
    if (size >= 12) {
        // A negative height (a top-down picture) counts by its magnitude. A strf under 12 bytes
        // leaves the size as it was, which is 0 unless an earlier stream set it.
        header->width = std::abs(int(le32(strf + 4)));
        header->height = std::abs(int(le32(strf + 8)));
    }
    return aviFrameSizeFits(header->width, header->height) ? int(NoError) : int(AviBadFrameSize);
}

int readAudioFormat(const char* strf, std::uint32_t size) {
    if (size < 8)
        return AviHeaderBroken;
    const std::uint32_t rate = le32(strf + 4);
    return rate == 0 || rate > kMaxSampleRate ? int(AviBadRate) : int(NoError);
}

// A stream lasts dwLength units of dwScale / dwRate seconds. Where either is 0 (broken
// writers), libavformat takes the main header's frame rate and the stream header gives none.
void noteLength(const char* strh, AviHeader* header) {
    // dwScale is at offset 20, dwRate at 24 and dwLength at 32. For example, 300 units at scale 1
    // and rate 25 give 300 * 1 * 1000 / 25 = 12000 ms.
    if (le32(strh + 20) == 0 || le32(strh + 24) == 0)
        return;
    const double ms = double(le32(strh + 32)) * le32(strh + 20) * 1000 / le32(strh + 24);
    double& length = isId(strh, "vids") ? header->videoMs : header->audioMs;
    // Only the first stream of each kind sets its length.
    if (length == 0)
        length = ms;
}

// One stream's list: its strh (kind, scale, rate) and strf (picture size or sample rate).
int readStreamList(const char* body, std::size_t size, AviHeader* header) {
    const char* strh = nullptr;
    int error = forEachChunk(body, size, [&](const char* id, const char* data, std::uint32_t n) {
        if (isId(id, "strh")) {
            // A strh too short for its rate is refused. dwLength needs 36 bytes, so a shorter one
            // just states no length.
            if (n < 28)
                return int(AviHeaderBroken);
            strh = data;
            const bool media = isId(data, "vids") || isId(data, "auds");
            if (media && n >= 36)
                noteLength(data, header);
        } else if (isId(id, "indx")) {
            header->indexed = true;
        } else if (isId(id, "strf") && strh) {
            if (isId(strh, "vids")) {
                header->hasVideo = true;
                return readVideoFormat(data, n, header);
            }
            if (isId(strh, "auds")) {
                header->hasAudio = true;
                return readAudioFormat(data, n);
            }
        }
        return int(NoError);
    });
    return error;
}

int readHeaderList(const char* body, std::size_t size, AviHeader* header) {
    return forEachChunk(body, size, [&](const char* id, const char* data, std::uint32_t n) {
        // Only strl lists are read; avih and other chunks are skipped.
        if (isId(id, "LIST") && n >= 4 && isId(data, "strl"))
            return readStreamList(data + 4, n - 4, header);
        return int(NoError);
    });
}

int readHdrl(std::ifstream& in, std::uint32_t size, AviHeader* header) {
    if (size < 4 || size > kMaxHeaderList)
        return AviHeaderBroken;
    std::vector<char> body(size);
    if (!in.read(body.data(), size))
        return AviHeaderBroken;
    // The first 4 bytes are the list type, hdrl.
    if (int error = readHeaderList(body.data() + 4, size - 4, header))
        return error;
    return header->hasVideo || header->hasAudio ? int(NoError) : int(AviNoStreams);
}

} // namespace

int readAviHeader(const std::string& path, AviHeader* header) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return FileUnreadable;
    in.seekg(0, std::ios::end);
    const std::uint64_t fileSize = std::uint64_t(in.tellg());
    in.seekg(0);
    char riff[12];
    if (!in.read(riff, 12) || !isId(riff, "RIFF") || !isId(riff + 8, "AVI "))
        return NotAnAvi;
    bool haveHdrl = false;
    std::uint64_t at = 12;
    // The walk stops after kMaxTopChunks chunks, or once a 12-byte list head no longer fits in the
    // file.
    for (int chunks = 0; chunks < kMaxTopChunks && at + 12 <= fileSize; ++chunks) {
        char head[12];
        in.seekg(std::streamoff(at));
        if (!in.read(head, 12))
            break;
        const std::uint32_t size = le32(head + 4);
        const bool list = isId(head, "LIST");
        if (list && isId(head + 8, "hdrl")) {
            // Seeking back to the list type means `size` bytes cover the type and the body.
            in.seekg(std::streamoff(at + 8));
            if (int error = readHdrl(in, size, header))
                return error;
            haveHdrl = true;
        } else if (list && isId(head + 8, "movi")) {
            // A movi before any hdrl is refused.
            if (!haveHdrl)
                return AviHeaderBroken;
            // A recording cut short plays as far as it goes.
            header->cutShort = 8 + std::uint64_t(le32(riff + 4)) > fileSize ||
                               at + 8 + std::uint64_t(size) > fileSize;
            // Without an index, the header's counts are all there is to tell the length by.
            const std::uint64_t next = at + 8 + std::uint64_t(size) + (size & 1);
            char id[4];
            in.seekg(std::streamoff(next));
            // idx1 is looked for only at the even-padded end of movi.
            if (next + 8 <= fileSize && in.read(id, 4) && isId(id, "idx1"))
                header->indexed = true;
            return NoError;
        }
        at += 8 + std::uint64_t(size) + (size & 1);
    }
    // Without a movi list, a file that has hdrl has no data, and one without hdrl is broken.
    return haveHdrl ? AviNoMovieData : AviHeaderBroken;
}

} // namespace media
