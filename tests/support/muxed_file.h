#pragma once

#include <string>

struct AVCodecParameters;
struct AVFormatContext;
struct AVPacket;
struct AVStream;

namespace support {

// A file written by one of libavformat's muxers, with one stream; closed with the object.
class MuxedFile {
public:
    MuxedFile() = default;
    ~MuxedFile();
    MuxedFile(const MuxedFile&) = delete;
    MuxedFile& operator=(const MuxedFile&) = delete;

    // Writes the header of a `muxer` file ("wav", "avi") whose stream is `stream`, time stamped
    // in 1/`rate`. `asToAPipe`: written as `ffmpeg -f wav pipe:` writes it, never going back
    // to fill in the sizes. Returns "" or what went wrong.
    std::string open(const std::string& path, const char* muxer, const AVCodecParameters* stream,
                     int rate, bool asToAPipe = false);
    // A packet time stamped in 1/rate; false when the muxer refuses it.
    bool write(AVPacket* packet);
    std::string finish(); // "" or what went wrong

private:
    AVFormatContext* file_ = nullptr;
    AVStream* stream_ = nullptr;
    int rate_ = 0;
};

} // namespace support
