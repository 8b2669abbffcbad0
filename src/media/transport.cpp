#include "transport.h"

#include "errors.h"
#include "play_feed.h"
#include "sdl_audio_output.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace media {

namespace {
// A stuck call is found within a quarter of the limit more, at a fraction of a wake-up a second.
int watchdogMs(int stuckMs) {
    return std::clamp(stuckMs / 4, 1, 2500);
}

// One order on every path: the output falls silent; the device lets go of what it holds of
// this thread and stops its own threads (even while a call of the producer's is under way); the
// clock they read stops hearing through the output; the producer and the device go (a producer
// still in a device call frees them when it returns); then the output.
void tearDown(PlayFeed::Handle& feed, std::unique_ptr<AudioOutput>& output) {
    output->close();
    feed->stop();
    feed->device().transition(Device::Transition::Close, feed->playedFrames());
    feed->hearThrough(nullptr);
    feed.reset();
    output.reset();
}
} // namespace

// What the feed and the commands report later, from the event loop.
enum class Notice { Status, End, Failure, Update, Done };

// Carries notices to the owner's thread as a queued signal. Qt copies the arguments, so the
// producer thread shares nothing of ours with the owner's once it has emitted.
class NoticeRelay : public QObject {
    Q_OBJECT
signals:
    void notice(int kind, int value, quint64 at);
};

struct Transport::Impl {
    Transport* q;
    NoticeRelay relay;
    AudioOutputFactory outputs;
    std::unique_ptr<AudioOutput> output;
    PlayFeed::Handle feed;    // after output: released first
    Device* device = nullptr; // owned by the feed
    State state = State::NotOpen;
    AudioFormat format;
    // The length the device stated at open, and in ms as it gives it (a MIDI tempo map).
    std::int64_t openFrames = 0;
    std::int64_t openMs = 0;
    int updateInterval = 0;                // ms
    int stuckMs = PlayFeed::kStuckMs;      // ms
    std::atomic<std::uint64_t> session{0}; // changes with every command; stale notices drop
    std::uint64_t closes = 0;              // a failure of a medium closed since drops
    // Runs while playing or while the producer has work: fails a device call that never
    // returns, and posts what renders made due while the producer is held up in the device.
    QTimer watchdog;
    bool stuckReported = false;
    std::uint64_t stuckCall = 0;

    std::int64_t played() const { return feed ? feed->playedFrames() : 0; }
    std::int64_t lengthFrames() const { return feed ? feed->lengthFrames() : 0; }

    // Runs `change` with the output paused, then plays on if the state says so. The producer
    // carries out what the change asked of it when the device answers.
    template <typename Change> void apply(Change change) {
        output->pause();
        change();
        session.fetch_add(1);
        if (state == State::Playing)
            output->resume();
        if (!watchdog.isActive())
            watchdog.start();
    }

    // `where` gives the frame to go to from the current one (Device::prevFrame, nextFrame).
    template <typename Where> void seekTo(Where where) {
        apply([&] {
            const std::int64_t frame = std::clamp<std::int64_t>(where(played()), 0, lengthFrames());
            feed->seekTo(frame);
            device->transition(Device::Transition::Seek, frame);
        });
    }

    PlayFeed::Notices notices() {
        const std::uint64_t medium = closes;
        return {[this](int count) { post(Notice::Status, count); },
                [this, medium](int error) {
                    if (error == 0)
                        post(Notice::End);
                    else
                        emit relay.notice(int(Notice::Failure), error, medium);
                }};
    }

    // Queues `kind` to the owner's thread, dropped there if another command came in between.
    void post(Notice kind, int value = 0) { emit relay.notice(int(kind), value, session.load()); }

