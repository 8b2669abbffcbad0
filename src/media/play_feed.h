#pragma once

#include "audio_output.h"
#include "device.h"
#include "sample_ring.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace media {

// The real-time half of the transport: a producer thread that reads the device ahead into a
// lock-free ring, and render(), which copies from the ring and counts the frames that reached
// the output. Silence on an underrun is not counted.
//
// Threads: members are called on the owner's thread, except render() (the output's thread) and
// playedFrames() (any). park() stops the producer touching the device and the ring; seekTo()
// and beginPlay() need the producer parked and the output paused. The device, the notices and
// the clock must outlive the feed; destroying the feed joins the producer.
class PlayFeed : public AudioSource {
public:
    // Called on the producer thread, never from render().
    struct Notices {
        std::function<void(int count)> status; // `count` more update intervals were played
        std::function<void()> end;             // all the producer could read reached the output
    };

    // `played` is the play clock (frames at the output) the feed advances. Starts the producer.
    PlayFeed(Device& device, std::atomic<std::int64_t>& played, Notices notices);
    ~PlayFeed() override;

    void park(); // returns once the producer has stopped
    void unpark();

    // Parked and paused: empties the ring; the device is read, and the clock runs, from `frame`.
    void seekTo(std::int64_t frame);
    // Parked and paused: a new play, with its own count of update intervals and its own end.
    void beginPlay();
    // Played time between status notices, ms; 0 turns them off. Any time.
    void setUpdateInterval(int ms);

    // After the end notice: the error the device reported (0 when the medium simply ended).
    int readError() const;

    void render(std::int16_t* out, int frames) noexcept override;
    void awaitProducer(int frames) override;

private:
    enum class Command { Run, Park, Quit };

    void produce();
    void fill();
    void finish(int error);
    void postNotices();
    void countStatus(std::int64_t frames) noexcept;

    Device& device_;
    std::atomic<std::int64_t>& played_; // frames
    const Notices notices_;
    const int channels_;
    const int rate_;
    const std::int64_t length_; // frames
    SampleRing ring_;
    std::vector<std::int16_t> staging_;

    // Producer control, under mutex_.
    std::mutex mutex_;
    std::condition_variable wake_;     // the producer waits here
    std::condition_variable progress_; // park() and awaitProducer() wait here
    std::atomic<Command> command_{Command::Run};
    bool parked_ = false;
    bool kick_ = false;
    bool seekPending_ = false;
    std::int64_t seekFrame_ = 0;
    std::uint64_t handledRenders_ = 0;

    // Producer thread only.
    std::int64_t readFrame_ = 0;

    // From the producer to render() and the owner.
    std::atomic<bool> ended_{false};
    std::atomic<int> error_{0};

    // From render() to the producer.
    std::atomic<int> statusDue_{0};
    std::atomic<bool> endDue_{false};
    std::atomic<std::uint64_t> renders_{0};
    std::atomic<int> intervalMs_{0};

    // render() only (reset by the owner while the output is paused).
    std::int64_t sincePlay_ = 0; // frames
    std::int64_t statusesSent_ = 0;
    bool endNoticed_ = false;

    std::thread producer_;
};

} // namespace media
