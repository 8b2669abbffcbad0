#pragma once

namespace media {

// Why a movie file was refused at open (the movie range of errors.h). The shared numbers
// (FileNotFound, EmptyFile, NoDecoder, ...) apply to movies too.
enum AviError : int {
    NotAnAvi = 80,        // no RIFF AVI header: a WAV, an MP4, text
    AviHeaderBroken = 81, // the header list is cut short, oversized or unreadable
    AviNoStreams = 82,    // neither a picture nor a sound stream
    AviBadRate = 83,      // a stream's rate or scale is 0, or its sample rate is out of range
    AviBadFrameSize = 84, // a picture of 0 x 0, or larger than kMaxFrameWidth x kMaxFrameHeight
    AviNoMovieData = 85,  // no movi list: nothing to play
    AviUnreadable = 86,   // libavformat cannot make out the streams, or gave up at its deadline
    AviNoLength = 87,     // the length cannot be told
};

// The largest picture a movie may have, in pixels.
constexpr int kMaxFrameWidth = 8192;
constexpr int kMaxFrameHeight = 8192;

} // namespace media
