#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace media {

// Leaves new elements uninitialised: pixels are written whole before anyone reads them, and
// clearing megabytes per frame first would cost as much as writing them.
template <typename T> struct UninitialisedAllocator : std::allocator<T> {
    using value_type = T;
    template <typename U> struct rebind { using other = UninitialisedAllocator<U>; };
    UninitialisedAllocator() = default;
    template <typename U> UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <typename U, typename... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// One decoded picture, ready to paint: 32-bit pixels 0xffRRGGBB in native byte order
// (QImage::Format_RGB32), at the movie's natural size. Immutable once shared.
struct VideoFrame {
    std::int64_t ms = 0; // when it is due, on the movie's time line
    int width = 0;
    int height = 0;
    int stride = 0; // bytes per line
    std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>> pixels;
};

// The device side of a picture: what the window asks for. Owner's (GUI) thread only.
class VideoFeed {
public:
    virtual ~VideoFeed() = default;
    // The frame due by the play clock now (the latest one at or before it), once: nullptr
    // when none is due that has not been handed out already. Frames overtaken are dropped.
    virtual std::shared_ptr<const VideoFrame> takeDueFrame() = 0;
    // ms until the next frame waiting is due by the play clock (0: due now), or -1 when none
    // is waiting yet: a sink sleeps that long before it asks for the frame due again.
    virtual std::int64_t msUntilNextFrame() { return -1; }
    // The sink is going away; the feed must not call it again.
    virtual void detachSink() = 0;
};

// Where a movie device shows its pictures. Qt-free, so the engine needs no widgets.
// Called on the owner's (GUI) thread only, in this order: attach, then any of started,
// halted and seeked, then detach. The feed stays valid from attach until detach.
class VideoSink {
public:
    virtual ~VideoSink() = default;
    // A movie was opened: `title` is its file name, `width` x `height` its natural size (pixels).
    virtual void attach(VideoFeed* feed, const std::string& title, int width, int height) = 0;
    // Playing started: show the picture and keep presenting the frame due.
    virtual void started() = 0;
    // Playing paused or stopped: stop presenting; the last frame stays.
    virtual void halted() = 0;
    // The position jumped while not playing: present the frame due there once it is decoded.
    virtual void seeked() = 0;
    // The movie was closed; the feed is gone.
    virtual void detach() = 0;
};

} // namespace media
