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
    Device* device = nullptr; // owned by the feed
    std::unique_ptr<AudioOutput> output;
    PlayFeed::Handle feed; // after output: released first
    State state = State::NotOpen;
    // The device's medium as it was at open, so the owner never asks the device while the
    // producer is reading it.
    AudioFormat format;
    std::int64_t lengthFrames = 0;         // frames
    std::int64_t lengthMs = 0;             // ms
    int updateInterval = 0;                // ms
    bool stuck = false;                    // the producer was found stuck in the device
    std::atomic<std::uint64_t> session{0}; // changes with every command; stale notices drop

    std::int64_t played() const { return feed ? feed->playedFrames() : 0; }

    // Runs `change` with the output paused and the producer parked, then resumes playing.
    // A producer stuck in the device fails the medium instead, and `change` does not run;
    // `starts` says the command would start a play, which the failure then cuts short.
    template <typename Change> bool held(Change change, bool starts = false) {
        output->pause();
        if (!feed->park()) {
            failStuck(starts);
            return false;
        }
        stuck = false;
        change();
        session.fetch_add(1);
        feed->unpark();
        if (state == State::Playing)
            output->resume();
        return true;
    }

    // `where` gives the frame to go to from the current one (Device::prevFrame, nextFrame).
    template <typename Where> bool seekTo(Where where, bool starts = false) {
        return held(
            [&] {
                const std::int64_t frame =
                    std::clamp<std::int64_t>(where(played()), 0, lengthFrames);
                feed->seekTo(frame);
                device->transition(Device::Transition::Seek, frame);
            },
            starts);
    }

    // As a read failure: stopped where it was, failed, and done when a play was cut short.
    // The device is left alone until a park succeeds again.
    void failStuck(bool starts) {
        const bool cut = starts || state == State::Playing;
        state = State::Stopped;
        stuck = true;
        session.fetch_add(1);
        post([this, cut] { report(ReadFailed, cut); });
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
        const bool stopped = held([&] {
            adoptCorrectedLength();
            device->transition(Device::Transition::Stop, played());
            state = State::Stopped;
        });
        if (stopped)
            report(error, true);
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

    // Parked: a medium whose data ended before or after the length its file stated has the
    // device's corrected length, so that the position equals the length at the end.
    void adoptCorrectedLength() {
        const std::int64_t frames = std::max<std::int64_t>(device->lengthFrames(), 0);
        if (frames == lengthFrames)
            return;
        lengthFrames = frames;
        lengthMs = device->lengthMs();
        if (played() > frames)
            feed->seekTo(frames);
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
    auto feed = PlayFeed::make(std::move(device), d->notices());
    // The feed's clock outlives the transport should a stuck producer outlive it. A movie's
    // picture follows it as the output is heard.
    feed->hearThrough(output.get());
    feed->device().attachClock(&feed->clock());
    feed->setUpdateInterval(d->updateInterval);
    feed->start();
    if (const int error = output->open(format, feed.get()))
        return error;
    d->format = format;
    d->lengthFrames = lengthFrames;
    d->lengthMs = lengthMs;
    d->device = &feed->device();
    d->output = std::move(output);
    d->feed = std::move(feed);
    d->state = State::Stopped;
    d->stuck = false;
    d->session.fetch_add(1);
    return NoError;
}

int Transport::play() {
    if (d->state == State::NotOpen)
        return NotOpen;
    if (d->state == State::Playing)
        return NoError;
    // A medium that failed is read again from where it stopped.
    if (d->stuck || d->feed->readError() != 0) {
        if (!d->seekTo([](std::int64_t frame) { return frame; }, true))
            return ReadFailed;
    }
    // A length of 0 is none known yet: the medium is read to find its end.
    if (d->lengthFrames > 0 && d->played() >= d->lengthFrames) {
        if (!d->held([&] { d->state = State::Stopped; }, true))
            return ReadFailed;
        d->reportEnd();
        return NoError;
    }
    const bool played = d->held(
        [&] {
            d->feed->beginPlay();
            d->device->transition(Device::Transition::Play, d->played());
            d->state = State::Playing;
        },
        true);
    return played ? NoError : ReadFailed;
}

int Transport::stop() {
    if (d->state == State::NotOpen)
        return NotOpen;
    const bool wasPlaying = d->state == State::Playing;
    const bool stopped = d->held([&] {
        if (d->state != State::Stopped)
            d->device->transition(Device::Transition::Stop, d->played());
        d->state = State::Stopped;
    });
    if (!stopped)
        return ReadFailed;
    if (wasPlaying)
        d->postStatus();
    return NoError;
}

int Transport::pause() {
    if (d->state == State::NotOpen)
        return NotOpen;
    if (d->state != State::Playing)
        return NoError;
    const bool paused = d->held([&] {
        d->device->transition(Device::Transition::Pause, d->played());
        d->state = State::Paused;
    });
    if (!paused)
        return ReadFailed;
    d->postStatus();
    return NoError;
}

int Transport::prev() {
    if (d->state == State::NotOpen)
        return NotOpen;
    const bool moved =
        d->seekTo([this](std::int64_t frame) { return d->device->prevFrame(frame); });
    return moved ? NoError : ReadFailed;
}

int Transport::next() {
    if (d->state == State::NotOpen)
        return NotOpen;
    const bool moved =
        d->seekTo([this](std::int64_t frame) { return d->device->nextFrame(frame); });
    return moved ? NoError : ReadFailed;
}

void Transport::close() {
    if (d->state == State::NotOpen)
        return;
    d->output->pause();
    // The output closes while the producer makes its way to its park, so that the two waits
    // overlap. A stuck producer is not waited for again; Close still reaches the device, so
    // that what it holds of the owner's thread is let go here.
    if (!d->stuck)
        d->feed->requestPark();
    d->output->close();
    if (!d->stuck)
        d->feed->awaitPark();
    d->device->transition(Device::Transition::Close, d->played());
    d->feed->hearThrough(nullptr); // the device's readers stopped at Close; the output goes
    d->session.fetch_add(1);
    d->feed.reset(); // joins the producer, or leaves a stuck one to free the device
    d->output.reset();
    d->device = nullptr;
    d->stuck = false;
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
    const std::int64_t played = d->played();
    // The device's own length in ms (a MIDI tempo map) is the position at the end.
    if (played >= d->lengthFrames)
        return d->lengthMs;
    return std::min(framesToMs(played, d->format.sampleRate), d->lengthMs);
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

} // namespace media
