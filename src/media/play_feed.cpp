#include "play_feed.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace media {

namespace {
constexpr int kChunkFrames = 4096;         // frames per device read
constexpr std::size_t kRingFrames = 32768; // frames read ahead, ~0.7 s at 48 kHz
using SteadyClock = std::chrono::steady_clock;
} // namespace

PlayFeed::Handle PlayFeed::make(std::unique_ptr<Device> device, Notices notices) {
    return Handle(new PlayFeed(std::move(device), std::move(notices)));
}

PlayFeed::PlayFeed(std::unique_ptr<Device> device, Notices notices)
    : device_(std::move(device)), notices_(std::move(notices)),
      channels_(device_->format().channels), rate_(device_->format().sampleRate),
      length_(std::max<std::int64_t>(device_->lengthFrames(), 0)),
      lowWater_(kRingFrames / 2 * std::size_t(channels_)), ring_(kRingFrames * channels_),
      staging_(std::size_t(kChunkFrames) * channels_) {}

void PlayFeed::start() {
    producer_ = std::thread(&PlayFeed::run, this);
}

PlayFeed::~PlayFeed() = default;

void PlayFeed::release() {
    std::unique_lock lock(mutex_);
    command_ = Command::Quit;
    wake_.notify_all();
    wakeProducer();
    // Found stuck in this very call already: not waited for again.
    if (!producer_.joinable() || (!stuckInSameCall() && settle(lock, [this] { return exited_; }))) {
        lock.unlock();
        if (producer_.joinable())
            producer_.join();
        delete this;
        return;
    }
    // Stuck in the device: the producer frees the feed when the call returns. Detached under
    // the lock, so the producer cannot free the thread object before.
    producer_.detach();
    orphaned_ = true;
}

Device& PlayFeed::device() const {
    return *device_;
}

const Clock& PlayFeed::clock() const {
    return heard_;
}

void PlayFeed::hearThrough(const AudioOutput* output) {
    heard_.setOutput(output);
}

std::int64_t PlayFeed::playedFrames() const {
    return played_.load();
}

bool PlayFeed::park() {
    requestPark();
    return awaitPark();
}

void PlayFeed::requestPark() {
    std::lock_guard lock(mutex_);
    command_ = Command::Park;
    parkAsked_ = SteadyClock::now().time_since_epoch().count();
    wakeProducer();
}

bool PlayFeed::awaitPark() {
    std::unique_lock lock(mutex_);
    const auto parked = [this] { return parked_; };
    return settle(lock, parked, parkAsked_);
}

void PlayFeed::unpark() {
    {
        std::lock_guard lock(mutex_);
        command_ = Command::Run;
    }
    wake_.notify_all();
}

// Under mutex_.
bool PlayFeed::stuckInSameCall() const {
    return stuckCall_ != 0 && callStarted_.load(std::memory_order_acquire) == stuckCall_;
}

// Waits on progress_ until `ready`; false once the producer has spent kStuckMs in one device
// call, counted from `since` (steady ticks; 0: now) at the earliest. Outside a device call the
// producer never blocks, so it is merely slow.
template <typename Ready>
bool PlayFeed::settle(std::unique_lock<std::mutex>& lock, Ready ready, std::int64_t since) {
    const auto limit = std::chrono::milliseconds(kStuckMs);
    const auto entered =
        since != 0 ? SteadyClock::time_point(SteadyClock::duration(since)) : SteadyClock::now();
    while (!ready()) {
        const auto now = SteadyClock::now();
        auto until = now + limit;
        if (const std::int64_t started = callStarted_.load(std::memory_order_acquire)) {
            until =
                std::max(SteadyClock::time_point(SteadyClock::duration(started)), entered) + limit;
            if (now >= until) {
                stuckCall_ = started;
                return false;
            }
        }
        progress_.wait_until(lock, until);
    }
    return true;
}

void PlayFeed::seekTo(std::int64_t frame) {
    std::lock_guard lock(mutex_);
    ring_.reset();
    seekPending_ = true;
    seekFrame_ = std::clamp<std::int64_t>(frame, 0, length_);
    played_.store(seekFrame_);
    ended_.store(false);
    error_.store(0);
    beginPlay();
}

void PlayFeed::beginPlay() {
    sincePlay_ = 0;
    statusesSent_ = 0;
    endNoticed_ = false;
    statusDue_.store(0);
    endDue_.store(false);
}

void PlayFeed::setUpdateInterval(int ms) {
    intervalMs_.store(std::max(ms, 0));
}

int PlayFeed::readError() const {
    return error_.load();
}

void PlayFeed::wakeProducer() noexcept {
    // A futex wake, and only when the producer waits: no lock, no allocation.
    need_.fetch_add(1, std::memory_order_release);
    need_.notify_one();
}

