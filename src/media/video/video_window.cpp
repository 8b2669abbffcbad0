#include "video_window.h"

#include <QPainter>

#include <algorithm>

namespace media {

VideoWindow::VideoWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName("videoWindow");
    setAttribute(Qt::WA_OpaquePaintEvent);
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &VideoWindow::tick);
}

VideoWindow::~VideoWindow() {
    if (feed_)
        feed_->detachSink();
}

void VideoWindow::attach(VideoFeed* feed, const std::string& title, int width, int height) {
    feed_ = feed;
    frame_.reset();
    setWindowTitle(QString::fromStdString(title));
    resize(width, height);
    update();
}

void VideoWindow::started() {
    untilFrame_ = false;
    playing_ = true;
    show();
    tick();
}

void VideoWindow::halted() {
    presentDueFrame(); // the frame where playing stopped, if the last look came before it
    untilFrame_ = false;
    playing_ = false;
    timer_.stop();
}

void VideoWindow::seeked() {
    if (playing_) {
        timer_.start(0); // the wait set was for a frame of the old place
        return;
    }
    untilFrame_ = true;
    lookUntil_.setRemainingTime(kSeekLookMs);
    timer_.start(kPresentMs);
}

void VideoWindow::detach() {
    timer_.stop();
    playing_ = false;
    untilFrame_ = false;
    feed_ = nullptr;
    frame_.reset();
    hide();
}

bool VideoWindow::presentDueFrame() {
    auto due = feed_ ? feed_->takeDueFrame() : nullptr;
    if (!due)
        return false;
    frame_ = std::move(due);
    update();
    emit framePresented(frame_->ms);
    return true;
}

void VideoWindow::tick() {
    const bool presented = presentDueFrame();
    if (!untilFrame_)
        waitForNextFrame();
    else if (presented || lookUntil_.hasExpired()) // or a picture that cannot be decoded
        halted();
    else
        timer_.start(kPresentMs);
}

// Sleeps until the next frame is due by the clock, which runs no faster than real time but
// for an output a little fast; with none decoded yet, looks again shortly.
void VideoWindow::waitForNextFrame() {
    const std::int64_t ms = feed_ ? feed_->msUntilNextFrame() : -1;
    timer_.start(ms < 0 ? kPresentMs : int(std::clamp<std::int64_t>(ms, 1, kLongestWaitMs)));
}

QImage VideoWindow::picture() const {
    if (!frame_)
        return {};
    const QImage view(frame_->pixels.data(), frame_->width, frame_->height, frame_->stride,
                      QImage::Format_RGB32);
    return view.copy();
}

void VideoWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!frame_) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    const QImage view(frame_->pixels.data(), frame_->width, frame_->height, frame_->stride,
                      QImage::Format_RGB32);
    painter.drawImage(rect(), view);
}

} // namespace media
