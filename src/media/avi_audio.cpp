/*
 * Decodes a movie's audio packets into a growing buffer of interleaved 16-bit samples. start_ is
 * the movie frame of the first unread sample. decode() feeds append(), which converts each frame
 * and, while nothing is placed, anchors start_ to that frame's time stamp. take() and dropBefore()
 * consume from head_, and take() pads with silence where the buffer has gaps. Each seek must be
 * followed by reset() so that stale samples and decoder state are dropped.
 */
#include "avi_audio.h"

#include "avi_errors.h"
#include "errors.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>

namespace media {
namespace {

constexpr int kMaxSampleRate = 384000; // Hz
constexpr int kMaxChannels = 8;        // more are mixed down to stereo

} // namespace

AviAudio::~AviAudio() {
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
    // A missing channel count, or one above kMaxChannels, becomes stereo. So 6 stays 6, while 10
    // and 0 both become 2.
    format_ = {par->sample_rate, channels <= 0 ? 2 : channels > kMaxChannels ? 2 : channels};
    AVChannelLayout out;
    // The resampler's target is the default layout for the chosen count.
    av_channel_layout_default(&out, format_.channels);
    resampler_.setOutput(out, format_.sampleRate);
    timeBaseNum_ = stream->time_base.num;
    timeBaseDen_ = stream->time_base.den;
    return NoError;
}

void AviAudio::decode(const AVPacket* packet) {
    // A corrupt packet is skipped; its stretch plays as silence.
    if (avcodec_send_packet(codec_, packet) < 0)
        return;
    // One frame is allocated per call and freed after the loop. Receiving stops when the decoder
    // needs more input or has ended.
    AVFrame* frame = av_frame_alloc();
    while (avcodec_receive_frame(codec_, frame) == 0) {
        append(frame);
        av_frame_unref(frame);
    }
    av_frame_free(&frame);
    // The resampler is flushed only at the end of the medium, so its held tail joins the buffer.
    if (!packet)
        resampler_.flush(samples_);
}

void AviAudio::reset(std::int64_t frame) {
    avcodec_flush_buffers(codec_);
    resampler_.reset();
    samples_.clear();
    // With placed_ false, the next converted frame sets start_ from its time stamp, or leaves it
    // at `frame` when it has none.
    head_ = 0;
    start_ = frame;
    placed_ = false;
}

std::size_t AviAudio::bufferedFrames() const {
    // head_ counts samples, so dividing by channels gives frames: 200 stereo samples left are 100
    // frames.
    return (samples_.size() - head_) / std::size_t(format_.channels);
}

std::int64_t AviAudio::endFrame() const {
    return start_ + std::int64_t(bufferedFrames());
}

void AviAudio::append(const AVFrame* frame) {
    const int rate = decodedRate(codec_, frame);
    if (rate <= 0 || rate > kMaxSampleRate)
        return;
    // Once the consumed prefix is at least half the vector, it is erased. For example, head_ at
    // 600 of 1000 samples leaves 400.
    if (head_ > 0 && head_ * 2 >= samples_.size()) {
        samples_.erase(samples_.begin(), samples_.begin() + std::ptrdiff_t(head_));
        head_ = 0;
    }
    if (!resampler_.convert(frame, rate, samples_))
        return;
    if (!placed_) {
        // Nothing was buffered: what this frame gave starts where its time stamp says.
        const std::int64_t pts = frame->best_effort_timestamp;
        if (pts != AV_NOPTS_VALUE)
            start_ = av_rescale(pts, std::int64_t(timeBaseNum_) * format_.sampleRate, timeBaseDen_);
        placed_ = true;
    }
}

void AviAudio::dropBefore(std::int64_t at) {
    if (start_ >= at)
        return;
    // At most what is buffered is dropped, so start_ may still fall short of `at` when the buffer
    // runs out.
    const auto late = std::min<std::int64_t>(at - start_, std::int64_t(bufferedFrames()));
    head_ += std::size_t(late) * format_.channels;
    start_ += late;
}

void AviAudio::take(std::int16_t* out, int frames, std::int64_t at) {
    const int channels = format_.channels;
    dropBefore(at); // sound from before `at` is late, just after a seek
    // gap is the silence before the buffered sound begins, clamped to the request. With start_
    // 1100, at 1000 and 256 frames, 100 silent frames come first.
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
    // A fully consumed buffer is emptied so that head_ returns to 0.
    if (head_ == samples_.size()) {
        samples_.clear();
        head_ = 0;
    }
}

} // namespace media
