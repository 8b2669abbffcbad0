#pragma once

namespace media {

// Why a movie file was refused at open (the movie range of errors.h). The shared numbers
// (FileNotFound, EmptyFile, NoDecoder, ...) apply to movies too.
enum AviError : int {
    NotAnAvi = 80,        // no RIFF AVI header: a WAV, an MP4, text
    AviHeaderBroken = 81, // the header list is cut short, oversized or unreadable
    AviNoStreams = 82,    // neither a picture nor a sound stream
    AviBadRate = 83,      // a sound stream's sample rate is 0 or out of range
    AviBadFrameSize = 84, // a picture of 0 x 0, or beyond aviFrameSizeFits()
    AviNoMovieData = 85,  // no movi list: nothing to play
    AviUnreadable = 86,   // libavformat cannot make out the streams, or gave up at its deadline
    AviNoLength = 87,     // the length cannot be told
};

// The largest picture a movie may have, in pixels: 4096 on a side and 4096 x 2304 in all, so
// that a few decoded frames stay within a few hundred megabytes.
constexpr int kMaxFrameSide = 4096;
constexpr long long kMaxFramePixels = 4096LL * 2304;

constexpr bool aviFrameSizeFits(int width, int height) {
    return width > 0 && height > 0 && width <= kMaxFrameSide && height <= kMaxFrameSide &&
           static_cast<long long>(width) * height <= kMaxFramePixels;
}

} // namespace media
