#include "avi_video_decoder.h"

#include "avi_errors.h"
#include "errors.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/cpu.h>
#include <libswscale/swscale.h>
}

#include <algorithm>

namespace media {
namespace {

constexpr std::size_t kMaxFrames = 4;              // decoded frames waiting to be shown
constexpr std::size_t kMaxFrameBytes = 64u << 20;  // ... unless they are large: at least 2
constexpr std::size_t kMaxPacketBytes = 64u << 20; // demuxed picture waiting to be decoded
constexpr int kThreadedLines = 720; // pictures this tall decode on FFmpeg's frame threads
constexpr int kMaxThreads = 4;      // ... on at most this many, fewer with fewer cores

AVPixelFormat plainFormat(AVPixelFormat format) {
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
        return AV_PIX_FMT_YUV411P;
    default:
        return format;
    }
}

} // namespace

AviVideoDecoder::~AviVideoDecoder() {
    stop();
    clearPackets();
    sws_freeContext(scaler_);
    avcodec_free_context(&codec_);
}

int AviVideoDecoder::open(const AVCodecParameters* par, int timeBaseNum, int timeBaseDen, int width,
                          int height) {
    const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
    if (!decoder)
        return NoDecoder;
    codec_ = avcodec_alloc_context3(decoder);
    if (!codec_ || avcodec_parameters_to_context(codec_, par) < 0)
        return NoDecoder;
    // A frame header may claim any size; refuse to allocate beyond the cap.
    codec_->max_pixels = kMaxFramePixels;
    // A small picture decodes in time on the device's own thread, where FFmpeg's frame threads
    // would only add frames of delay; a large one needs more than one core.
    codec_->thread_count = 1;
    if (height >= kThreadedLines) {
        codec_->thread_type = FF_THREAD_FRAME;
        codec_->thread_count = std::clamp(av_cpu_count(), 1, kMaxThreads);
    }
    if (avcodec_open2(codec_, decoder, nullptr) < 0)
        return NoDecoder;
    timeBaseNum_ = timeBaseNum;
    timeBaseDen_ = timeBaseDen;
    width_ = width;
    height_ = height;
    const std::size_t frameBytes = std::size_t(width) * height * 4;
    queueLength_ = std::clamp<std::size_t>(kMaxFrameBytes / frameBytes, 2, kMaxFrames);
    // The queue, the frame on show and the one being scaled.
    pool_ = std::make_unique<FramePool>(width, height, queueLength_ + 2);
    return NoError;
}

void AviVideoDecoder::start() {
    thread_ = std::thread(&AviVideoDecoder::run, this);
}

void AviVideoDecoder::setClock(const Clock* clock, int rate) {
    clockRate_ = rate;
    clock_ = clock;
}

void AviVideoDecoder::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void AviVideoDecoder::pushPacket(AVPacket* packet) {
    const bool key = packet->flags & AV_PKT_FLAG_KEY;
    std::lock_guard lock(mutex_);
    if (stopped_)
        return;
    // A picture far behind its time: drop until a key frame rather than grow without bound.
    if (packetBytes_ + std::size_t(packet->size) > kMaxPacketBytes)
        skipToKey_ = true;
    else if (key)
        skipToKey_ = false;
    if (skipToKey_)
        return;
    AVPacket* mine = av_packet_alloc();
    av_packet_move_ref(mine, packet);
    packetBytes_ += std::size_t(mine->size);
    packets_.push_back({mine, generation_});
    wake_.notify_all();
}

void AviVideoDecoder::endOfStream() {
    std::lock_guard lock(mutex_);
    packets_.push_back({nullptr, generation_});
    wake_.notify_all();
}

void AviVideoDecoder::flush(std::int64_t ms) {
    std::lock_guard lock(mutex_);
    clearPackets();
    frames_.clear();
    skipToKey_ = false;
    ++generation_;
    prerollMs_ = ms;
    wake_.notify_all();
}

std::shared_ptr<const VideoFrame> AviVideoDecoder::takeDue(std::int64_t nowMs) {
    std::shared_ptr<const VideoFrame> due;
    {
        std::lock_guard lock(mutex_);
        while (!frames_.empty() && frames_.front()->ms <= nowMs) {
            due = std::move(frames_.front());
            frames_.pop_front();
        }
    }
    if (due)
        wake_.notify_all();
    return due;
}

std::int64_t AviVideoDecoder::msUntilNext(std::int64_t nowMs) const {
    std::lock_guard lock(mutex_);
    return frames_.empty() ? -1 : std::max<std::int64_t>(frames_.front()->ms - nowMs, 0);
}

bool AviVideoDecoder::waitSettled(int timeoutMs) const {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return settled(); });
}

