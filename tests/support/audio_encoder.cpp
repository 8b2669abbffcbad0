/*
 * Wraps one FFmpeg audio encoder for tests. open finds the encoder by name, sets rate, channels
 * and bit rate or quality, and builds a converter from interleaved 16-bit samples. encode needs a
 * successful open first; it cuts the samples into encoder-sized frames, converts each one, and
 * passes every packet to the caller through send, which also drains the encoder at the end.
 */
#include "audio_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace support {

AudioEncoder::AudioEncoder() : frame_(av_frame_alloc()), packet_(av_packet_alloc()) {}

AudioEncoder::~AudioEncoder() {
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    swr_free(&convert_);
    avcodec_free_context(&codec_);
}

std::string AudioEncoder::open(const char* name, int rate, int channels, std::int64_t bitRate,
                               int vbrQuality) {
    const AVCodec* encoder = avcodec_find_encoder_by_name(name);
    if (!encoder)
        return std::string("no encoder ") + name;
    codec_ = avcodec_alloc_context3(encoder);
    codec_->sample_rate = rate;
    // Uses the first format the encoder lists, which the converter then targets.
    codec_->sample_fmt = encoder->sample_fmts[0];
    codec_->time_base = {1, rate};
    if (bitRate > 0)
        codec_->bit_rate = bitRate;
    if (vbrQuality >= 0) {
        // A quality of 0 or more switches to fixed-quality mode, with the scale converted to
        // FFmpeg's lambda units.
        codec_->flags |= AV_CODEC_FLAG_QSCALE;
        codec_->global_quality = FF_QP2LAMBDA * vbrQuality;
    }
    av_channel_layout_default(&codec_->ch_layout, channels);
    if (avcodec_open2(codec_, encoder, nullptr) < 0)
        return std::string("cannot open the encoder ") + name;
    // Input and output share layout and rate, so the converter changes the sample format only.
    swr_alloc_set_opts2(&convert_, &codec_->ch_layout, codec_->sample_fmt, rate, &codec_->ch_layout,
                        AV_SAMPLE_FMT_S16, rate, 0, nullptr);
    if (!convert_ || swr_init(convert_) < 0)
        return "no converter";
    return {};
}

bool AudioEncoder::send(AVFrame* frame, const std::function<bool(AVPacket*)>& take) {
    if (avcodec_send_frame(codec_, frame) < 0)
        return false;
    while (avcodec_receive_packet(codec_, packet_) == 0) {
        const bool taken = take(packet_);
        // The packet is reused for the next receive, so take must copy anything it keeps.
        av_packet_unref(packet_);
        if (!taken)
            return false;
    }
    return true;
}

std::string AudioEncoder::encode(const std::vector<std::int16_t>& samples,
                                 const std::function<bool(AVPacket*)>& take) {
    const int channels = codec_->ch_layout.nb_channels;
    const int piece = codec_->frame_size > 0 ? codec_->frame_size : 1024;
    const std::int64_t frames = std::int64_t(samples.size()) / channels;
    std::vector<std::int16_t> padded(samples);
    // Rounds up to whole frames, filling with 1. For example, 1000 mono samples with a 1152-sample
    // frame become 1152.
    padded.resize(std::size_t((frames + piece - 1) / piece * piece * channels), 1);
    for (std::int64_t at = 0; at < frames; at += piece) {
        av_frame_unref(frame_);
        frame_->nb_samples = piece;
        frame_->format = codec_->sample_fmt;
        frame_->sample_rate = codec_->sample_rate;
        // Time stamps count samples, matching the 1/rate time base set in open.
        frame_->pts = at;
        av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout);
        if (av_frame_get_buffer(frame_, 0) < 0)
            return "no frame";
        const auto* in = reinterpret_cast<const std::uint8_t*>(padded.data() + at * channels);
        if (swr_convert(convert_, frame_->data, piece, &in, piece) != piece || !send(frame_, take))
            return "cannot encode";
    }
    // A null frame flushes the packets the encoder still holds.
    return send(nullptr, take) ? "" : "cannot drain the encoder";
}

} // namespace support
