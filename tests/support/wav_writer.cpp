#include "wav_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <cmath>
#include <numbers>

namespace support {

std::vector<std::int16_t> toneSamples(int rate, int channels, std::int64_t frames, double hz) {
    std::vector<std::int16_t> samples;
    samples.reserve(std::size_t(frames * channels));
    for (std::int64_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            const double phase = 2 * std::numbers::pi * hz * double(i) / rate + c;
            samples.push_back(std::int16_t(int(std::lround(12000 * std::sin(phase))) | 1));
        }
    }
    return samples;
}

Bytes le16(std::uint16_t value) {
    return {std::uint8_t(value), std::uint8_t(value >> 8)};
}

Bytes le32(std::uint32_t value) {
    return {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
            std::uint8_t(value >> 24)};
}

static void append(Bytes& to, const Bytes& more) {
    to.insert(to.end(), more.begin(), more.end());
}

Bytes riffChunk(const char* id, const Bytes& body) {
    Bytes chunk(id, id + 4);
    append(chunk, le32(std::uint32_t(body.size())));
    append(chunk, body);
    if (body.size() % 2)
        chunk.push_back(0);
    return chunk;
}

Bytes fmtChunk(int tag, int channels, int rate, int blockAlign, int bits) {
    Bytes body;
    append(body, le16(std::uint16_t(tag)));
    append(body, le16(std::uint16_t(channels)));
    append(body, le32(std::uint32_t(rate)));
    append(body, le32(std::uint32_t(rate * blockAlign)));
    append(body, le16(std::uint16_t(blockAlign)));
    append(body, le16(std::uint16_t(bits)));
    return riffChunk("fmt ", body);
}

Bytes riffWave(const std::vector<Bytes>& chunks) {
    Bytes body{'W', 'A', 'V', 'E'};
    for (const Bytes& chunk : chunks)
        append(body, chunk);
    Bytes file{'R', 'I', 'F', 'F'};
    append(file, le32(std::uint32_t(body.size())));
    append(file, body);
    return file;
}

Bytes pcm16Wave(int rate, int channels, const std::vector<std::int16_t>& samples) {
    Bytes data;
    data.reserve(samples.size() * 2);
    for (std::int16_t s : samples)
        append(data, le16(std::uint16_t(s)));
    return riffWave({fmtChunk(1, channels, rate, 2 * channels, 16), riffChunk("data", data)});
}

bool writeToneWav(const std::string& path, int rate, int channels, std::int64_t frames) {
    return writeBytes(path, pcm16Wave(rate, channels, toneSamples(rate, channels, frames)));
}

namespace {

// The FFmpeg objects of one encoding, freed together.
struct Encoding {
    AVFormatContext* file = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* convert = nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    ~Encoding() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        swr_free(&convert);
        avcodec_free_context(&codec);
        if (file && file->pb)
            avio_closep(&file->pb);
        avformat_free_context(file);
    }

    bool drain(AVFrame* in) {
        if (avcodec_send_frame(codec, in) < 0)
            return false;
        while (avcodec_receive_packet(codec, packet) == 0) {
            packet->stream_index = 0;
            av_packet_rescale_ts(packet, codec->time_base, file->streams[0]->time_base);
            if (av_interleaved_write_frame(file, packet) < 0)
                return false;
        }
        return true;
    }
};

} // namespace

std::string encodeWav(const std::string& path, const char* codecName, int rate, int channels,
                      const std::vector<std::int16_t>& samples, bool asToAPipe, int vbrQuality) {
    Encoding e;
    const AVCodec* encoder = avcodec_find_encoder_by_name(codecName);
    if (!encoder)
        return std::string("no encoder ") + codecName;
    if (avformat_alloc_output_context2(&e.file, nullptr, "wav", path.c_str()) < 0)
        return "no wav muxer";
    AVStream* stream = avformat_new_stream(e.file, nullptr);
    e.codec = avcodec_alloc_context3(encoder);
    e.codec->sample_rate = rate;
    e.codec->sample_fmt = encoder->sample_fmts[0];
    e.codec->time_base = {1, rate};
    av_channel_layout_default(&e.codec->ch_layout, channels);
    if (vbrQuality >= 0) {
        e.codec->flags |= AV_CODEC_FLAG_QSCALE;
        e.codec->global_quality = FF_QP2LAMBDA * vbrQuality;
    }
    if (avcodec_open2(e.codec, encoder, nullptr) < 0 ||
        avcodec_parameters_from_context(stream->codecpar, e.codec) < 0)
        return "cannot open the encoder";
    stream->time_base = {1, rate};
    if (avio_open(&e.file->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return "cannot write " + path;
    if (asToAPipe)
        e.file->pb->seekable = 0;
    if (avformat_write_header(e.file, nullptr) < 0)
        return "cannot write " + path;
    swr_alloc_set_opts2(&e.convert, &e.codec->ch_layout, e.codec->sample_fmt, rate,
                        &e.codec->ch_layout, AV_SAMPLE_FMT_S16, rate, 0, nullptr);
    if (!e.convert || swr_init(e.convert) < 0)
        return "no converter";
    const int piece = e.codec->frame_size > 0 ? e.codec->frame_size : 1024;
    const std::int64_t frames = std::int64_t(samples.size()) / channels;
    std::vector<std::int16_t> padded(samples);
    padded.resize(std::size_t((frames + piece - 1) / piece * piece * channels), 1);
    for (std::int64_t at = 0; at < frames; at += piece) {
        av_frame_unref(e.frame);
        e.frame->nb_samples = piece;
        e.frame->format = e.codec->sample_fmt;
        e.frame->sample_rate = rate;
        e.frame->pts = at;
        av_channel_layout_copy(&e.frame->ch_layout, &e.codec->ch_layout);
        if (av_frame_get_buffer(e.frame, 0) < 0)
            return "no frame";
        const auto* in = reinterpret_cast<const std::uint8_t*>(padded.data() + at * channels);
        if (swr_convert(e.convert, e.frame->data, piece, &in, piece) != piece || !e.drain(e.frame))
            return "cannot encode";
    }
    if (!e.drain(nullptr) || av_write_trailer(e.file) < 0)
        return "cannot finish " + path;
    return {};
}

} // namespace support
