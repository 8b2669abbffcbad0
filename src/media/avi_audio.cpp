#include "avi_audio.h"

#include "avi_errors.h"
#include "errors.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>

namespace media {
namespace {

constexpr int kMaxSampleRate = 384000; // Hz
constexpr int kMaxChannels = 8;        // more are mixed down to stereo

} // namespace

AviAudio::~AviAudio() {
    swr_free(&resampler_);
    avcodec_free_context(&codec_);
}

int AviAudio::open(const AVStream* stream) {
    const AVCodecParameters* par = stream->codecpar;
    if (par->sample_rate <= 0 || par->sample_rate > kMaxSampleRate)
        return AviBadRate;
    const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
    if (!decoder)
        return NoDecoder;
    codec_ = avcodec_alloc_context3(decoder);
    if (!codec_ || avcodec_parameters_to_context(codec_, par) < 0 ||
        avcodec_open2(codec_, decoder, nullptr) < 0)
        return NoDecoder;
    const int channels = par->ch_layout.nb_channels;
    format_ = {par->sample_rate, channels <= 0 ? 2 : channels > kMaxChannels ? 2 : channels};
    timeBaseNum_ = stream->time_base.num;
    timeBaseDen_ = stream->time_base.den;
    return NoError;
}

void AviAudio::decode(const AVPacket* packet) {
    // A corrupt packet is skipped; its stretch plays as silence.
    if (avcodec_send_packet(codec_, packet) < 0)
        return;
    AVFrame* frame = av_frame_alloc();
    while (avcodec_receive_frame(codec_, frame) == 0) {
        append(frame);
        av_frame_unref(frame);
    }
    av_frame_free(&frame);
}

void AviAudio::reset(std::int64_t frame) {
    avcodec_flush_buffers(codec_);
    if (resampler_)
        swr_init(resampler_); // drops what it held back
    samples_.clear();
    head_ = 0;
    start_ = frame;
    placed_ = false;
}

std::size_t AviAudio::bufferedFrames() const {
    return (samples_.size() - head_) / std::size_t(format_.channels);
}

std::int64_t AviAudio::endFrame() const {
    return start_ + std::int64_t(bufferedFrames());
}

bool AviAudio::prepareResampler(const AVFrame* frame) {
    if (resampler_)
        return true;
    AVChannelLayout out;
    av_channel_layout_default(&out, format_.channels);
    // AVI often says how many channels but not which: take the usual ones for that many.
    AVChannelLayout in;
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&in, frame->ch_layout.nb_channels);
    else
        av_channel_layout_copy(&in, &frame->ch_layout);
    const int error =
        swr_alloc_set_opts2(&resampler_, &out, AV_SAMPLE_FMT_S16, format_.sampleRate, &in,
                            AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    if (error < 0 || swr_init(resampler_) < 0) {
        swr_free(&resampler_);
        return false;
    }
    return true;
}

void AviAudio::append(const AVFrame* frame) {
    if (frame->sample_rate <= 0 || frame->sample_rate > kMaxSampleRate || !prepareResampler(frame))
        return;
    if (!placed_) {
        const std::int64_t pts = frame->best_effort_timestamp;
        if (pts != AV_NOPTS_VALUE)
            start_ = av_rescale(pts, std::int64_t(timeBaseNum_) * format_.sampleRate, timeBaseDen_);
        placed_ = true;
    }
    if (head_ > 0 && head_ * 2 >= samples_.size()) {
        samples_.erase(samples_.begin(), samples_.begin() + std::ptrdiff_t(head_));
        head_ = 0;
    }
    const int room = swr_get_out_samples(resampler_, frame->nb_samples);
    if (room <= 0)
        return;
    const std::size_t old = samples_.size();
    samples_.resize(old + std::size_t(room) * format_.channels);
    auto* out = reinterpret_cast<std::uint8_t*>(samples_.data() + old);
    const int made =
        swr_convert(resampler_, &out, room, const_cast<const std::uint8_t**>(frame->extended_data),
                    frame->nb_samples);
    samples_.resize(old + std::size_t(std::max(made, 0)) * format_.channels);
}

void AviAudio::dropBefore(std::int64_t at) {
    if (start_ >= at)
        return;
    const auto late = std::min<std::int64_t>(at - start_, std::int64_t(bufferedFrames()));
    head_ += std::size_t(late) * format_.channels;
    start_ += late;
}

void AviAudio::take(std::int16_t* out, int frames, std::int64_t at) {
    const int channels = format_.channels;
    dropBefore(at); // sound from before `at` is late, just after a seek
    const int gap = int(std::clamp<std::int64_t>(start_ - at, 0, frames));
    const int copy = int(std::min<std::int64_t>(frames - gap, std::int64_t(bufferedFrames())));
    std::fill_n(out, gap * channels, std::int16_t(0));
    std::copy_n(samples_.begin() + std::ptrdiff_t(head_), copy * channels, out + gap * channels);
    std::fill_n(out + (gap + copy) * channels, (frames - gap - copy) * channels, std::int16_t(0));
    head_ += std::size_t(copy) * channels;
    start_ += copy;
    if (gap + copy < frames) {
        // The stream has no sound here: what comes next is placed by its own time stamp.
        start_ = at + frames;
        placed_ = false;
    }
    if (head_ == samples_.size()) {
        samples_.clear();
        head_ = 0;
    }
}

} // namespace media
