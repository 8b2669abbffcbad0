#include "frame_resampler.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

#include <algorithm>

namespace media {

struct FrameResampler::State {
    AVChannelLayout out{};
    int outRate = 0;
    SwrContext* swr = nullptr;
    // What swr was set up for.
    AVChannelLayout in{};
    int inFormat = -1;
    int inRate = 0;

    ~State() {
        swr_free(&swr);
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
    }

    // Appends what swr gives for `frames` frames of `planes` (nullptr: what it holds back).
    bool run(const std::uint8_t* const* planes, int frames, std::vector<std::int16_t>& to) {
        const int room = swr_get_out_samples(swr, frames);
        if (room < 0)
            return false;
        const std::size_t old = to.size();
        const auto channels = std::size_t(out.nb_channels);
        to.resize(old + std::size_t(room) * channels);
        auto* at = reinterpret_cast<std::uint8_t*>(to.data() + old);
        const int made =
            swr_convert(swr, &at, room, const_cast<const std::uint8_t**>(planes), frames);
        to.resize(old + std::size_t(std::max(made, 0)) * channels);
        return made >= 0;
    }
};

// Many files say how many channels but not which: take the usual ones for that many.
static void knownLayout(const AVChannelLayout& from, AVChannelLayout* to) {
    if (from.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(to, from.nb_channels);
    else
        av_channel_layout_copy(to, &from);
}

FrameResampler::FrameResampler() : d(std::make_unique<State>()) {}

FrameResampler::~FrameResampler() = default;

void FrameResampler::setOutput(const AVChannelLayout& layout, int rate) {
    d = std::make_unique<State>();
    knownLayout(layout, &d->out);
    d->outRate = rate;
}

bool FrameResampler::setUp(const AVChannelLayout& layout, int sampleFormat, int rate) {
    reset();
    AVChannelLayout in{};
    knownLayout(layout, &in);
    const bool made = in.nb_channels > 0 && rate > 0 &&
                      swr_alloc_set_opts2(&d->swr, &d->out, AV_SAMPLE_FMT_S16, d->outRate, &in,
                                          AVSampleFormat(sampleFormat), rate, 0, nullptr) >= 0 &&
                      swr_init(d->swr) >= 0;
    if (!made) {
        av_channel_layout_uninit(&in);
        reset();
        return false;
    }
    d->in = in;
    d->inFormat = sampleFormat;
    d->inRate = rate;
    return true;
}

int decodedRate(const AVCodecContext* codec, const AVFrame* frame) {
    switch (codec->codec_id) {
    case AV_CODEC_ID_MP1:
    case AV_CODEC_ID_MP2:
    case AV_CODEC_ID_MP3:
    case AV_CODEC_ID_MP3ADU:
        // These decoders give the first frame after a change of rate the old rate: they set
        // the new one only after making the frame.
        return codec->sample_rate > 0 ? codec->sample_rate : frame->sample_rate;
    default:
        return frame->sample_rate;
    }
}

bool FrameResampler::convert(const AVFrame* frame, int rate, std::vector<std::int16_t>& out) {
    AVChannelLayout in{};
    knownLayout(frame->ch_layout, &in);
    const bool same = d->swr && frame->format == d->inFormat && rate == d->inRate &&
                      av_channel_layout_compare(&in, &d->in) == 0;
    av_channel_layout_uninit(&in);
    if (!same) {
        // Resampling holds back a few samples, which belong before this frame's.
        flush(out);
        if (!setUp(frame->ch_layout, frame->format, rate))
            return false;
    }
    return d->run(frame->extended_data, frame->nb_samples, out);
}

void FrameResampler::flush(std::vector<std::int16_t>& out) {
    if (d->swr)
        d->run(nullptr, 0, out);
}

void FrameResampler::reset() {
    swr_free(&d->swr);
    av_channel_layout_uninit(&d->in);
    d->inFormat = -1;
    d->inRate = 0;
}

} // namespace media
