#pragma once

#include "bytes.h"

#include <QMetaType>

#include <string>
#include <vector>

namespace support {

// One stretch of an MP3 stream: a tone of `ms` at `rate` Hz in `channels` channels.
struct Mp3Part {
    int rate = 22050;
    int channels = 2;
    int ms = 300;
};

// Raw MP3 frames as LAME makes them at 32 kbit/s, without Xing or ID3 headers: each part
// encoded on its own and the runs joined, so that the stream changes its rate or channel count
// where the parts do, as two MP3 files joined end to end do.
class JoinedMp3 {
public:
    // Returns "" or what went wrong ("no encoder libmp3lame" when FFmpeg lacks it).
    std::string encode(const std::vector<Mp3Part>& parts);
    // The frames of sound the stream decodes to at `rate`, every MP3 frame whole.
    double framesAt(int rate) const;
    Bytes bytes() const;
    const std::vector<Mp3Part>& parts() const { return parts_; }
    // The frames copied into a file of libavformat's `muxer` ("wav": tag 0x55; "avi"), whose
    // header states the first part's rate and channel count. Returns "" or what went wrong.
    std::string write(const std::string& path, const char* muxer) const;

private:
    struct Frame {
        Bytes bytes;
        int rate;
        int samples;
    };
    std::vector<Frame> frames_;
    std::vector<Mp3Part> parts_;
    int frameSize_ = 0; // samples in a frame of the first part
};

// A QtTest data table, column "parts" (std::vector<Mp3Part>): joins that change midway what
// the decoder yields, each row named for its change.
void mp3JoinTable();

} // namespace support

Q_DECLARE_METATYPE(std::vector<support::Mp3Part>)
