#include "video_window.h"

#include <QPainter>

namespace media {

VideoWindow::VideoWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName("videoWindow");
    setAttribute(Qt::WA_OpaquePaintEvent);
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kPresentMs);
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
    show();
    presentDueFrame();
    timer_.start();
}

void VideoWindow::halted() {
    presentDueFrame(); // the frame where playing stopped, if the last look came before it
    untilFrame_ = false;
    timer_.stop();
}

void VideoWindow::seeked() {
    if (timer_.isActive())
        return; // playing: the next tick presents the frame there
    untilFrame_ = true;
    lookUntil_.setRemainingTime(kSeekLookMs);
    timer_.start();
}

void VideoWindow::detach() {
    timer_.stop();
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
    if (presentDueFrame() && untilFrame_)
        halted();
    else if (untilFrame_ && lookUntil_.hasExpired())
        halted(); // a picture that cannot be decoded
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
