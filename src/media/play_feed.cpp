#include "play_feed.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace media {

namespace {
constexpr int kChunkFrames = 4096;         // frames per device read
constexpr std::size_t kRingFrames = 32768; // frames read ahead, ~0.7 s at 48 kHz
constexpr auto kRefillPeriod = std::chrono::milliseconds(5);
} // namespace

PlayFeed::PlayFeed(Device& device, std::atomic<std::int64_t>& played, Notices notices)
    : device_(device), played_(played), notices_(std::move(notices)),
      channels_(device.format().channels), rate_(device.format().sampleRate),
      length_(std::max<std::int64_t>(device.lengthFrames(), 0)), ring_(kRingFrames * channels_),
      staging_(std::size_t(kChunkFrames) * channels_) {
    producer_ = std::thread(&PlayFeed::produce, this);
}

PlayFeed::~PlayFeed() {
    {
        std::lock_guard lock(mutex_);
        command_ = Command::Quit;
    }
    wake_.notify_all();
    producer_.join();
}

void PlayFeed::park() {
    std::unique_lock lock(mutex_);
    command_ = Command::Park;
    wake_.notify_all();
    progress_.wait(lock, [this] { return parked_; });
}

void PlayFeed::unpark() {
    {
        std::lock_guard lock(mutex_);
        command_ = Command::Run;
    }
    wake_.notify_all();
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

void PlayFeed::render(std::int16_t* out, int frames) noexcept {
    const std::size_t wanted = std::size_t(frames) * channels_;
    const std::size_t got = ring_.pop(out, wanted);
    std::fill(out + got, out + wanted, std::int16_t(0));
    if (got > 0) {
        const std::int64_t n = std::int64_t(got) / channels_;
        played_.fetch_add(n);
        countStatus(n);
    }
    // The producer pushes everything before it flags the end, so an empty ring then means
    // every frame it read has been played.
    if (!endNoticed_ && ended_.load(std::memory_order_acquire) && ring_.available() == 0) {
        endNoticed_ = true;
        endDue_.store(true, std::memory_order_release);
    }
    renders_.fetch_add(1, std::memory_order_release);
}

void PlayFeed::countStatus(std::int64_t frames) noexcept {
    sincePlay_ += frames;
    const int interval = intervalMs_.load(std::memory_order_relaxed);
    if (interval <= 0)
        return;
    const std::int64_t due = framesToMs(sincePlay_, rate_) / interval;
    if (due > statusesSent_) {
        statusDue_.fetch_add(int(due - statusesSent_), std::memory_order_release);
        statusesSent_ = due;
    }
}

void PlayFeed::awaitProducer(int frames) {
    const std::size_t needed = std::size_t(std::max(frames, 0)) * channels_;
    // With more than asked for buffered, the render cannot reach the end. Otherwise wait for a
    // whole producer cycle, after which the ring is full or the end is flagged, so the render
    // that empties the ring always sees the end. Notices wait for the closing awaitProducer(0).
    if (needed > 0 && ring_.available() > needed)
        return;
    std::unique_lock lock(mutex_);
    const std::uint64_t rendered = renders_.load(std::memory_order_acquire);
    kick_ = true;
    wake_.notify_all();
    progress_.wait(lock, [&] {
        // Only the owner parks, so the producer runs here; Quit is a safety net.
        return command_ == Command::Quit ||
               (handledRenders_ >= rendered &&
                (ring_.available() >= needed || ended_.load(std::memory_order_acquire)));
    });
}

void PlayFeed::produce() {
    std::unique_lock lock(mutex_);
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
        lock.unlock();
        if (seek) {
            readFrame_ = seekFrame;
            device_.seek(seekFrame);
        }
        fill();
        postNotices();
        lock.lock();
        handledRenders_ = rendered;
        progress_.notify_all();
        if (!kick_ && command_ == Command::Run)
            wake_.wait_for(lock, kRefillPeriod);
    }
}

void PlayFeed::fill() {
    while (command_ == Command::Run && !ended_.load(std::memory_order_relaxed)) {
        const std::int64_t left = length_ - readFrame_;
        if (left <= 0)
            return finish(0);
        const std::int64_t room = std::int64_t(ring_.space()) / channels_;
        const int want = int(std::min<std::int64_t>({room, kChunkFrames, left}));
        if (want == 0)
            return; // full
        const int got = device_.read(staging_.data(), want);
        if (got <= 0)
            return finish(-got); // 0: the device ran out early
        const int n = std::min(got, want);
        ring_.push(staging_.data(), std::size_t(n) * channels_);
        readFrame_ += n;
    }
}

void PlayFeed::finish(int error) {
    error_.store(error, std::memory_order_relaxed);
    ended_.store(true, std::memory_order_release);
}

void PlayFeed::postNotices() {
    if (const int count = statusDue_.exchange(0, std::memory_order_acq_rel); count > 0)
        notices_.status(count);
    if (endDue_.exchange(false, std::memory_order_acq_rel))
        notices_.end();
}

} // namespace media
