/*
 * Wraps libavformat and libavcodec to decode one audio stream into interleaved 16-bit samples.
 * open() sets up the demuxer, the decoder and the resampler in that order. A failure part way
 * leaves state behind for release() to free on the next open or on destruction. decode() hands out
 * samples from pending_ and refills it through nextFrame(), which alternates between receiving
 * frames and sending packets until the decoder is drained. The resampler's held-back tail comes
 * last. rewind() clears what is pending and seeks to the start.
 */
#include "audio_stream_decoder.h"

#include "errors.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cstring>

namespace media {

AudioStreamDecoder::~AudioStreamDecoder() {
    release();
}

// Each free call accepts an already-null pointer and clears it, so release() can run on a
// half-opened or already released decoder.
void AudioStreamDecoder::release() {
    resampler_.reset();
    avcodec_free_context(&codec_);
    avformat_close_input(&input_);
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    stream_ = -1;
}

int AudioStreamDecoder::open(const std::string& path, const char* demuxer, int refused) {
    // Releasing first lets open() be called again on the same object.
    release();
    const AVInputFormat* format = av_find_input_format(demuxer);
    if (!format || avformat_open_input(&input_, path.c_str(), format, nullptr) < 0)
        return refused;
    stream_ = av_find_best_stream(input_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (stream_ < 0)
        return refused;
    const AVCodecParameters* params = input_->streams[stream_]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(params->codec_id);
    if (!decoder)
        return NoDecoder;
    codec_ = avcodec_alloc_context3(decoder);
    if (!codec_ || avcodec_parameters_to_context(codec_, params) < 0 ||
        avcodec_open2(codec_, decoder, nullptr) < 0)
        return NoDecoder;
    // A layout of unspecified order keeps its channel count but gets that count's default layout,
    // so the resampler has a real layout to map.
    if (codec_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&codec_->ch_layout, codec_->ch_layout.nb_channels);
    // The layout the stream starts with, in and out: its samples are converted, never remixed.
    resampler_.setOutput(codec_->ch_layout, codec_->sample_rate);
    if (codec_->ch_layout.nb_channels <= 0 || codec_->sample_rate <= 0 ||
        !resampler_.setUp(codec_->ch_layout, codec_->sample_fmt, codec_->sample_rate))
        return NoDecoder;
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (!packet_ || !frame_)
        return NoDecoder;
    format_ = {codec_->sample_rate, codec_->ch_layout.nb_channels};
    return NoError;
}

int AudioStreamDecoder::framesPerBlock(int blockAlign) const {
    AVCodecParameters* params = input_->streams[stream_]->codecpar;
    // For a fixed-block codec the duration doubles with the bytes: for example, 1024 frames for
    // blockAlign bytes and 2048 for twice that. Any other ratio yields 0.
    const int one = av_get_audio_frame_duration2(params, blockAlign);
    // Codecs of frames of their own (MP3, AAC) give no length in proportion to the bytes.
    return one > 0 && av_get_audio_frame_duration2(params, 2 * blockAlign) == 2 * one ? one : 0;
}

std::int64_t AudioStreamDecoder::bitRate() const {
    // A negative bit rate reads as 0, as does a decoder that was never opened.
    return codec_ ? std::max<std::int64_t>(codec_->bit_rate, 0) : 0;
}

int AudioStreamDecoder::decode(std::int16_t* out, int frames) {
    const int channels = format_.channels;
    int done = 0;
    while (done < frames) {
        if (pendingAt_ < pending_.size()) {
            // pending_ and pendingAt_ count samples, not frames. n is capped at the frames still
            // wanted times channels: in stereo with 10 frames left, at most 20 samples are copied.
            const std::size_t n =
                std::min(pending_.size() - pendingAt_, std::size_t(frames - done) * channels);
            std::memcpy(out + std::size_t(done) * channels, pending_.data() + pendingAt_,
                        n * sizeof(std::int16_t));
            pendingAt_ += n;
            done += int(n / channels);
            continue;
        }
        const int next = nextFrame();
        // A partial fill is returned as it is. The end or the error then surfaces on the next
        // call, where done is 0.
        if (next <= 0)
            return done > 0 ? done : next;
    }
    return done;
}

int AudioStreamDecoder::nextFrame() {
    for (;;) {
        const int received = avcodec_receive_frame(codec_, frame_);
        if (received == 0)
            return convert();
        // After the null packet has been sent, EAGAIN means nothing more is coming, so it is
        // treated like EOF.
        if (received == AVERROR_EOF || (received == AVERROR(EAGAIN) && flushed_))
            return flushResampler();
        if (received != AVERROR(EAGAIN))
            return -ReadFailed;
        // The decoder wants input, so packets are read until one of the chosen stream has been
        // sent.
        const int read = av_read_frame(input_, packet_);
        if (read < 0) {
            // Whatever stops the demuxer ends the stream; the decoder gives up what it holds.
            flushed_ = true;
            // A null packet puts the decoder into draining mode. Later receives return what it
            // holds and then AVERROR_EOF.
            avcodec_send_packet(codec_, nullptr);
            continue;
        }
        if (packet_->stream_index == stream_) {
            const int sent = avcodec_send_packet(codec_, packet_);
            // A damaged packet is skipped rather than ending the medium.
            if (sent < 0 && sent != AVERROR_INVALIDDATA && sent != AVERROR(EAGAIN)) {
                av_packet_unref(packet_);
                return -ReadFailed;
            }
        }
        // Packets of other streams are dropped unsent. Every packet is unreferenced before the
        // next read reuses it.
        av_packet_unref(packet_);
    }
}

int AudioStreamDecoder::convert() {
    pending_.clear();
    pendingAt_ = 0;
    const bool converted = resampler_.convert(frame_, decodedRate(codec_, frame_), pending_);
    // The frame is unreferenced whatever the conversion gave, so frame_ is empty for the next
    // receive.
    av_frame_unref(frame_);
    return converted ? 1 : -ReadFailed;
}

int AudioStreamDecoder::flushResampler() {
    pending_.clear();
    pendingAt_ = 0;
    resampler_.flush(pending_);
    // Returns 1 only when there is something to hand out; an empty flush ends the stream.
    return pending_.empty() ? 0 : 1;
}

int AudioStreamDecoder::rewind() {
    pending_.clear();
    pendingAt_ = 0;
    flushed_ = false;
    if (av_seek_frame(input_, stream_, 0, AVSEEK_FLAG_BACKWARD) < 0)
        return ReadFailed;
    // The decoder's queued frames and the resampler's held samples belong to the old position, so
    // both are dropped after a successful seek.
    avcodec_flush_buffers(codec_);
    resampler_.reset();
    return NoError;
}

} // namespace media