void PlayFeed::render(std::int16_t* out, int frames) noexcept {
    const std::size_t wanted = std::size_t(frames) * channels_;
    const std::size_t got = ring_.pop(out, wanted);
    std::fill(out + got, out + wanted, std::int16_t(0));
    bool notice = false;
    if (got > 0) {
        const std::int64_t n = std::int64_t(got) / channels_;
        played_.fetch_add(n);
        notice = countStatus(n);
    }
    const bool ended = ended_.load(std::memory_order_acquire);
    const std::size_t left = ring_.available();
    // The producer pushes everything before it flags the end, so an empty ring then means
    // every frame it read has been played.
    if (!endNoticed_ && ended && left == 0) {
        endNoticed_ = true;
        endDue_.store(true, std::memory_order_release);
        notice = true;
    }
    renders_.fetch_add(1, std::memory_order_release);
    if (notice || (!ended && left < lowWater_))
        wakeProducer();
}

bool PlayFeed::countStatus(std::int64_t frames) noexcept {
    sincePlay_ += frames;
    const int interval = intervalMs_.load(std::memory_order_relaxed);
    if (interval <= 0)
        return false;
    const std::int64_t due = framesToMs(sincePlay_, rate_) / interval;
    if (due <= statusesSent_)
        return false;
    statusDue_.fetch_add(int(due - statusesSent_), std::memory_order_release);
    statusesSent_ = due;
    return true;
}

void PlayFeed::awaitProducer(int frames) {
    const std::size_t needed = std::size_t(std::max(frames, 0)) * channels_;
    // With more than asked for buffered, the render cannot reach the end. Otherwise wait for a
    // whole producer cycle, after which the ring is full or the end is flagged, so the render
    // that empties the ring always sees the end. Notices wait for the closing awaitProducer(0).
    if (needed > 0 && ring_.available() > needed)
        return;
    std::unique_lock lock(mutex_);
    if (stuckInSameCall())
        return; // an underrun, not another wait
    const std::uint64_t rendered = renders_.load(std::memory_order_acquire);
    kick_ = true;
    wakeProducer();
    settle(lock, [&] {
        // Only the owner parks, so the producer runs here unless a park found it stuck.
        return command_ != Command::Run ||
               (handledRenders_ >= rendered &&
                (ring_.available() >= needed || ended_.load(std::memory_order_acquire)));
    });
}

void PlayFeed::run() {
    std::unique_lock lock(mutex_);
    produce(lock);
    exited_ = true;
    progress_.notify_all();
    if (orphaned_) {
        lock.unlock();
        delete this;
    }
}

void PlayFeed::produce(std::unique_lock<std::mutex>& lock) {
    for (;;) {
        const Command command = command_;
        if (command == Command::Quit)
            return;
        if (command == Command::Park) {
            parked_ = true;
            progress_.notify_all();
            wake_.wait(lock, [this] { return command_ != Command::Park; });
            parked_ = false;
            continue;
        }
        kick_ = false;
        const bool seek = std::exchange(seekPending_, false);
        const std::int64_t seekFrame = seekFrame_;
        const std::uint64_t rendered = renders_.load(std::memory_order_acquire);
        // Sampled before the work: a wake-up during it is not lost.
        const std::uint32_t seen = need_.load(std::memory_order_acquire);
        lock.unlock();
        if (seek) {
            readFrame_ = seekFrame;
            inDevice([&] {
                device_->seek(seekFrame);
                return 0;
            });
        }
        fill();
        lock.lock();
        postNotices();
        handledRenders_ = rendered;
        progress_.notify_all();
        if (!kick_ && command_ == Command::Run) {
            lock.unlock();
            need_.wait(seen, std::memory_order_acquire);
            lock.lock();
        }
    }
}

template <typename Call> int PlayFeed::inDevice(Call call) {
    callStarted_.store(SteadyClock::now().time_since_epoch().count(), std::memory_order_release);
    const int result = call();
    callStarted_.store(0, std::memory_order_release);
    return result;
}

void PlayFeed::fill() {
    while (command_ == Command::Run && !ended_.load(std::memory_order_relaxed)) {
        const std::int64_t room = std::int64_t(ring_.space()) / channels_;
        const int want = int(std::min<std::int64_t>(room, kChunkFrames));
        if (want == 0)
            return; // full
        const int got = inDevice([&] { return device_->read(staging_.data(), want); });
        if (got <= 0)
            return finish(-got); // 0: the end of the data, whatever the length said
        const int n = std::min(got, want);
        ring_.push(staging_.data(), std::size_t(n) * channels_);
        readFrame_ += n;
    }
}

void PlayFeed::finish(int error) {
    error_.store(error, std::memory_order_relaxed);
    ended_.store(true, std::memory_order_release);
}

// Under mutex_: once released, the feed calls no notice.
void PlayFeed::postNotices() {
    if (command_ == Command::Quit)
        return;
    if (const int count = statusDue_.exchange(0, std::memory_order_acq_rel); count > 0)
        notices_.status(count);
    if (endDue_.exchange(false, std::memory_order_acq_rel))
        notices_.end();
}

} // namespace media