    void onNotice(Notice kind, int value, std::uint64_t at) {
        if (kind == Notice::Failure ? at != closes : at != session.load())
            return;
        switch (kind) {
        case Notice::Status:
            return onStatus(value);
        case Notice::End:
            return onEnd();
        case Notice::Failure:
            return onFailure(value);
        case Notice::Update:
            emit q->statusUpdate();
            return;
        case Notice::Done:
            emit q->done();
            return;
        }
    }

    void postStatus() {
        if (updateInterval > 0)
            post(Notice::Update);
    }

    void onStatus(int count) {
        QPointer<Transport> alive(q);
        for (int i = 0; i < count && alive && state == State::Playing; ++i)
            emit q->statusUpdate();
    }

    // Everything read has been played: the length is where the data ended.
    void onEnd() {
        if (state != State::Playing)
            return;
        apply([&] {
            if (played() > lengthFrames())
                feed->seekTo(lengthFrames());
            device->transition(Device::Transition::Stop, played());
            state = State::Stopped;
        });
        report(NoError, true);
    }

    // The device reported an error, and what was read before it has been played. Reported
    // whatever command came since; a play still going is cut short.
    void onFailure(int error) { halt(error); }

    void onTick() {
        if (!feed)
            return watchdog.stop();
        feed->postNotices();
        std::uint64_t call = 0;
        // A play started since the last report is cut short again.
        if (feed->stuck(call) && (state == State::Playing || !stuckReported || call != stuckCall)) {
            stuckReported = true;
            stuckCall = call;
            return halt(ReadFailed);
        }
        if (state != State::Playing && !feed->busy())
            watchdog.stop();
    }

    // The medium failed: stopped where it was heard, the device told, then the report.
    void halt(int error) {
        const bool cut = state == State::Playing;
        apply([&] {
            if (state != State::Stopped)
                device->transition(Device::Transition::Stop, played());
            state = State::Stopped;
        });
        report(error, cut);
    }

    // A play that stopped: the last update, the failure if any, then done. A handler may close
    // or delete the transport.
    void report(int error, bool playStopped) {
        QPointer<Transport> alive(q);
        if (playStopped && updateInterval > 0)
            emit q->statusUpdate();
        if (alive && error != 0)
            emit q->failed(error);
        if (alive && playStopped)
            emit q->done();
    }

    // Play at the end: nothing to play, the end is reported again.
    void reportEnd() { post(Notice::Done); }
};

Transport::Transport(AudioOutputFactory outputs, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>()) {
    d->q = this;
    d->outputs = std::move(outputs);
    d->watchdog.setInterval(watchdogMs(PlayFeed::kStuckMs));
    connect(&d->watchdog, &QTimer::timeout, this, [this] { d->onTick(); });
    connect(
        &d->relay, &NoticeRelay::notice, this,
        [this](int kind, int value, quint64 at) { d->onNotice(Notice(kind), value, at); },
        Qt::QueuedConnection);
}

Transport::~Transport() {
    close();
}

int Transport::open(std::unique_ptr<Device> device, const std::string& path) {
    close();
    if (!device)
        return UnknownDeviceType;
    if (const int error = device->open(path))
        return error;
    const AudioFormat format = device->format();
    // No output takes a format without samples; a device that reports one is refused here.
    if (format.sampleRate <= 0 || format.channels <= 0 || format.channels > 255)
        return NoAudioOutput;
    auto output = d->outputs ? d->outputs() : std::make_unique<SdlAudioOutput>();
    if (!output)
        return NoAudioOutput;
    const std::int64_t openFrames = std::max<std::int64_t>(device->lengthFrames(), 0);
    const std::int64_t openMs = device->lengthMs();
    auto feed = PlayFeed::make(std::move(device), d->notices());
    // The feed's clock outlives the transport should a stuck producer outlive it. A movie's
    // picture follows it as the output is heard. The producer starts reading ahead while the
    // output opens, paused.
    feed->hearThrough(output.get());
    feed->device().attachClock(&feed->clock());
    feed->setUpdateInterval(d->updateInterval);
    feed->setStuckLimit(d->stuckMs);
    feed->start();
    if (const int error = output->open(format, feed.get())) {
        tearDown(feed, output);
        return error;
    }
    d->format = format;
    d->openFrames = openFrames;
    d->openMs = openMs;
    d->device = &feed->device();
    d->output = std::move(output);
    d->feed = std::move(feed);
    d->state = State::Stopped;
    d->stuckReported = false;
    d->session.fetch_add(1);
    d->watchdog.start();
    return NoError;
}

