#pragma once

#include "audio_output.h"
#include "device.h"
#include "heard_clock.h"
#include "sample_ring.h"

#include <atomic>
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
// the output. Silence on an underrun is not counted. The producer sleeps until render() finds
// the ring below half full or has notices to post: a paused output costs no wake-ups.
//
// Threads: members are called on the owner's thread, except render() (the output's thread) and
// playedFrames() (any). park() stops the producer touching the device and the ring; seekTo()
// and beginPlay() need the producer parked and the output paused. No wait on the producer
// lasts much longer than kStuckMs: a producer caught that long in one device call is stuck,
// and releasing the feed right after a park found it so does not wait again.
//
// Ownership: the feed owns the device. The handle's release joins the producer and frees both;
// a producer stuck in the device is left to free them itself once the call returns, and never
// calls a notice after the release. The notices must outlive the handle.
class PlayFeed : public AudioSource {
public:
    static constexpr int kStuckMs = 100; // ms one device call may take before it counts as stuck

    // Called on the producer thread, never from render().
    struct Notices {
        std::function<void(int count)> status; // `count` more update intervals were played
        std::function<void()> end;             // all the producer could read reached the output
    };

    struct Release {
        void operator()(PlayFeed* feed) const { feed->release(); }
    };
    using Handle = std::unique_ptr<PlayFeed, Release>;

    // A feed for the opened `device`, its producer not yet started.
    static Handle make(std::unique_ptr<Device> device, Notices notices);
    void start(); // once, after the device has been given the clock

    Device& device() const;
    // Frames heard by now (HeardClock); lives as long as the device.
    const Clock& clock() const;
    // Owner's thread, while no reader of clock() runs: the output the clock hears through.
    void hearThrough(const AudioOutput* output);
    std::int64_t playedFrames() const; // frames; any thread

    // Returns true once the producer has stopped; false when it is stuck in the device.
    bool park();
    // park() in two halves, so that the owner can do other work while the producer stops;
    // the bound counts from the request.
    void requestPark();
    bool awaitPark();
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
    // Bounded like park(); at once while a call already found stuck goes on.
    void awaitProducer(int frames) override;

private:
    enum class Command { Run, Park, Quit };

    PlayFeed(std::unique_ptr<Device> device, Notices notices);
    ~PlayFeed() override;
    void release();

    void run();
    void produce(std::unique_lock<std::mutex>& lock);
    void fill();
    void finish(int error);
    void postNotices();
    bool countStatus(std::int64_t frames) noexcept; // true when a notice fell due
    template <typename Call> int inDevice(Call call);
    void wakeProducer() noexcept;
    template <typename Ready>
    bool settle(std::unique_lock<std::mutex>& lock, Ready ready, std::int64_t since = 0);
    bool stuckInSameCall() const; // the call a wait last gave up on goes on

    std::unique_ptr<Device> device_;
    std::atomic<std::int64_t> played_{0}; // frames at the output
    HeardClock heard_{played_};
    const Notices notices_;
    const int channels_;
    const int rate_;
    const std::int64_t length_;  // frames
    const std::size_t lowWater_; // samples: below this render() wakes the producer
    SampleRing ring_;
    std::vector<std::int16_t> staging_;

    // Producer control, under mutex_.
    std::mutex mutex_;
    std::condition_variable wake_;     // the parked producer waits here
    std::condition_variable progress_; // park(), awaitProducer() and release() wait here
    std::atomic<Command> command_{Command::Run};
    bool parked_ = false;
    bool exited_ = false;
    bool orphaned_ = false; // released while stuck: the producer frees the feed
    bool kick_ = false;
    bool seekPending_ = false;
    std::int64_t seekFrame_ = 0;
    std::uint64_t handledRenders_ = 0;
    std::int64_t stuckCall_ = 0; // callStarted_ of the call a wait last gave up on
    std::int64_t parkAsked_ = 0; // steady_clock ticks of the last requestPark()

    // Changes whenever the producer has something to do; the idle producer waits on it.
    std::atomic<std::uint32_t> need_{0};
    // steady_clock ticks when the producer's current device call began; 0 outside one.
    std::atomic<std::int64_t> callStarted_{0};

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
