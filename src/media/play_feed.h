#pragma once

#include "audio_output.h"
#include "device.h"
#include "heard_clock.h"
#include "sample_ring.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace media {

// The real-time half of the transport: a producer thread that reads the device ahead into a
// lock-free ring, and render(), which copies from the ring and counts the frames that reached
// the output. Silence on an underrun is not counted.
//
// The owner never waits for the device. It states what it wants in one command word (where to
// read from, or quit) and returns; the producer carries it out as soon as the device call under
// way returns, and drops what that call read for a place no longer wanted. The producer sleeps
// on one wake-up word, bumped by the owner after each command and by render() when the ring
// runs low or notices fall due: a paused output costs no wake-ups.
//
// Threads: members are called on the owner's thread, except render() (the output's thread) and
// playedFrames() (any). seekTo() and beginPlay() need the output paused.
//
// Ownership: the feed owns the device. The handle's release stops the producer and frees both;
// a producer still in a device call is left to free them itself once the call returns, and
// never calls a notice after the release. The notices must outlive the handle.
class PlayFeed : public AudioSource {
public:
    // A device call that has not returned after this long is taken for a device that no
    // longer answers.
    static constexpr int kStuckMs = 10000;

    // Called on the producer thread, or on the owner's in postNotices(); never from render().
    struct Notices {
        std::function<void(int count)> status; // `count` more update intervals were played
        // All the producer could read reached the output; `error` is the one the device
        // reported, 0 when the medium simply ended.
        std::function<void(int error)> end;
    };

    struct Release {
        void operator()(PlayFeed* feed) const { feed->release(); }
    };
    using Handle = std::unique_ptr<PlayFeed, Release>;

    // A feed for the opened `device`, its producer not yet started.
    static Handle make(std::unique_ptr<Device> device, Notices notices);
    void start(); // once, after the device has been given the clock
    // Stops the producer for good, waiting briefly; false when it is still in a device call.
    bool stop();

    Device& device() const;
    // Frames heard by now (HeardClock); lives as long as the device.
    const Clock& clock() const;
    // Owner's thread, while no reader of clock() runs: the output the clock hears through.
    void hearThrough(const AudioOutput* output);
    std::int64_t playedFrames() const; // frames; any thread

    std::int64_t lengthFrames() const; // frames: the device's, as it knows it by now

    // Output paused: the ring is emptied at once; the device is read, and the clock runs, from
    // `frame` (0 <= frame <= lengthFrames()).
    void seekTo(std::int64_t frame);
    // Output paused: a new play, with its own count of update intervals and its own end.
    void beginPlay();
    // Played time between status notices, ms; 0 turns them off. Any time.
    void setUpdateInterval(int ms);
    void setStuckLimit(int ms); // kStuckMs unless tests shorten it

    // The error the device reported since the last seek (0: none).
    int readError() const;
    // The device call under way has lasted the stuck limit; `call` is set to tell it apart
    // from the next one.
    bool stuck(std::uint64_t& call) const;
    // Whether the producer has a device call under way or a command still to carry out.
    bool busy() const;
    // Posts now the notices that renders made due, as the producer does when it is free.
    void postNotices();

    int render(std::int16_t* out, int frames) noexcept override;
    // Waits until `frames` frames are ready, the medium has ended or the device call under way
    // is stuck; posts the notices due.
    void awaitProducer(int frames) override;

private:
    using SteadyClock = std::chrono::steady_clock;

    // What the owner wants of the producer, under mutex_.
    struct Command {
        std::uint64_t seek = 0; // changes with every seekTo()
        std::int64_t frame = 0; // where that seek reads from
        bool quit = false;
    };

    PlayFeed(std::unique_ptr<Device> device, Notices notices);
    ~PlayFeed() override;
    void release();
    bool stopLocked(std::unique_lock<std::mutex>& lock);

    void run();
    bool step(std::unique_lock<std::mutex>& lock);
    template <typename Call> int inDevice(std::unique_lock<std::mutex>& lock, Call call);
    void store(int got);
    void beginPlayLocked();
    void postNoticesLocked();
    bool countStatus(std::int64_t frames) noexcept; // true when a notice fell due
    void wakeProducer() noexcept;
    bool stuckLocked() const;

    // Declared before the device, so that they outlive the threads the device reads them from.
    std::atomic<std::int64_t> played_{0}; // frames at the output
    HeardClock heard_{played_};
    std::unique_ptr<Device> device_;
    const Notices notices_;
    const int channels_;
    const int rate_;
    const std::size_t lowWater_; // samples: below this render() wakes the producer
    SampleRing ring_;
    std::vector<std::int16_t> staging_;

    // Producer control.
    mutable std::mutex mutex_;
    std::condition_variable progress_; // awaitProducer() and release() wait here
    Command command_;
    std::atomic<std::uint32_t> wake_{0}; // the one word the idle producer sleeps on
    bool exited_ = false;
    bool orphaned_ = false;         // released while in a device call: the producer frees the feed
    std::uint64_t done_ = 0;        // the last seek the producer carried out
    bool inCall_ = false;           // a device call is under way
    std::uint64_t call_ = 0;        // counts device calls
    SteadyClock::time_point since_; // when the call under way began
    SteadyClock::duration stuckAfter_ = std::chrono::milliseconds(kStuckMs);

    // From the producer to render() and the owner, for the current seek.
    std::atomic<bool> ended_{false};
    std::atomic<int> error_{0};

    // From render() to whoever posts notices.
    std::atomic<int> statusDue_{0};
    std::atomic<bool> endDue_{false};
    std::atomic<int> intervalMs_{0};

    // render() only (reset by the owner while the output is paused).
    std::int64_t sincePlay_ = 0; // frames
    std::int64_t statusesSent_ = 0;
    bool endNoticed_ = false;

    std::thread producer_;
};

} // namespace media
