#include "avi_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
}

#include <cmath>
#include <memory>
#include <numbers>

namespace support {
namespace {

constexpr int kBits = 8;

struct Output {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;

    ~Output() {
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
        av_packet_rescale_ts(out.packet, codec->time_base, stream->time_base);
        out.packet->stream_index = stream->index;
        if (av_interleaved_write_frame(out.format, out.packet) < 0)
            return false;
    }
    return true;
}

bool addVideo(Output& out, const AviMovie& m) {
    const bool mjpeg = m.video == AviVideo::Mjpeg;
    const AVCodec* codec = avcodec_find_encoder(mjpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_MPEG4);
    if (!codec)
        return false;
    out.video = avcodec_alloc_context3(codec);
    out.video->width = m.width;
    out.video->height = m.height;
    out.video->time_base = {1, m.fps};
    out.video->framerate = {m.fps, 1};
    out.video->pix_fmt = mjpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    out.video->gop_size = 10;
    out.video->bit_rate = 400000;
    out.video->max_b_frames = 0;
    if (out.format->oformat->flags & AVFMT_GLOBALHEADER)
        out.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(out.video, codec, nullptr) < 0)
        return false;
    out.videoStream = avformat_new_stream(out.format, nullptr);
    out.videoStream->time_base = out.video->time_base;
    return avcodec_parameters_from_context(out.videoStream->codecpar, out.video) >= 0;
}

bool addAudio(Output& out, const AviMovie& m) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    out.audio = avcodec_alloc_context3(codec);
    out.audio->sample_rate = m.sampleRate;
    out.audio->sample_fmt = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&out.audio->ch_layout, m.channels);
    out.audio->time_base = {1, m.sampleRate};
    if (avcodec_open2(out.audio, codec, nullptr) < 0)
        return false;
    out.audioStream = avformat_new_stream(out.format, nullptr);
    out.audioStream->time_base = out.audio->time_base;
    return avcodec_parameters_from_context(out.audioStream->codecpar, out.audio) >= 0;
}

// Luma 235 for a set bit, 16 for a clear one; chroma neutral.
void drawNumber(AVFrame* f, int n) {
    for (int y = 0; y < f->height; ++y)
        for (int x = 0; x < f->width; ++x) {
            const int bit = kBits - 1 - x * kBits / f->width;
            f->data[0][y * f->linesize[0] + x] = (n >> bit) & 1 ? 235 : 16;
        }
    for (int plane = 1; plane < 3; ++plane)
        for (int y = 0; y < (f->height + 1) / 2; ++y)
            std::fill_n(f->data[plane] + y * f->linesize[plane], (f->width + 1) / 2, 128);
}

bool writeVideoFrame(Output& out, int n) {
    AVFrame* f = out.frame;
    av_frame_unref(f);
    f->format = out.video->pix_fmt;
    f->width = out.video->width;
    f->height = out.video->height;
    if (av_frame_get_buffer(f, 0) < 0)
        return false;
    drawNumber(f, n);
    f->pts = n;
    return encode(out, out.video, out.videoStream, f);
}

// Writes sound frames [from, to) of the tone.
bool writeTone(Output& out, std::int64_t from, std::int64_t to) {
    AVFrame* f = out.frame;
    av_frame_unref(f);
    f->format = AV_SAMPLE_FMT_S16;
    f->sample_rate = out.audio->sample_rate;
    f->nb_samples = int(to - from);
    av_channel_layout_copy(&f->ch_layout, &out.audio->ch_layout);
    if (av_frame_get_buffer(f, 0) < 0)
        return false;
    auto* s = reinterpret_cast<std::int16_t*>(f->data[0]);
    const int channels = out.audio->ch_layout.nb_channels;
    for (std::int64_t i = from; i < to; ++i) {
        const double t = double(i) / out.audio->sample_rate;
        const auto v = std::int16_t(8000 * std::sin(2 * std::numbers::pi * 440 * t));
        std::fill_n(s + (i - from) * channels, channels, v);
    }
    f->pts = from;
    return encode(out, out.audio, out.audioStream, f);
}

// Interleaves the picture and the sound a frame time at a time.
bool writeStreams(Output& out, const AviMovie& m) {
    const int videoFrames = m.video == AviVideo::None ? 0 : m.frames;
    const std::int64_t soundMs = m.audioMs >= 0 ? m.audioMs
                                 : videoFrames  ? std::int64_t(m.frames) * 1000 / m.fps
                                                : 2000;
    const std::int64_t samples = out.audio ? soundMs * m.sampleRate / 1000 : 0;
    const int steps = std::max<std::int64_t>(videoFrames, (soundMs * m.fps + 999) / 1000);
    for (int n = 0; n < steps; ++n) {
        if (n < videoFrames && !writeVideoFrame(out, n))
            return false;
        const std::int64_t from = std::min(samples, std::int64_t(n) * m.sampleRate / m.fps);
        const std::int64_t to = std::min(samples, std::int64_t(n + 1) * m.sampleRate / m.fps);
        if (to > from && !writeTone(out, from, to))
            return false;
    }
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
        return "video encoder refused";
    if (m.sampleRate > 0 && !addAudio(out, m))
        return "audio encoder refused";
    if (avio_open(&out.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return "cannot write " + path;
    if (avformat_write_header(out.format, nullptr) < 0)
        return "header refused";
    if (!writeStreams(out, m))
        return "encoding failed";
    return av_write_trailer(out.format) < 0 ? "trailer refused" : "";
}

void quietFfmpegLog() {
    av_log_set_level(AV_LOG_FATAL);
}

int aviFrameNumber(const std::uint8_t* rgb32, int width, int height, int stride) {
    int n = 0;
    for (int bit = 0; bit < kBits; ++bit) {
        const int x = (2 * bit + 1) * width / (2 * kBits);
        const std::uint8_t* pixel = rgb32 + (height / 2) * stride + x * 4;
        const int luma = (pixel[0] + pixel[1] + pixel[2]) / 3; // B, G, R in memory
        n = n * 2 + (luma > 128 ? 1 : 0);
    }
    return n;
}

} // namespace support
