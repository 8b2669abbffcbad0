/*
 * Reuses picture buffers of one size: take() pops a spare from the shelf under its mutex or makes
 * a new one, and the shared pointer's deleter puts it back, keeping the shelf alive through its
 * own shared pointer.
 */
#include "frame_pool.h"

namespace media {

FramePool::FramePool(int width, int height, std::size_t keep)
    : width_(width), height_(height), shelf_(std::make_shared<Shelf>()) {
    shelf_->keep = keep;
}

std::shared_ptr<VideoFrame> FramePool::take() {
    std::unique_ptr<VideoFrame> frame;
    {
        std::lock_guard lock(shelf_->mutex);
        if (!shelf_->spare.empty()) {
            frame = std::move(shelf_->spare.back());
            shelf_->spare.pop_back();
        }
    }
    if (!frame) {
        frame = std::make_unique<VideoFrame>();
        frame->width = width_;
        frame->height = height_;
        frame->stride = width_ * 4;
        frame->pixels.resize(std::size_t(frame->stride) * height_);
    }
    // The shelf lives as long as a frame of it is out; beyond `keep` spares, frames are freed.
    return {frame.release(), [shelf = shelf_](VideoFrame* done) {
                // Declared before the lock, so a frame beyond keep is freed only after the mutex
                // is released.
                std::unique_ptr<VideoFrame> back(done);
                std::lock_guard lock(shelf->mutex);
                if (shelf->spare.size() < shelf->keep)
                    shelf->spare.push_back(std::move(back));
            }};
}

} // namespace media
