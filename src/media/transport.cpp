#include "transport.h"

#include "errors.h"
#include "play_feed.h"
#include "sdl_audio_output.h"

#include <QPointer>

#include <algorithm>

#include <atomic>

namespace media {

struct Transport::Impl {
    Transport* q;
    AudioOutputFactory outputs;
    std::unique_ptr<Device> device;
    std::unique_ptr<AudioOutput> output;
    std::unique_ptr<PlayFeed> feed; // after output: destroyed first
    State state = State::NotOpen;
    int updateInterval = 0;                // ms
    std::atomic<std::int64_t> played{0};   // frames
    std::atomic<std::uint64_t> session{0}; // changes with every command; stale notices drop

    // Runs `change` with the output paused and the producer parked, then resumes playing.
    template <typename Change> void held(Change change) {
        output->pause();
        feed->park();
        change();
        session.fetch_add(1);
        feed->unpark();
        if (state == State::Playing)
            output->resume();
    }

    void seekTo(std::int64_t frame) {
        held([&] {
            feed->seekTo(frame);
            device->transition(Device::Transition::Seek, frame);
        });
    }

    PlayFeed::Notices notices() {
        return {[this](int count) { post([this, count] { onStatus(count); }); },
                [this] { post([this] { onEnd(); }); }};
    }

    // Queues `f` to the owner's thread, dropped there if another command came in between.
    template <typename F> void post(F f) {
        const std::uint64_t at = session.load();
        QMetaObject::invokeMethod(
            q,
            [this, at, f] {
                if (session.load() == at && state == State::Playing)
                    f();
            },
            Qt::QueuedConnection);
    }

    void postStatus() {
        if (updateInterval > 0)
            QMetaObject::invokeMethod(q, &Transport::statusUpdate, Qt::QueuedConnection);
    }

    void onStatus(int count) {
        QPointer<Transport> alive(q);
        for (int i = 0; i < count && alive; ++i)
            emit q->statusUpdate();
    }

    void onEnd() {
        const int error = feed->readError();
        held([&] {
            device->transition(Device::Transition::Stop, played.load());
            state = State::Stopped;
        });
        // A handler may close or delete the transport.
        QPointer<Transport> alive(q);
        if (updateInterval > 0)
            emit q->statusUpdate();
        if (alive && error != 0)
            emit q->failed(error);
        if (alive)
            emit q->done();
    }

    // Play at the end: nothing to play, the end is reported again.
    void reportEnd() {
        const std::uint64_t at = session.load();
        QMetaObject::invokeMethod(
            q,
            [this, at] {
                if (session.load() == at)
                    emit q->done();
            },
            Qt::QueuedConnection);
    }

    std::int64_t lengthFrames() const { return device ? device->lengthFrames() : 0; }
};

Transport::Transport(AudioOutputFactory outputs, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>()) {
    d->q = this;
    d->outputs = std::move(outputs);
}

Transport::~Transport() { close(); }

int Transport::open(std::unique_ptr<Device> device, const std::string& path) {
    close();
    if (!device)
        return UnknownDeviceType;
    if (const int error = device->open(path))
        return error;
    auto output = d->outputs ? d->outputs() : std::make_unique<SdlAudioOutput>();
    if (!output)
        return NoAudioOutput;
    d->played = 0;
    device->attachClock(this);
    auto feed = std::make_unique<PlayFeed>(*device, d->played, d->notices());
    feed->setUpdateInterval(d->updateInterval);
    if (const int error = output->open(device->format(), feed.get()))
        return error;
    d->device = std::move(device);
    d->output = std::move(output);
    d->feed = std::move(feed);
    d->state = State::Stopped;
    d->session.fetch_add(1);
    return NoError;
}

int Transport::play() {
    if (d->state == State::NotOpen)
        return NotOpen;
    if (d->state == State::Playing)
        return NoError;
    // A medium that failed is read again from where it stopped.
    if (d->feed->readError() != 0)
        d->seekTo(d->played.load());
    if (d->played.load() >= d->lengthFrames()) {
        d->held([&] { d->state = State::Stopped; });
        d->reportEnd();
        return NoError;
    }
    d->held([&] {
        d->feed->beginPlay();
        d->device->transition(Device::Transition::Play, d->played.load());
        d->state = State::Playing;
    });
    return NoError;
}

int Transport::stop() {
    if (d->state == State::NotOpen)
        return NotOpen;
    const bool wasPlaying = d->state == State::Playing;
    d->held([&] {
        if (d->state != State::Stopped)
            d->device->transition(Device::Transition::Stop, d->played.load());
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
    d->held([&] {
        d->device->transition(Device::Transition::Pause, d->played.load());
        d->state = State::Paused;
    });
    d->postStatus();
    return NoError;
}

int Transport::prev() {
    if (d->state == State::NotOpen)
        return NotOpen;
    d->seekTo(d->device->prevFrame(d->played.load()));
    return NoError;
}

int Transport::next() {
    if (d->state == State::NotOpen)
        return NotOpen;
    d->seekTo(d->device->nextFrame(d->played.load()));
    return NoError;
}

void Transport::close() {
    if (d->state == State::NotOpen)
        return;
    d->output->pause();
    d->feed->park();
    d->device->transition(Device::Transition::Close, d->played.load());
    d->session.fetch_add(1);
    d->output->close();
    d->feed.reset(); // joins the producer
    d->output.reset();
    d->device.reset();
    d->played = 0;
    d->state = State::NotOpen;
}

Transport::State Transport::state() const { return d->state; }

std::int64_t Transport::lengthMs() const { return d->device ? d->device->lengthMs() : 0; }

std::int64_t Transport::positionMs() const {
    if (!d->device)
        return 0;
    const std::int64_t played = d->played.load();
    // The device's own length in ms (a MIDI tempo map) is the position at the end.
    if (played >= d->device->lengthFrames())
        return d->device->lengthMs();
    return std::min(framesToMs(played, d->device->format().sampleRate), d->device->lengthMs());
}

std::int64_t Transport::playedFrames() const { return d->played.load(); }

const Device* Transport::device() const { return d->device.get(); }

AudioOutput* Transport::output() const { return d->output.get(); }

void Transport::setUpdateInterval(int ms) {
    d->updateInterval = std::max(ms, 0);
    if (d->feed)
        d->feed->setUpdateInterval(d->updateInterval);
}

int Transport::updateInterval() const { return d->updateInterval; }

} // namespace media
