#include "play_feed.h"

#include <algorithm>
#include <utility>

namespace media {

namespace {
constexpr int kChunkFrames = 4096;         // frames per device read
constexpr std::size_t kRingFrames = 32768; // frames read ahead, ~0.7 s at 48 kHz
// How long a release waits for the producer to leave a device call before leaving the feed to it.
constexpr auto kReleaseWait = std::chrono::milliseconds(100);
} // namespace

PlayFeed::Handle PlayFeed::make(std::unique_ptr<Device> device, Notices notices) {
    return Handle(new PlayFeed(std::move(device), std::move(notices)));
}

PlayFeed::PlayFeed(std::unique_ptr<Device> device, Notices notices)
    : device_(std::move(device)), notices_(std::move(notices)),
      channels_(device_->format().channels), rate_(device_->format().sampleRate),
      lowWater_(kRingFrames / 2 * std::size_t(channels_)), ring_(kRingFrames * channels_),
      staging_(std::size_t(kChunkFrames) * channels_) {}

void PlayFeed::start() {
    producer_ = std::thread(&PlayFeed::run, this);
}

PlayFeed::~PlayFeed() = default;

bool PlayFeed::stop() {
    std::unique_lock lock(mutex_);
    return stopLocked(lock);
}

// Waits for the producer once: a producer found in a device call is not waited for again.
bool PlayFeed::stopLocked(std::unique_lock<std::mutex>& lock) {
    const bool started = producer_.joinable();
    if (!command_.quit && started) {
        command_.quit = true;
        wakeProducer();
        progress_.wait_for(lock, kReleaseWait, [this] { return exited_; });
    }
    command_.quit = true;
    return exited_ || !started;
}

void PlayFeed::release() {
    std::unique_lock lock(mutex_);
    if (stopLocked(lock)) {
        lock.unlock();
        if (producer_.joinable())
            producer_.join();
        delete this;
        return;
    }
    // In a device call: the producer frees the feed when it returns. Detached under the lock, so
    // that the producer cannot free the thread object before.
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

std::int64_t PlayFeed::lengthFrames() const {
    return std::max<std::int64_t>(device_->lengthFrames(), 0);
}

void PlayFeed::seekTo(std::int64_t frame) {
    frame = std::clamp<std::int64_t>(frame, 0, lengthFrames());
    std::lock_guard lock(mutex_);
    ring_.drop();
    ++command_.seek;
    command_.frame = frame;
    played_.store(frame);
    ended_.store(false);
    error_.store(0);
    beginPlayLocked();
    wakeProducer();
}

void PlayFeed::beginPlay() {
    std::lock_guard lock(mutex_);
    beginPlayLocked();
}

void PlayFeed::beginPlayLocked() {
    sincePlay_ = 0;
    statusesSent_ = 0;
    endNoticed_ = false;
    statusDue_.store(0);
    endDue_.store(false);
}

void PlayFeed::setUpdateInterval(int ms) {
    intervalMs_.store(std::max(ms, 0));
}

void PlayFeed::setStuckLimit(int ms) {
    std::lock_guard lock(mutex_);
    stuckAfter_ = std::chrono::milliseconds(std::max(ms, 1));
}

int PlayFeed::readError() const {
    return error_.load();
}

bool PlayFeed::stuckLocked() const {
    return inCall_ && SteadyClock::now() - since_ >= stuckAfter_;
}

bool PlayFeed::stuck(std::uint64_t& call) const {
    std::lock_guard lock(mutex_);
    call = call_;
    return stuckLocked();
}

bool PlayFeed::busy() const {
    std::lock_guard lock(mutex_);
    return inCall_ || done_ != command_.seek;
}

void PlayFeed::wakeProducer() noexcept {
    // A futex wake, and only when the producer waits: no lock, no allocation.
    wake_.fetch_add(1, std::memory_order_release);
    wake_.notify_one();
}

int PlayFeed::render(std::int16_t* out, int frames) noexcept {
    const std::size_t wanted = std::size_t(frames) * channels_;
    const std::size_t got = ring_.pop(out, wanted);
    std::fill(out + got, out + wanted, std::int16_t(0));
    const int n = int(got / std::size_t(channels_));
    bool notice = false;
    if (n > 0) {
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
    if (notice || (!ended && left < lowWater_))
        wakeProducer();
    return n;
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
    std::unique_lock lock(mutex_);
    // With more than asked for buffered, the render cannot reach the end. Otherwise wait until
    // the ring is full or the end is flagged, so that the render that empties it sees the end.
    const auto ready = [&] {
        return ring_.available() > needed || ring_.space() == 0 ||
               (done_ == command_.seek && ended_.load());
    };
    while (needed > 0 && !ready() && !command_.quit && !stuckLocked()) {
        if (inCall_)
            progress_.wait_until(lock, since_ + stuckAfter_);
        else
            progress_.wait(lock);
    }
    postNoticesLocked();
}

void PlayFeed::postNotices() {
    std::lock_guard lock(mutex_);
    postNoticesLocked();
}

// Under mutex_: once released, the feed calls no notice.
void PlayFeed::postNoticesLocked() {
    if (command_.quit)
        return;
    if (const int count = statusDue_.exchange(0, std::memory_order_acq_rel); count > 0)
        notices_.status(count);
    if (endDue_.exchange(false, std::memory_order_acq_rel))
        notices_.end(error_.load());
}

void PlayFeed::run() {
    std::unique_lock lock(mutex_);
    while (!command_.quit) {
        // Sampled before the work is looked for: a wake-up during it is not lost.
        const std::uint32_t seen = wake_.load(std::memory_order_acquire);
        postNoticesLocked();
        if (step(lock))
            continue;
        lock.unlock();
        wake_.wait(seen, std::memory_order_acquire);
        lock.lock();
    }
    exited_ = true;
    progress_.notify_all();
    if (orphaned_) {
        lock.unlock();
        delete this;
    }
}

// One device call, if there is one to make: the seek last asked for, else a read into the ring.
// Returns false when there is nothing to do until woken.
bool PlayFeed::step(std::unique_lock<std::mutex>& lock) {
    if (done_ != command_.seek) {
        done_ = command_.seek;
        const std::int64_t frame = command_.frame;
        inDevice(lock, [&] {
            device_->seek(frame);
            return 0;
        });
        return true;
    }
    const int room =
        int(std::min<std::size_t>(ring_.space() / std::size_t(channels_), kChunkFrames));
    if (ended_.load(std::memory_order_relaxed) || room == 0)
        return false;
    const std::uint64_t seek = done_;
    const int got = inDevice(lock, [&] { return device_->read(staging_.data(), room); });
    if (command_.seek == seek)
        store(std::min(got, room));
    // Otherwise it was read for a place no longer wanted.
    return true;
}

template <typename Call> int PlayFeed::inDevice(std::unique_lock<std::mutex>& lock, Call call) {
    inCall_ = true;
    ++call_;
    since_ = SteadyClock::now();
    progress_.notify_all(); // a waiter now has a deadline
    lock.unlock();
    const int result = call();
    lock.lock();
    inCall_ = false;
    return result;
}

// Under mutex_, for the seek asked for last.
void PlayFeed::store(int got) {
    if (got > 0) {
        ring_.push(staging_.data(), std::size_t(got) * channels_);
    } else if (got < 0) {
        error_.store(-got);
    }
    if (got <= 0)
        ended_.store(true, std::memory_order_release);
    progress_.notify_all();
}

} // namespace media
