#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace media {

// A lock-free single-producer single-consumer ring of 16-bit samples.
// Threads: push() on one thread, pop() on one other thread; available()/space() on either.
// drop() is the consumer's: the owner may take that part while the consumer is stopped.
class SampleRing {
public:
    // `capacity` samples, rounded up to a power of two. Allocates; owner's thread.
    explicit SampleRing(std::size_t capacity) {
        while (size_ < capacity)
            size_ *= 2;
        data_ = std::make_unique<std::int16_t[]>(size_);
    }

    std::size_t capacity() const { return size_; } // samples
    std::size_t available() const {                // samples ready to pop
        return head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire);
    }
    std::size_t space() const { return size_ - available(); } // samples

    // Producer. Copies min(n, space()) samples; returns how many.
    std::size_t push(const std::int16_t* in, std::size_t n) {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        n = std::min(n, size_ - (head - tail_.load(std::memory_order_acquire)));
        writeAt(in, n, head);
        head_.store(head + n, std::memory_order_release);
        return n;
    }

    // Consumer. Copies min(n, available()) samples; returns how many. Never blocks.
    std::size_t pop(std::int16_t* out, std::size_t n) noexcept {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        n = std::min(n, head_.load(std::memory_order_acquire) - tail);
        readAt(out, n, tail);
        tail_.store(tail + n, std::memory_order_release);
        return n;
    }

    // Consumer. Forgets every sample pushed so far.
    void drop() noexcept {
        tail_.store(head_.load(std::memory_order_acquire), std::memory_order_release);
    }

private:
    // The span [at, at + n) of the ring may wrap: it is copied in two parts.
    void writeAt(const std::int16_t* in, std::size_t n, std::size_t at) {
        const std::size_t start = at & (size_ - 1);
        const std::size_t first = std::min(n, size_ - start);
        std::memcpy(data_.get() + start, in, first * sizeof(std::int16_t));
        std::memcpy(data_.get(), in + first, (n - first) * sizeof(std::int16_t));
    }
    void readAt(std::int16_t* out, std::size_t n, std::size_t at) const noexcept {
        const std::size_t start = at & (size_ - 1);
        const std::size_t first = std::min(n, size_ - start);
        std::memcpy(out, data_.get() + start, first * sizeof(std::int16_t));
        std::memcpy(out + first, data_.get(), (n - first) * sizeof(std::int16_t));
    }

    std::size_t size_ = 1;
    std::unique_ptr<std::int16_t[]> data_;
    std::atomic<std::size_t> head_{0}; // samples ever pushed
    std::atomic<std::size_t> tail_{0}; // samples ever popped
};

} // namespace media
