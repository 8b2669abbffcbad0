/*
 * Builds small AVI test movies with libavformat and reports failure as text. writeAvi fills an
 * Output with every FFmpeg object, adds a video and/or audio encoder and stream, opens the file
 * and writes the header. writeStreams then alternates one drawn frame with the tone up to that
 * frame's end time, before draining both encoders; the trailer comes last. Each frame carries its
 * number as eight grey bars, which aviFrameNumber reads back from decoded pixels. The Output
 * destructor frees everything on every return path.
 */
#include "avi_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace support {
namespace {

// Bars per picture, one for each bit of the frame number.
constexpr int kBits = 8;

const char* encoderName(AviVideo video) {
    switch (video) {
    case AviVideo::Mjpeg:
        return "mjpeg";
    case AviVideo::Mpeg4:
        return "mpeg4";
    case AviVideo::H264:
        return "libx264";
    case AviVideo::Cinepak:
        return "cinepak";
    case AviVideo::MsVideo1:
        return "msvideo1";
    case AviVideo::None:
        break;
    }
    // None yields an empty name; writeAvi never opens video for it.
    return "";
}

const char* encoderName(AviSound sound) {
    switch (sound) {
    case AviSound::AdpcmMs:
        return "adpcm_ms";
    case AviSound::Mp3:
        return "libmp3lame";
    case AviSound::Pcm:
        break;
    }
    // Pcm, and any other value, falls back to signed 16-bit little-endian PCM.
    return "pcm_s16le";
}

// Holds everything one writeAvi call owns. The tone counters track how far the sine has been
// generated and how many samples have been stamped and sent.
struct Output {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVAudioFifo* tone = nullptr; // the encoder's sample format, waiting for a whole frame
    std::int64_t toneMade = 0;   // samples made so far
    std::int64_t toneSent = 0;   // samples given to the encoder

    ~Output() {
        av_audio_fifo_free(tone);
        swr_free(&resampler);
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format && format->pb)
            avio_closep(&format->pb);
        avformat_free_context(format);
    }
};

// Sends `frame` (nullptr drains) and writes every packet the encoder gives back.
bool encode(Output& out, AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    if (avcodec_send_frame(codec, frame) < 0)
        return false;
    while (avcodec_receive_packet(codec, out.packet) == 0) {
        // An AVI stream starts at 0: the encoder's priming samples (MP3) come first, as they do
        // in the files people have, rather than pushing the picture back.
        if (codec->initial_padding > 0 && codec->codec_type == AVMEDIA_TYPE_AUDIO) {
            out.packet->pts += codec->initial_padding;
            out.packet->dts += codec->initial_padding;
        }
        // Rescales from the codec's time base to the stream's, which the header may have changed.
        av_packet_rescale_ts(out.packet, codec->time_base, stream->time_base);
        out.packet->stream_index = stream->index;
        if (av_interleaved_write_frame(out.format, out.packet) < 0)
            return false;
    }
    return true;
}

AVStream* addStream(Output& out, AVCodecContext* codec) {
    AVStream* stream = avformat_new_stream(out.format, nullptr);
    stream->time_base = codec->time_base;
    // Parameters are copied after avcodec_open2, so fields the encoder fills in while opening
    // reach the muxer.
    return avcodec_parameters_from_context(stream->codecpar, codec) >= 0 ? stream : nullptr;
}

bool addVideo(Output& out, const AviMovie& m) {
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName(m.video));
    if (!codec)
        return false;
    out.video = avcodec_alloc_context3(codec);
    out.video->width = m.width;
    out.video->height = m.height;
    out.video->time_base = {1, m.fps};
    out.video->framerate = {m.fps, 1};
    // Takes the encoder's first listed pixel format; the scaler converts the grey picture to it.
    out.video->pix_fmt = codec->pix_fmts[0];
    out.video->gop_size = 10;
    out.video->bit_rate = 400000;
    // No B-frames: AVI has no room for their delay, which the muxer would turn into blank
    // frames ahead of the first picture.
    out.video->max_b_frames = 0;
    if (avcodec_open2(out.video, codec, nullptr) < 0)
        return false;
    // Input and output have the same size, so only the pixel format changes.
    out.scaler = sws_getContext(m.width, m.height, AV_PIX_FMT_GRAY8, m.width, m.height,
                                out.video->pix_fmt, SWS_POINT, nullptr, nullptr, nullptr);
    out.videoStream = addStream(out, out.video);
    return out.scaler && out.videoStream;
}

