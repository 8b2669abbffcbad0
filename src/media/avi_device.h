#pragma once

#include "avi_audio.h"
#include "avi_video_decoder.h"
#include "device.h"
#include "medium_length.h"
#include "packet_scan.h"
#include "video_sink.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

struct AVFormatContext;
struct AVPacket;

namespace media {

struct AviHeader;

// The "AVIVideo" device: AVI movies (RIFF AVI and OpenDML) with any codecs FFmpeg decodes.
// The sound goes to the transport as 16-bit samples at the stream's rate; a movie without
// sound yields silence at kSilentRate, so the output's clock still runs. The picture is decoded
// on a thread of the device's own and shown through the VideoSink, each frame when the play
// clock reaches it; late frames are dropped. Reading goes on to the end of the data whatever
// the header counts; a movie without an index has its packets scanned for its length.
//
// Threads: as Device; takeDueFrame() and detachSink() on the owner's (GUI) thread.
// Ownership: the sink is not owned; it must outlive the device or call detachSink() first.
class AviDevice : public Device, public VideoFeed {
public:
    static constexpr int kSilentRate = 44100; // Hz, for movies without sound

    explicit AviDevice(VideoSink* sink = nullptr); // nullptr: the picture is not decoded
    ~AviDevice() override;

    int open(const std::string& path) override;
    AudioFormat format() const override { return format_; }
    std::int64_t lengthFrames() const override { return length_.frames(); }
    bool lengthKnown() const override { return length_.settled(); }
    void seek(std::int64_t frame) override;
    int read(std::int16_t* out, int frames) override;
    void attachClock(const Clock* clock) override;
    void transition(Transition what, std::int64_t frame) override;

    std::shared_ptr<const VideoFrame> takeDueFrame() override;
    std::int64_t msUntilNextFrame() override;
    void detachSink() override;

    // Owner's thread. Waits up to `timeoutMs` (ms) until the decode thread has done all it can
    // for now: every packet read so far is decoded, or the frame queue is full. Tests wait for
    // it before asking for the frame due; returns false on time-out.
    bool waitPictureSettled(int timeoutMs) const {
        return !video_ || video_->waitSettled(timeoutMs);
    }

    // Valid after open: the picture's natural size in pixels (0 x 0 without a picture).
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int openDemuxer(const std::string& path);
    int openVideo(int stream, const AviHeader& header);
    int openAudio(int stream);
    int measureLength(const AviHeader& header);
    bool filled(std::int64_t endFrame) const;
    int demuxUntil(std::int64_t endFrame);
    std::int64_t dataEnd();
    void scanLength(const std::string& path, bool cutShort);
    void route(AVPacket* packet);
    void endOfMedium();
    void armDeadline(int ms);
    static int interrupted(void* device);

    VideoSink* sink_;
    bool attached_ = false; // the sink shows this movie: from open until Close or detachSink
    const Clock* clock_ = nullptr;
    AVFormatContext* demuxer_ = nullptr;
    std::unique_ptr<AviAudio> audio_;
    std::unique_ptr<AviVideoDecoder> video_;
    int audioStream_ = -1;
    int videoStream_ = -1;
    int width_ = 0;  // pixels
    int height_ = 0; // pixels
    AudioFormat format_;
    MediumLength length_;
    std::int64_t stated_ = 0;    // frames, as the headers count them; 0 when they do not
    std::int64_t readFrame_ = 0; // frames; producer thread
    std::int64_t demuxedMs_ = 0; // ms; end of the latest packet demuxed since the last seek
    std::int64_t videoMs_ = 0;   // ms; latest picture time stamp demuxed since then
    bool demuxEnded_ = false;
    bool cutShort_ = false;                 // the file holds less than its RIFF or movi list claims
    std::atomic<std::int64_t> deadline_{0}; // µs of av_gettime_relative()
    PacketScan scan_;                       // last, so that it stops before what it writes to goes
};

} // namespace media
