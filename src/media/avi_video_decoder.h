#pragma once

#include "device.h"
#include "frame_pool.h"
#include "video_sink.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

struct AVCodecContext;
struct AVCodecParameters;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace media {

// Decodes a movie's picture packets on a thread of its own and scales each frame to the
// natural size in 32-bit RGB, into a small bounded queue of frames the GUI takes when due.
// Frame buffers are reused; pictures of 720 lines or more decode on FFmpeg's frame threads.
//
// Threads: open(), start(), stop() and the destructor on the owner's thread; pushPacket(),
// endOfStream() and flush() on the producer thread; takeDue() on the GUI (owner's) thread.
class AviVideoDecoder {
public:
    AviVideoDecoder() = default;
    ~AviVideoDecoder(); // stops and joins the thread, then frees the decoder
    AviVideoDecoder(const AviVideoDecoder&) = delete;
    AviVideoDecoder& operator=(const AviVideoDecoder&) = delete;

    // Opens a decoder for the stream, whose time stamps count units of num / den seconds, to
    // scale its frames to `width` x `height` pixels.
    // Returns 0 or NoDecoder.
    int open(const AVCodecParameters* codec, int timeBaseNum, int timeBaseDen, int width,
             int height);
    void start();
    // Owner's thread, any time: the play clock at `rate` frames per second, by which frames the
    // next one has overtaken are dropped before they are scaled.
    void setClock(const Clock* clock, int rate);
    void stop(); // after it, packets are dropped and no frame is decoded

    // Producer thread. Takes over `packet`'s data (the packet is left blank).
    void pushPacket(AVPacket* packet);
    // Producer thread. No packet follows until the next flush(): drain the decoder.
    void endOfStream();
    // Producer thread, after a seek to `ms`: forgets every packet and frame queued; of the
    // frames decoded before `ms`, only the last is kept (the one due at `ms`).
    void flush(std::int64_t ms);

    // GUI thread. The latest queued frame due at `nowMs` (ms), removing it and every frame
    // before it; nullptr when none is due.
    std::shared_ptr<const VideoFrame> takeDue(std::int64_t nowMs);
    // GUI thread. ms from `nowMs` until the first queued frame is due (0: due now), or -1 when
    // none is queued.
    std::int64_t msUntilNext(std::int64_t nowMs) const;

    // Any thread but the decode thread. Waits up to `timeoutMs` (ms) until the decode thread has
    // nothing left to do until packets come or frames are taken; returns whether it got there.
    bool waitSettled(int timeoutMs) const;

private:
    enum class Waiting { No, ForPackets, ForRoom };

    struct Item {
        AVPacket* packet = nullptr; // nullptr: end of stream
        std::uint64_t generation = 0;
    };

    void run();
    bool nextItem(Item* item);
    void decode(const Item& item);
    bool overtaken(const AVFrame* frame);
    std::shared_ptr<VideoFrame> scale(const AVFrame* frame);
    void publish(std::shared_ptr<VideoFrame> frame, std::uint64_t generation);
    void clearPackets();
    bool settled() const; // under mutex_

    AVCodecContext* codec_ = nullptr; // decode thread only, once started
    struct ScalerSource {
        int width = 0;  // pixels
        int height = 0; // pixels
        int format = -1;
        bool fullRange = false;
        bool operator==(const ScalerSource&) const = default;
    };
    SwsContext* scaler_ = nullptr;    // decode thread only
    ScalerSource scaled_;             // what scaler_ is set up for
    std::unique_ptr<FramePool> pool_; // decode thread only, once started
    int timeBaseNum_ = 1;
    int timeBaseDen_ = 1;
    int width_ = 0;  // pixels
    int height_ = 0; // pixels
    std::int64_t lastMs_ = 0;
    std::atomic<const Clock*> clock_{nullptr};
    std::atomic<int> clockRate_{0}; // Hz
    std::size_t queueLength_ = 2;   // frames decoded ahead at the most

    mutable std::mutex mutex_;
    std::condition_variable wake_;         // packets came, frames were taken, flush or stop
    mutable std::condition_variable idle_; // the decode thread waits
    std::deque<Item> packets_;
    std::size_t packetBytes_ = 0;
    bool skipToKey_ = false; // packets were dropped over the cap: wait for a key frame
    std::deque<std::shared_ptr<const VideoFrame>> frames_;
    std::uint64_t generation_ = 0; // bumped by flush()
    std::int64_t prerollMs_ = 0;   // frames before this collapse into one
    bool stopped_ = false;
    Waiting waiting_ = Waiting::No;
    std::thread thread_;
};

} // namespace media