bool AviVideoDecoder::settled() const {
    switch (waiting_) {
    case Waiting::ForPackets:
        return packets_.empty();
    case Waiting::ForRoom:
        return frames_.size() >= queueLength_;
    case Waiting::No:
        break;
    }
    return stopped_;
}

void AviVideoDecoder::clearPackets() {
    for (Item& item : packets_)
        av_packet_free(&item.packet);
    packets_.clear();
    packetBytes_ = 0;
}

bool AviVideoDecoder::nextItem(Item* item) {
    std::unique_lock lock(mutex_);
    waiting_ = Waiting::ForPackets;
    idle_.notify_all();
    wake_.wait(lock, [this] { return stopped_ || !packets_.empty(); });
    waiting_ = Waiting::No;
    if (stopped_)
        return false;
    *item = packets_.front();
    packets_.pop_front();
    if (item->packet)
        packetBytes_ -= std::size_t(item->packet->size);
    return true;
}

void AviVideoDecoder::run() {
    std::uint64_t decoding = 0;
    Item item;
    while (nextItem(&item)) {
        // A new generation starts after a seek, or after the decoder was drained at the end.
        if (item.generation != decoding) {
            avcodec_flush_buffers(codec_);
            decoding = item.generation;
        }
        decode(item);
        av_packet_free(&item.packet);
    }
}

void AviVideoDecoder::decode(const Item& item) {
    // Corrupt packets are skipped: the picture carries on from the next one that decodes.
    if (avcodec_send_packet(codec_, item.packet) < 0)
        return;
    AVFrame* frame = av_frame_alloc();
    while (avcodec_receive_frame(codec_, frame) == 0) {
        // Late frames are skipped unscaled: the picture catches up rather than drift.
        if (!overtaken(frame))
            if (auto scaled = scale(frame))
                publish(std::move(scaled), item.generation);
        av_frame_unref(frame);
    }
    av_frame_free(&frame);
}

// The frame after this one is due already (and this is not the one to show at a seek point).
bool AviVideoDecoder::overtaken(const AVFrame* frame) {
    const Clock* clock = clock_;
    const std::int64_t pts = frame->best_effort_timestamp;
    if (!clock || pts == AV_NOPTS_VALUE)
        return false;
    const std::int64_t next = pts + std::max<std::int64_t>(frame->pkt_duration, 1);
    const std::int64_t nextMs = av_rescale(next, std::int64_t(timeBaseNum_) * 1000, timeBaseDen_);
    const std::int64_t nowMs = framesToMs(clock->playedFrames(), clockRate_);
    std::lock_guard lock(mutex_);
    return nextMs < nowMs && nextMs > prerollMs_;
}

std::shared_ptr<VideoFrame> AviVideoDecoder::scale(const AVFrame* frame) {
    // The full-range (JPEG) formats are their plain twins with the range set apart.
    const AVPixelFormat format = plainFormat(AVPixelFormat(frame->format));
    const bool fullRange = format != frame->format || frame->color_range == AVCOL_RANGE_JPEG;
    // Setting the range rebuilds the conversion tables: only when the source changes.
    const ScalerSource source{frame->width, frame->height, format, fullRange};
    if (!scaler_ || source != scaled_) {
        scaler_ =
            sws_getCachedContext(scaler_, source.width, source.height, format, width_, height_,
                                 AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler_)
            return nullptr;
        const int* yuv = sws_getCoefficients(SWS_CS_DEFAULT);
        sws_setColorspaceDetails(scaler_, yuv, fullRange ? 1 : 0, yuv, 1, 0, 1 << 16, 1 << 16);
        scaled_ = source;
    }
    auto out = pool_->take();
    const std::int64_t pts = frame->best_effort_timestamp;
    if (pts != AV_NOPTS_VALUE)
        lastMs_ = av_rescale(pts, std::int64_t(timeBaseNum_) * 1000, timeBaseDen_);
    out->ms = lastMs_;
    std::uint8_t* planes[4] = {out->pixels.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {out->stride, 0, 0, 0};
    sws_scale(scaler_, frame->data, frame->linesize, 0, frame->height, planes, strides);
    return out;
}

void AviVideoDecoder::publish(std::shared_ptr<VideoFrame> frame, std::uint64_t generation) {
    std::unique_lock lock(mutex_);
    // Frames up to the seek point stand for one another: only the last of them is shown.
    auto supersedes = [&] {
        return !frames_.empty() && frames_.back()->ms <= prerollMs_ && frame->ms <= prerollMs_;
    };
    waiting_ = Waiting::ForRoom;
    idle_.notify_all();
    wake_.wait(lock, [&] {
        return stopped_ || generation != generation_ || frames_.size() < queueLength_ ||
               supersedes();
    });
    waiting_ = Waiting::No;
    if (stopped_ || generation != generation_)
        return;
    if (supersedes())
        frames_.back() = std::move(frame);
    else
        frames_.push_back(std::move(frame));
}

} // namespace media
