#include "avi_device.h"

#include "avi_errors.h"
#include "avi_header.h"
#include "errors.h"
#include "media_file.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/time.h>
}

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

namespace media {
namespace {

constexpr int kOpenMs = 5000;           // ms libavformat may take to make out the streams
constexpr int kReadMs = 2000;           // ms one read or seek may take
constexpr std::int64_t kLeadMs = 300;   // ms of picture demuxed ahead of the sound read
constexpr std::int64_t kSlackMs = 1500; // ms a stream may lag the others in the file
constexpr std::int64_t kTailMs = 1000;  // ms of silence allowed past the last packet
constexpr std::int64_t kProbeBytes = 5 << 20;
constexpr double kMaxLengthMs = 1e11; // ms; a header may claim any length
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::min();

std::int64_t toMs(std::int64_t ts, AVRational base) {
    return av_rescale_q(ts, base, {1, 1000});
}

// Where a movie whose data reaches `data` ends (frames): a whole file's streams may trail the
// last packet by `tail` of silence up to the length the headers count; data past it plays on.
std::int64_t movieEnd(std::int64_t stated, std::int64_t data, std::int64_t tail) {
    return data + tail >= stated ? std::max(stated, data) : data;
}

} // namespace

AviDevice::AviDevice(VideoSink* sink) : sink_(sink) {}

AviDevice::~AviDevice() {
    scan_.stop();
    if (attached_)
        sink_->detach();
    video_.reset(); // joins the decode thread
    audio_.reset();
    avformat_close_input(&demuxer_);
}

int AviDevice::interrupted(void* device) {
    return av_gettime_relative() > static_cast<AviDevice*>(device)->deadline_.load() ? 1 : 0;
}

void AviDevice::armDeadline(int ms) {
    deadline_ = av_gettime_relative() + std::int64_t(ms) * 1000;
}

int AviDevice::open(const std::string& path) {
    scan_.stop();
    std::int64_t bytes = 0;
    if (int error = checkMediaFile(path, bytes))
        return error;
    AviHeader header;
    if (int error = readAviHeader(path, &header))
        return error;
    if (int error = openDemuxer(path))
        return error;
    videoStream_ = av_find_best_stream(demuxer_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    audioStream_ = av_find_best_stream(demuxer_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (videoStream_ < 0 && audioStream_ < 0)
        return AviNoStreams;
    if (int error = videoStream_ >= 0 ? openVideo(videoStream_, header) : NoError)
        return error;
    if (int error = audioStream_ >= 0 ? openAudio(audioStream_) : NoError)
        return error;
    if (int error = measureLength(header))
        return error;
    cutShort_ = header.cutShort;
    const bool exact = header.indexed && stated_ > 0;
    length_.reset(stated_, 0, exact);
    if (!exact)
        scanLength(path, header.cutShort);
    for (unsigned i = 0; i < demuxer_->nb_streams; ++i)
        if (int(i) != videoStream_ && int(i) != audioStream_)
            demuxer_->streams[i]->discard = AVDISCARD_ALL;
    seek(0);
    if (video_) {
        video_->setClock(clock_, format_.sampleRate);
        video_->start();
        sink_->attach(this, std::filesystem::path(path).filename().string(), width_, height_);
        attached_ = true;
    }
    return NoError;
}

int AviDevice::openDemuxer(const std::string& path) {
    demuxer_ = avformat_alloc_context();
    if (!demuxer_)
        return AviUnreadable;
    // Whatever the file claims, libavformat reads a bounded amount for a bounded time.
    demuxer_->interrupt_callback = {&AviDevice::interrupted, this};
    demuxer_->probesize = kProbeBytes;
    demuxer_->max_analyze_duration = 5 * std::int64_t(AV_TIME_BASE);
    armDeadline(kOpenMs);
    if (avformat_open_input(&demuxer_, path.c_str(), av_find_input_format("avi"), nullptr) < 0)
        return AviUnreadable; // frees and clears demuxer_
    std::vector<AVDictionary*> options(demuxer_->nb_streams, nullptr);
    for (AVDictionary*& o : options)
        av_dict_set_int(&o, "max_pixels", kMaxFramePixels, 0);
    const int found = avformat_find_stream_info(demuxer_, options.data());
    for (AVDictionary*& o : options)
        av_dict_free(&o);
    return found < 0 ? int(AviUnreadable) : int(NoError);
}

int AviDevice::openVideo(int stream, const AviHeader& header) {
    const AVStream* st = demuxer_->streams[stream];
    const AVCodecParameters* par = st->codecpar;
    width_ = par->width > 0 ? par->width : header.width;
    height_ = par->height > 0 ? par->height : header.height;
    if (!aviFrameSizeFits(width_, height_))
        return AviBadFrameSize;
    if (!avcodec_find_decoder(par->codec_id))
        return NoDecoder;
    if (!sink_)
        return NoError;
    video_ = std::make_unique<AviVideoDecoder>();
    return video_->open(par, st->time_base.num, st->time_base.den, width_, height_);
}

int AviDevice::openAudio(int stream) {
    audio_ = std::make_unique<AviAudio>();
    return audio_->open(demuxer_->streams[stream]);
}

// The longer stream's length: libavformat's where it knows it, else the stream header's.
int AviDevice::measureLength(const AviHeader& header) {
    format_ = audio_ ? audio_->format() : AudioFormat{kSilentRate, 1};
    const AVRational frame{1, format_.sampleRate};
    const auto up = AVRounding(AV_ROUND_UP);
    // A length guessed from the bit rate is worse than the one the header states.
    const bool guessed = demuxer_->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE;
    const auto maxFrames = std::int64_t(std::ceil(kMaxLengthMs * format_.sampleRate / 1000));
    std::int64_t frames = 0;
    for (int index : {videoStream_, audioStream_}) {
        if (index < 0)
            continue;
        const AVStream* st = demuxer_->streams[index];
        const double claimed = index == videoStream_ ? header.videoMs : header.audioMs;
        const std::int64_t start =
            std::max<std::int64_t>(st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time, 0);
        const std::int64_t end =
            st->duration > 0 && !guessed
                ? av_rescale_q_rnd(av_sat_add64(start, st->duration), st->time_base, frame, up)
                : std::int64_t(
                      std::ceil(std::min(claimed, kMaxLengthMs) * format_.sampleRate / 1000));
        // libavformat's length is bounded as the header's is; past int64 it gives INT64_MIN.
        frames = std::max(frames, end == INT64_MIN ? maxFrames : std::min(end, maxFrames));
    }
    // Counts of 0, as a capture that never finished leaves them: the packets tell the length.
    stated_ = std::max<std::int64_t>(frames, 0);
    return NoError;
}

// Off the owner's thread, the end of the packets of the streams played: the length, where no
// index vouches for the headers' counts.
void AviDevice::scanLength(const std::string& path, bool cutShort) {
    std::vector<int> streams;
    for (int index : {videoStream_, audioStream_})
        if (index >= 0)
            streams.push_back(index);
    const std::int64_t stated = stated_;
    const std::int64_t tail = cutShort ? 0 : msToFrames(kTailMs, format_.sampleRate);
    scan_.start(path, "avi", streams, format_.sampleRate, [this, stated, tail](std::int64_t data) {
        length_.measured(movieEnd(stated, data, tail));
    });
}

void AviDevice::seek(std::int64_t frame) {
    readFrame_ = std::max<std::int64_t>(frame, 0);
    demuxEnded_ = false;
    demuxedMs_ = kNever;
    videoMs_ = kNever;
    // Seek by the picture's own time stamps, rounded down, so as to land at or before the point.
    const int stream = videoStream_ >= 0 ? videoStream_ : audioStream_;
    const AVRational base = demuxer_->streams[stream]->time_base;
    const std::int64_t ts =
        av_rescale_rnd(readFrame_, base.den, std::int64_t(format_.sampleRate) * base.num,
                       AVRounding(AV_ROUND_DOWN));
    armDeadline(kReadMs);
    // Without an index to seek by, read again from the start; what comes before is dropped.
    if (avformat_seek_file(demuxer_, stream, kNever, ts, ts, 0) < 0) {
        armDeadline(kReadMs);
        avformat_seek_file(demuxer_, -1, kNever, 0, 0, 0);
    }
    if (audio_)
        audio_->reset(readFrame_);
    if (video_)
        video_->flush(framesToMs(readFrame_, format_.sampleRate));
}

bool AviDevice::filled(std::int64_t endFrame) const {
    if (demuxEnded_)
        return true;
    const std::int64_t endMs = framesToMs(endFrame, format_.sampleRate);
    // A stream that has nothing this far past the point needed has a gap or has ended.
    const bool beyond = demuxedMs_ != kNever && demuxedMs_ > endMs + kSlackMs;
    const bool sound = audio_ ? audio_->endFrame() >= endFrame : demuxedMs_ >= endMs;
    const bool picture = !video_ || (videoMs_ != kNever && videoMs_ >= endMs + kLeadMs);
    return beyond || (sound && picture);
}

void AviDevice::route(AVPacket* packet) {
    const AVStream* st = demuxer_->streams[packet->stream_index];
    const std::int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (ts != AV_NOPTS_VALUE) {
        const std::int64_t end = ts + std::max<std::int64_t>(packet->duration, 0);
        demuxedMs_ = std::max(demuxedMs_, toMs(end, st->time_base));
    }
    if (packet->stream_index == audioStream_) {
        audio_->decode(packet);
        audio_->dropBefore(readFrame_);
    } else if (packet->stream_index == videoStream_) {
        if (ts != AV_NOPTS_VALUE)
            videoMs_ = std::max(videoMs_, toMs(ts, st->time_base));
        if (video_)
            video_->pushPacket(packet);
    }
}

void AviDevice::endOfMedium() {
    demuxEnded_ = true;
    if (audio_)
        audio_->decode(nullptr);
    if (video_)
        video_->endOfStream();
}

int AviDevice::demuxUntil(std::int64_t endFrame) {
    AVPacket* packet = av_packet_alloc();
    int error = NoError;
    while (!filled(endFrame)) {
        armDeadline(kReadMs);
        const int got = av_read_frame(demuxer_, packet);
        if (got == AVERROR_EXIT || got == AVERROR(EIO) || got == AVERROR(ENOMEM)) {
            error = ReadFailed;
            break;
        }
        if (got < 0) { // the end, or data past which nothing can be read: play what there was
            endOfMedium();
            break;
        }
        route(packet);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return error;
}

int AviDevice::read(std::int16_t* out, int frames) {
    if (frames <= 0)
        return 0;
    if (int error = demuxUntil(readFrame_ + frames))
        return -error;
    int n = frames;
    if (demuxEnded_) {
        n = int(std::clamp<std::int64_t>(dataEnd() - readFrame_, 0, frames));
        if (n == 0)
            return 0;
    }
    if (audio_)
        audio_->take(out, n, readFrame_);
    else
        std::fill_n(out, std::size_t(n) * format_.channels, std::int16_t(0));
    readFrame_ += n;
    length_.reached(readFrame_);
    return n;
}

// After the last packet: the end of the data, which is now the length, above or below what the
// headers count. Only a whole file has a stream trail by a little silence.
std::int64_t AviDevice::dataEnd() {
    const std::int64_t tail = cutShort_ ? 0 : msToFrames(kTailMs, format_.sampleRate);
    const std::int64_t sound = audio_ ? audio_->endFrame() : 0;
    const std::int64_t packets =
        demuxedMs_ == kNever ? 0 : msToFrames(demuxedMs_, format_.sampleRate);
    const std::int64_t end =
        std::max(readFrame_, movieEnd(stated_, std::max(sound, packets), tail));
    length_.ended(end);
    return end;
}

void AviDevice::transition(Transition what, std::int64_t frame) {
    if (!attached_)
        return;
    switch (what) {
    case Transition::Play:
        sink_->started();
        break;
    case Transition::Pause:
    case Transition::Stop:
        sink_->halted();
        break;
    case Transition::Seek:
        // The producer is parked and seeks later: what is queued from before is stale now.
        video_->flush(framesToMs(frame, format_.sampleRate));
        sink_->seeked();
        break;
    case Transition::Close:
        sink_->detach();
        detachSink();
        break;
    }
}

void AviDevice::attachClock(const Clock* clock) {
    clock_ = clock;
    if (video_)
        video_->setClock(clock, format_.sampleRate);
}

std::shared_ptr<const VideoFrame> AviDevice::takeDueFrame() {
    if (!video_ || !clock_)
        return nullptr;
    return video_->takeDue(framesToMs(clock_->playedFrames(), format_.sampleRate));
}

std::int64_t AviDevice::msUntilNextFrame() {
    if (!video_ || !clock_)
        return -1;
    return video_->msUntilNext(framesToMs(clock_->playedFrames(), format_.sampleRate));
}

void AviDevice::detachSink() {
    sink_ = nullptr;
    attached_ = false;
    if (video_)
        video_->stop();
}

} // namespace media
