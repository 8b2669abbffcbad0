#pragma once

#include "media/video_sink.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace media {

// The movie's picture window: a top-level window of the control's own, titled with the file's
// name, at the movie's natural size. It shows itself when playing starts, keeps the last frame
// when playing stops or pauses, and hides when the user closes it while the movie plays on.
//
// Threads: GUI thread only. Ownership: `owner` (the control) owns the window; the device it
// is attached to must detach before the window goes, or the window detaches it.
class VideoWindow : public QWidget, public VideoSink {
    Q_OBJECT
public:
    static constexpr int kPresentMs = 5;       // ms between looks while no frame is decoded yet
    static constexpr int kLongestWaitMs = 100; // ms; a clock a little fast never waits long
    static constexpr int kSeekLookMs = 2000;   // ms to wait for the frame after a seek when halted

    explicit VideoWindow(QWidget* owner = nullptr);
    ~VideoWindow() override;

    void attach(VideoFeed* feed, const std::string& title, int width, int height) override;
    void started() override;
    void halted() override;
    void seeked() override;
    void detach() override;

    // Shows the frame due by the play clock now, if a new one is; returns whether one was.
    // While playing, the window's one-shot timer calls it when the next frame falls due;
    // tests call it directly.
    bool presentDueFrame();
    // The picture on show: the last frame presented, or a null image before the first.
    QImage picture() const;

signals:
    // A new frame went on show; `ms` is its time on the movie's time line. Lets tests and
    // benchmarks follow the picture against the clock.
    void framePresented(qint64 ms);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void tick();
    void waitForNextFrame();

    VideoFeed* feed_ = nullptr;
    std::shared_ptr<const VideoFrame> frame_;
    QTimer timer_; // one-shot
    bool playing_ = false;
    bool untilFrame_ = false;  // halted after a seek: look until the frame there is shown
    QDeadlineTimer lookUntil_; // ... but no longer than this
};

} // namespace media
