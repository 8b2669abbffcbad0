#include "transport.h"

#include "errors.h"
#include "heard_clock.h"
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
    // The device's medium as it was at open, so the owner never asks the device while the
    // producer is reading it.
    AudioFormat format;
    std::int64_t lengthFrames = 0;         // frames
    std::int64_t lengthMs = 0;             // ms
    int updateInterval = 0;                // ms
    std::atomic<std::int64_t> played{0};   // frames
    std::atomic<std::uint64_t> session{0}; // changes with every command; stale notices drop
    HeardClock heard{played};              // what a movie's picture follows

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

    // `where` gives the frame to go to from the current one (Device::prevFrame, nextFrame).
    template <typename Where> void seekTo(Where where) {
        held([&] {
            const std::int64_t frame =
                std::clamp<std::int64_t>(where(played.load()), 0, lengthFrames);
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
                if (session.load() == at)
                    f();
            },
            Qt::QueuedConnection);
    }

    void postStatus() {
        if (updateInterval > 0)
            post([this] { emit q->statusUpdate(); });
    }

    void onStatus(int count) {
        QPointer<Transport> alive(q);
        for (int i = 0; i < count && alive && state == State::Playing; ++i)
            emit q->statusUpdate();
    }

    void onEnd() {
        if (state != State::Playing)
            return;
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
        post([this] { emit q->done(); });
    }
};

Transport::Transport(AudioOutputFactory outputs, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>()) {
    d->q = this;
    d->outputs = std::move(outputs);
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
    const std::int64_t lengthFrames = std::max<std::int64_t>(device->lengthFrames(), 0);
    const std::int64_t lengthMs = device->lengthMs();
    d->played = 0;
    device->attachClock(&d->heard);
    auto feed = std::make_unique<PlayFeed>(*device, d->played, d->notices());
    feed->setUpdateInterval(d->updateInterval);
    if (const int error = output->open(format, feed.get()))
        return error;
    d->format = format;
    d->lengthFrames = lengthFrames;
    d->lengthMs = lengthMs;
    d->device = std::move(device);
    d->output = std::move(output);
    d->heard.setOutput(d->output.get());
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
        d->seekTo([](std::int64_t frame) { return frame; });
    if (d->played.load() >= d->lengthFrames) {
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
    d->output->pause();
    d->feed->park();
    d->device->transition(Device::Transition::Close, d->played.load());
    d->session.fetch_add(1);
    d->output->close();
    d->feed.reset(); // joins the producer
    d->heard.setOutput(nullptr);
    d->output.reset();
    d->device.reset();
    d->played = 0;
    d->state = State::NotOpen;
}

Transport::State Transport::state() const {
    return d->state;
}

std::int64_t Transport::lengthMs() const {
    return d->device ? d->lengthMs : 0;
}

std::int64_t Transport::positionMs() const {
    if (!d->device)
        return 0;
    const std::int64_t played = d->played.load();
    // The device's own length in ms (a MIDI tempo map) is the position at the end.
    if (played >= d->lengthFrames)
        return d->lengthMs;
    return std::min(framesToMs(played, d->format.sampleRate), d->lengthMs);
}

std::int64_t Transport::playedFrames() const {
    return d->played.load();
}

const Device* Transport::device() const {
    return d->device.get();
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

} // namespace media