int Transport::play() {
    if (d->state == State::NotOpen)
        return NotOpen;
    if (d->state == State::Playing)
        return NoError;
    // At an end that is only estimated, the producer finds out whether there is more.
    if (d->device->lengthKnown() && d->played() >= d->lengthFrames()) {
        d->apply([&] { d->state = State::Stopped; });
        d->reportEnd();
        return NoError;
    }
    d->apply([&] {
        // A medium that failed is read again from where it stopped.
        if (d->feed->readError() != 0)
            d->feed->seekTo(d->played());
        d->feed->beginPlay();
        d->device->transition(Device::Transition::Play, d->played());
        d->state = State::Playing;
    });
    return NoError;
}

int Transport::stop() {
    if (d->state == State::NotOpen)
        return NotOpen;
    const bool wasPlaying = d->state == State::Playing;
    d->apply([&] {
        if (d->state != State::Stopped)
            d->device->transition(Device::Transition::Stop, d->played());
        d->state = State::Stopped;
    });
    if (wasPlaying)
        d->postStatus();
    return NoError;
}

int Transport::pause() {
    if (d->state == State::NotOpen)
        return NotOpen;
    if (d->state != State::Playing)
        return NoError;
    d->apply([&] {
        d->device->transition(Device::Transition::Pause, d->played());
        d->state = State::Paused;
    });
    d->postStatus();
    return NoError;
}

int Transport::prev() {
    if (d->state == State::NotOpen)
        return NotOpen;
    d->seekTo([this](std::int64_t frame) { return d->device->prevFrame(frame); });
    return NoError;
}

int Transport::next() {
    if (d->state == State::NotOpen)
        return NotOpen;
    d->seekTo([this](std::int64_t frame) { return d->device->nextFrame(frame); });
    return NoError;
}

void Transport::close() {
    if (d->state == State::NotOpen)
        return;
    d->session.fetch_add(1);
    ++d->closes;
    d->watchdog.stop();
    tearDown(d->feed, d->output);
    d->device = nullptr;
    d->state = State::NotOpen;
}

Transport::State Transport::state() const {
    return d->state;
}

std::int64_t Transport::lengthMs() const {
    if (!d->device)
        return 0;
    const std::int64_t frames = d->lengthFrames();
    return frames == d->openFrames ? d->openMs : framesToMs(frames, d->format.sampleRate);
}

std::int64_t Transport::positionMs() const {
    if (!d->device)
        return 0;
    const std::int64_t played = d->played();
    // The device's own length in ms (a MIDI tempo map) is the position at the end.
    if (played >= d->lengthFrames())
        return lengthMs();
    return std::min(framesToMs(played, d->format.sampleRate), lengthMs());
}

std::int64_t Transport::playedFrames() const {
    return d->played();
}

const Device* Transport::device() const {
    return d->device;
}

AudioOutput* Transport::output() const {
    return d->output.get();
}

void Transport::setUpdateInterval(int ms) {
    d->updateInterval = std::max(ms, 0);
    if (d->feed)
        d->feed->setUpdateInterval(d->updateInterval);
}

int Transport::updateInterval() const {
    return d->updateInterval;
}

void Transport::setStuckLimit(int ms) {
    d->stuckMs = std::max(ms, 1);
    d->watchdog.setInterval(watchdogMs(d->stuckMs));
    if (d->feed)
        d->feed->setStuckLimit(d->stuckMs);
}

} // namespace media

#include "transport.moc"
