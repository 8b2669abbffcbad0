#pragma once

#include "video_sink.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace media {

// Picture buffers of one size, used again and again: a frame goes back to the pool when its
// last holder lets go of it, so playing allocates no pixels once the first few are made.
//
// Threads: take() on one thread at a time; frames may be let go on any thread, before or
// after the pool is gone.
class FramePool {
public:
    // Frames of `width` x `height` 32-bit pixels; keeps at most `keep` spare ones.
    FramePool(int width, int height, std::size_t keep);

    // A frame of the pool's size, its time and pixels as the last user left them.
    std::shared_ptr<VideoFrame> take();

private:
    struct Shelf {
        std::mutex mutex;
        std::vector<std::unique_ptr<VideoFrame>> spare;
        std::size_t keep = 0;
    };

    int width_;
    int height_;
    std::shared_ptr<Shelf> shelf_;
};

} // namespace media
