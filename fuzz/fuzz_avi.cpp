// Opens and plays the input as an AVI movie, its pictures decoded and taken as a window would.
#include "play_check.h"

#include "media/avi_device.h"

namespace {

// Takes every frame due, as the movie window does, and checks its size against the movie's.
class TakingSink : public media::VideoSink {
public:
    void attach(media::VideoFeed* feed, const std::string&, int width, int height) override {
        feed_ = feed;
        width_ = width;
        height_ = height;
    }
    void started() override {}
    void halted() override {}
    void seeked() override {}
    void detach() override { feed_ = nullptr; }

    void takeDue() {
        if (!feed_)
            return;
        const std::shared_ptr<const media::VideoFrame> frame = feed_->takeDueFrame();
        if (!frame)
            return;
        fuzz::require(frame->width == width_ && frame->height == height_,
                      "a picture not at the movie's size");
        fuzz::require(frame->stride >= 4 * frame->width &&
                          frame->pixels.size() >= std::size_t(frame->stride) * frame->height,
                      "a picture smaller than its size");
    }

private:
    media::VideoFeed* feed_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::scratchPath("input.avi");
    fuzz::writeFile(path, data, size);
    TakingSink sink; // outlives the device: the transport closes it first
    fuzz::playAndCheck(std::make_unique<media::AviDevice>(&sink), path, [&] { sink.takeDue(); });
    return 0;
}
