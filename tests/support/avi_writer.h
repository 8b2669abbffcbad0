#pragma once

#include <cstdint>
#include <string>

namespace support {

enum class AviVideo { None, Mjpeg, Mpeg4, H264, Cinepak, MsVideo1 };
enum class AviSound { Pcm, AdpcmMs, Mp3 };

// A small numbered test movie: frame n shows n in binary as eight vertical bars (white = 1,
// most significant bit left), which survives lossy codecs; the sound is a 440 Hz tone.
struct AviMovie {
    AviVideo video = AviVideo::Mjpeg;
    int width = 160;
    int height = 120;
    int fps = 20;
    int frames = 40;
    AviSound sound = AviSound::Pcm;
    int sampleRate = 22050; // Hz; 0: no sound
    int channels = 1;
    int audioMs = -1; // ms of sound; -1: as long as the picture (or 2 s with no picture)
};

// Writes `movie` to `path` with libavformat's AVI muxer. Returns an empty string or what failed.
std::string writeAvi(const std::string& path, const AviMovie& movie);

// The movies most engine tests play, written into `folder`: each 40 frames at 20 fps (2 s)
// of 160 x 120 with a 440 Hz tone. Returns an empty string or what failed.
//   mjpeg.avi   MJPEG, sound at 22050 Hz
//   mpeg4.avi   MPEG-4 part 2, sound at 44100 Hz
//   silent.avi  MJPEG, no sound
//   sound.avi   no picture, sound at 22050 Hz
std::string writeTestMovies(const std::string& folder);

// Keeps FFmpeg's warnings about the hostile files the tests make out of the test log.
void quietFfmpegLog();

// The number drawn into a picture by writeAvi, read from 32-bit pixels (0xffRRGGBB).
int aviFrameNumber(const std::uint8_t* rgb32, int width, int height, int stride);

} // namespace support