bool addAudio(Output& out, const AviMovie& m) {
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName(m.sound));
    if (!codec)
        return false;
    out.audio = avcodec_alloc_context3(codec);
    out.audio->sample_rate = m.sampleRate;
    out.audio->sample_fmt = codec->sample_fmts[0];
    av_channel_layout_default(&out.audio->ch_layout, m.channels);
    out.audio->time_base = {1, m.sampleRate};
    out.audio->bit_rate = 64000;
    if (avcodec_open2(out.audio, codec, nullptr) < 0)
        return false;
    if (swr_alloc_set_opts2(&out.resampler, &out.audio->ch_layout, out.audio->sample_fmt,
                            m.sampleRate, &out.audio->ch_layout, AV_SAMPLE_FMT_S16, m.sampleRate, 0,
                            nullptr) < 0 ||
        swr_init(out.resampler) < 0)
        return false;
    // The FIFO starts with room for one sample and grows as tone is written into it.
    out.tone = av_audio_fifo_alloc(out.audio->sample_fmt, m.channels, 1);
    out.audioStream = addStream(out, out.audio);
    return out.audioStream != nullptr;
}

// Luma 235 for a set bit, 16 for a clear one, as grey.
bool writeVideoFrame(Output& out, int n) {
    const int w = out.video->width;
    const int h = out.video->height;
    std::vector<std::uint8_t> grey(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            grey[std::size_t(y) * w + x] = (n >> (kBits - 1 - x * kBits / w)) & 1 ? 235 : 16;
    AVFrame* f = out.frame;
    av_frame_unref(f);
    f->format = out.video->pix_fmt;
    f->width = w;
    f->height = h;
    if (av_frame_get_buffer(f, 0) < 0)
        return false;
    const std::uint8_t* planes[1] = {grey.data()};
    const int strides[1] = {w};
    sws_scale(out.scaler, planes, strides, 0, h, f->data, f->linesize);
    // The picture's time stamp is its index in the 1/fps time base.
    f->pts = n;
    return encode(out, out.video, out.videoStream, f);
}

// Makes the tone up to sample `to` and encodes it in the encoder's frame size; `last` sends
// what remains, padded with silence where the encoder takes whole frames only.
bool writeTone(Output& out, std::int64_t to, bool last) {
    const int channels = out.audio->ch_layout.nb_channels;
    const int rate = out.audio->sample_rate;
    std::vector<std::int16_t> s16;
    for (; out.toneMade < to; ++out.toneMade) {
        const double t = double(out.toneMade) / rate;
        // A 440 Hz sine at amplitude 8000, with the same value in every channel.
        const auto v = std::int16_t(8000 * std::sin(2 * std::numbers::pi * 440 * t));
        s16.insert(s16.end(), channels, v);
    }
    const int count = int(s16.size()) / channels;
    if (count > 0) {
        AVFrame* f = out.frame;
        av_frame_unref(f);
        f->format = out.audio->sample_fmt;
        f->nb_samples = count;
        av_channel_layout_copy(&f->ch_layout, &out.audio->ch_layout);
        if (av_frame_get_buffer(f, 0) < 0)
            return false;
        const auto* in = reinterpret_cast<const std::uint8_t*>(s16.data());
        // Converts the new samples to the encoder's format and queues them until a whole encoder
        // frame is available.
        swr_convert(out.resampler, f->data, count, &in, count);
        av_audio_fifo_write(out.tone, reinterpret_cast<void**>(f->data), count);
    }
    const int size = out.audio->frame_size > 0 ? out.audio->frame_size : 1024;
    while (av_audio_fifo_size(out.tone) >= size || (last && av_audio_fifo_size(out.tone) > 0)) {
        AVFrame* f = out.frame;
        av_frame_unref(f);
        f->format = out.audio->sample_fmt;
        f->nb_samples = size;
        av_channel_layout_copy(&f->ch_layout, &out.audio->ch_layout);
        if (av_frame_get_buffer(f, 0) < 0)
            return false;
        // Silence goes in first, so a short final read leaves the rest of the frame quiet.
        av_samples_set_silence(f->data, 0, size, channels, out.audio->sample_fmt);
        const int got = av_audio_fifo_read(out.tone, reinterpret_cast<void**>(f->data), size);
        const bool small = out.audio->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
        // The frame shrinks to what was read only when the encoder accepts a short last frame or
        // any frame size; otherwise it stays padded.
        if (got < size && (small || out.audio->frame_size == 0))
            f->nb_samples = got;
        // Audio time stamps count samples sent, in the 1/rate time base.
        f->pts = out.toneSent;
        out.toneSent += f->nb_samples;
        if (!encode(out, out.audio, out.audioStream, f))
            return false;
    }
    return true;
}

// Interleaves the picture and the sound a frame time at a time.
bool writeStreams(Output& out, const AviMovie& m) {
    const int videoFrames = m.video == AviVideo::None ? 0 : m.frames;
    // With the defaults, 40 frames at 20 fps give 2000 ms, hence 44100 samples at 22050 Hz.
    const std::int64_t soundMs = m.audioMs >= 0 ? m.audioMs
                                 : videoFrames  ? std::int64_t(m.frames) * 1000 / m.fps
                                                : 2000;
    const std::int64_t samples = out.audio ? soundMs * m.sampleRate / 1000 : 0;
    // Enough steps to cover the longer of picture and sound, with sound time rounded up to whole
    // frame times. For example, 2000 ms at 20 fps is 40 steps and 2010 ms is 41.
    const int steps = int(std::max<std::int64_t>(videoFrames, (soundMs * m.fps + 999) / 1000));
    for (int n = 0; n < steps; ++n) {
        if (n < videoFrames && !writeVideoFrame(out, n))
            return false;
        // Sound due by the end of frame n, capped at the total. At 22050 Hz and 20 fps, step 0
        // reaches sample 1102 and the last step reaches 44100.
        const std::int64_t to = std::min(samples, std::int64_t(n + 1) * m.sampleRate / m.fps);
        // The last step flushes the FIFO even when it holds less than a frame.
        if (out.audio && !writeTone(out, to, n + 1 == steps))
            return false;
    }
    // Video drains first, then audio; the interleaving writer orders the packets by time.
    return (!out.video || encode(out, out.video, out.videoStream, nullptr)) &&
           (!out.audio || encode(out, out.audio, out.audioStream, nullptr));
}

} // namespace

std::string writeAvi(const std::string& path, const AviMovie& m) {
    Output out;
    if (avformat_alloc_output_context2(&out.format, nullptr, "avi", path.c_str()) < 0)
        return "no AVI muxer";
    out.frame = av_frame_alloc();
    out.packet = av_packet_alloc();
    if (m.video != AviVideo::None && !addVideo(out, m))
        return std::string("video encoder refused: ") + encoderName(m.video);
    // A sample rate of 0 means there is no audio stream at all.
    if (m.sampleRate > 0 && !addAudio(out, m))
        return std::string("audio encoder refused: ") + encoderName(m.sound);
    // All streams are added before the header is written, because the muxer fixes its layout
    // there.
    if (avio_open(&out.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return "cannot write " + path;
    if (avformat_write_header(out.format, nullptr) < 0)
        return "header refused";
    if (!writeStreams(out, m))
        return "encoding failed";
    // The AVI muxer writes its index and final chunk sizes in the trailer.
    return av_write_trailer(out.format) < 0 ? "trailer refused" : "";
}

std::string writeTestMovies(const std::string& folder) {
    const struct {
        const char* name;
        AviVideo video;
        int rate;
    } movies[] = {
        {"mjpeg.avi", AviVideo::Mjpeg, 22050},
        {"mpeg4.avi", AviVideo::Mpeg4, 44100},
        {"silent.avi", AviVideo::Mjpeg, 0},
        {"sound.avi", AviVideo::None, 22050},
    };
    // Each movie keeps the AviMovie defaults apart from its picture codec and sample rate; the
    // first failure stops the rest.
    for (const auto& m : movies) {
        AviMovie movie;
        movie.video = m.video;
        movie.sampleRate = m.rate;
        if (std::string error = writeAvi(folder + "/" + m.name, movie); !error.empty())
            return error;
    }
    return {};
}

void quietFfmpegLog() {
    // From here on, only fatal messages reach the log, for every FFmpeg library in the process.
    av_log_set_level(AV_LOG_FATAL);
}

int aviFrameNumber(const std::uint8_t* rgb32, int width, int height, int stride) {
    int n = 0;
    for (int bit = 0; bit < kBits; ++bit) {
        // Samples the centre of each bar on the middle row. With width 160, the first, most
        // significant bar is read at x 10 and the last at x 150.
        const int x = (2 * bit + 1) * width / (2 * kBits);
        const std::uint8_t* pixel = rgb32 + (height / 2) * stride + x * 4;
        // Compares the mean of the three colour bytes with 128, which separates the drawn levels
        // 16 and 235.
        const int luma = (pixel[0] + pixel[1] + pixel[2]) / 3; // B, G, R in memory
        // Shifting in each bar from the left rebuilds the number, most significant bit first.
        n = n * 2 + (luma > 128 ? 1 : 0);
    }
    return n;
}

} // namespace support
