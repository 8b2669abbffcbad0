#include "media/errors.h"
#include "media/manual_clock_output.h"
#include "media/play_feed.h"
#include "media/transport.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

using namespace media;

namespace {

// The sample a generated medium holds at `frame`, channel `c`: odd, so never silence.
std::int16_t sampleAt(std::int64_t frame, int c) {
    return std::int16_t(((frame * 7 + c * 1000) % 30000) | 1);
}

// A medium made up in memory: `length` frames of sampleAt(), failing at `failAt` if given.
// Records the transitions it is told of (owner's thread).
class GeneratedDevice : public Device {
public:
    GeneratedDevice(int rate, int channels, std::int64_t length, std::int64_t failAt = -1)
        : format_{rate, channels}, length_(length), failAt_(failAt) {}

    int open(const std::string& path) override { return path == "missing" ? FileNotFound : 0; }
    AudioFormat format() const override { return format_; }
    std::int64_t lengthFrames() const override { return length_; }
    void seek(std::int64_t frame) override { at_ = frame; }
    int read(std::int16_t* out, int frames) override {
        if (failAt_ >= 0 && at_ >= failAt_)
            return -ReadFailed;
        int n = 0;
        for (; n < frames && at_ < length_ && at_ != failAt_; ++n, ++at_)
            for (int c = 0; c < format_.channels; ++c)
                *out++ = sampleAt(at_, c);
        return n;
    }
    void transition(Transition what, std::int64_t) override { transitions->push_back(what); }

    std::shared_ptr<std::vector<Transition>> transitions =
        std::make_shared<std::vector<Transition>>();

private:
    AudioFormat format_;
    std::int64_t length_;
    std::int64_t failAt_;
    std::int64_t at_ = 0; // producer thread
};

// A gate a stuck device's reads wait at, once armed, until the test opens it. Shared, as the
// device may outlive the transport that owned it.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool armed = false;
    bool open = false;
    std::int64_t stuckAt = -1; // frames the device had handed out when a read began to wait
    bool deviceGone = false;

    template <typename Ready> bool await(Ready ready) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), ready);
    }
    template <typename Change> void change(Change change) {
        std::lock_guard lock(mutex);
        change();
        changed.notify_all();
    }
    void arm() {
        change([this] { armed = true; });
    }
    void release() {
        change([this] { open = true; });
    }
    bool awaitStuck() {
        return await([this] { return stuckAt >= 0; });
    }
};

// A generated medium whose reads hang at an armed gate until it opens, as a drive or a reader
// that never returns.
class StuckDevice : public GeneratedDevice {
public:
    static constexpr std::int64_t kLength = 8000 * 10; // frames at 8 kHz mono

    explicit StuckDevice(std::shared_ptr<Gate> gate)
        : GeneratedDevice(8000, 1, kLength), gate_(std::move(gate)) {}
    ~StuckDevice() override {
        gate_->change([this] { gate_->deviceGone = true; });
    }

    void seek(std::int64_t frame) override {
        at_ = frame;
        GeneratedDevice::seek(frame);
    }
    int read(std::int16_t* out, int frames) override {
        std::unique_lock lock(gate_->mutex);
        if (gate_->armed && !gate_->open) {
            gate_->stuckAt = at_;
            gate_->changed.notify_all();
            gate_->changed.wait(lock, [this] { return gate_->open; });
        }
        lock.unlock();
        const int got = GeneratedDevice::read(out, frames);
        at_ += std::max(got, 0);
        return got;
    }

private:
    std::shared_ptr<Gate> gate_;
    std::int64_t at_ = 0; // producer thread
};

// Device calls as they start and end, for a test to wait on.
struct CallLog {
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
    int ended = 0;

    void begin() {
        std::lock_guard lock(mutex);
        ++started;
        changed.notify_all();
    }
    void end() {
        std::lock_guard lock(mutex);
        ++ended;
        changed.notify_all();
    }
    bool awaitStarted(int calls) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return started >= calls; });
    }
    bool inCall() {
        std::lock_guard lock(mutex);
        return started > ended;
    }
};

// A generated medium whose every seek and read takes `callMs`, as a drive spinning up, a
// scratched disc or a sleeping network share.
class SlowDevice : public GeneratedDevice {
public:
    SlowDevice(std::int64_t length, int callMs)
        : GeneratedDevice(8000, 1, length), callMs_(callMs) {}

    void seek(std::int64_t frame) override {
        slowly([&] {
            GeneratedDevice::seek(frame);
            return 0;
        });
    }
    int read(std::int16_t* out, int frames) override {
        return slowly([&] { return GeneratedDevice::read(out, frames); });
    }

    const std::shared_ptr<CallLog> calls = std::make_shared<CallLog>();

private:
    template <typename Call> int slowly(Call call) {
        calls->begin();
        std::this_thread::sleep_for(std::chrono::milliseconds(callMs_));
        const int result = call();
        calls->end();
        return result;
    }
    const int callMs_;
};

// A stuck device that reads the clock it is given from a thread of its own, as a movie's
// picture decoder does, from the clock's arrival until Close.
class ClockReadingDevice : public StuckDevice {
public:
    using StuckDevice::StuckDevice;
    ~ClockReadingDevice() override { stopReader(); }

    void attachClock(const Clock* clock) override {
        reader_ = std::thread([this, clock] {
            while (!quit_) {
                volatile std::int64_t heard = clock->playedFrames();
                (void)heard;
                clockReads->fetch_add(1);
                std::this_thread::yield();
            }
        });
    }
    void transition(Transition what, std::int64_t frame) override {
        if (what == Transition::Close)
            stopReader();
        StuckDevice::transition(what, frame);
    }

    const std::shared_ptr<std::atomic<int>> clockReads = std::make_shared<std::atomic<int>>(0);

private:
    void stopReader() {
        quit_ = true;
        if (reader_.joinable())
            reader_.join();
    }
    std::atomic<bool> quit_{false};
    std::thread reader_;
};

// An output that may fail to open, and whose heard clock reads the frames it counts.
class HeardOutput : public AudioOutput {
public:
    explicit HeardOutput(bool opens) : opens_(opens) {}
    int open(const AudioFormat&, AudioSource*) override { return opens_ ? 0 : int(NoAudioOutput); }
    void resume() override {}
    void pause() override {}
    void close() override {}
    std::int64_t heardFrames(const std::atomic<std::int64_t>& played) const override {
        return opens_ ? played.load() : 0; // a freed output would show here
    }

private:
    const bool opens_;
};

// An output that pulls on a thread of its own, at its own pace, as SDL does: the producer is
// woken only by what render() finds.
class ThreadedOutput : public AudioOutput {
public:
    ~ThreadedOutput() override { close(); }
    int open(const AudioFormat& format, AudioSource* source) override {
        channels_ = format.channels;
        source_ = source;
        puller_ = std::thread([this] { pull(); });
        return 0;
    }
    void resume() override { running_ = true; }
    void pause() override {
        running_ = false;
        std::lock_guard wait(rendering_); // a render under way ends first
    }
    void close() override {
        pause();
        quit_ = true;
        if (puller_.joinable())
            puller_.join();
    }
    std::vector<std::int16_t> heard() {
        std::lock_guard lock(rendering_);
        return heard_;
    }

private:
    void pull() {
        std::vector<std::int16_t> piece;
        while (!quit_) {
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            std::lock_guard lock(rendering_);
            if (!running_)
                continue;
            piece.resize(std::size_t(256) * channels_);
            source_->render(piece.data(), 256);
            for (std::int16_t sample : piece)
                if (sample != 0) // the medium is never silent; underruns are
                    heard_.push_back(sample);
        }
    }

    int channels_ = 1;
    AudioSource* source_ = nullptr;
    std::atomic<bool> running_{false};
    std::atomic<bool> quit_{false};
    std::mutex rendering_;
    std::vector<std::int16_t> heard_;
    std::thread puller_;
};

// A stuck limit for devices that never answer: any limit is reached.
constexpr int kShortStuckMs = 200;

// A transport on a manual clock, with spies on its signals.
struct Rig {
    ManualClockOutput* clock = nullptr;
    Transport transport{ManualClockOutput::factory(clock)};
    QSignalSpy done{&transport, &Transport::done};
    QSignalSpy status{&transport, &Transport::statusUpdate};
    QSignalSpy failed{&transport, &Transport::failed};

    int open(std::int64_t length, int rate = 8000, int channels = 1, std::int64_t failAt = -1) {
        return transport.open(std::make_unique<GeneratedDevice>(rate, channels, length, failAt),
                              "generated");
    }
    // A medium whose reads hang at `gate`; with the gate armed, returns once the first waits.
    bool openStuck(const std::shared_ptr<Gate>& gate) {
        return transport.open(std::make_unique<StuckDevice>(gate), "stuck") == 0 &&
               (!gate->armed || gate->awaitStuck());
    }
    // Lets `frames` frames of time pass and delivers what they caused.
    void advance(std::int64_t frames) {
        if (clock && transport.state() != Transport::State::NotOpen)
            clock->advance(frames);
        QCoreApplication::processEvents();
    }
};

} // namespace

class TestTransport : public QObject {
    Q_OBJECT
private slots:
    void playsToTheEndOnce_data();
    void playsToTheEndOnce();
    void samplesReachTheOutputInOrder();
    void pauseAndResumeKeepThePosition();
    void stopLeavesThePosition();
    void prevAndNextMoveToTheEnds();
    void playAtTheEndReportsTheEndAgain();
    void doneHandlerMayGoBackToTheStart();
    void statusUpdatesFollowPlayedTime_data();
    void statusUpdatesFollowPlayedTime();
    void readFailureStopsWithFailedThenDone();
    void commandsWithNothingOpen_data();
    void commandsWithNothingOpen();
    void openFailuresLeaveNothingOpen();
    void openClosesWhatWasOpen();
    void releasedWhilePlaying();
    void closeDropsWhatWasPending();
    void devicesAreToldOfTransitions();
    void randomCommandSequencesStayConsistent();
    void anOutputOnItsOwnThreadGetsEverySample();
    void slowDevicesPlayWithoutFailing_data();
    void slowDevicesPlayWithoutFailing();
    void aDeviceThatNeverAnswersFails_data();
    void aDeviceThatNeverAnswersFails();
    void aPlayStuckMidwayFailsThenDone();
    void closingLeavesAStuckDeviceToItsProducer_data();
    void closingLeavesAStuckDeviceToItsProducer();
    void theClockIsReadOnlyWhileTheOutputLives_data();
    void theClockIsReadOnlyWhileTheOutputLives();
};

void TestTransport::playsToTheEndOnce_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<qint64>("frames");
    QTest::newRow("one second mono") << 8000 << 1 << qint64(8000);
    QTest::newRow("odd length stereo") << 44100 << 2 << qint64(12345);
    QTest::newRow("ten minutes CD quality") << 44100 << 2 << qint64(44100) * 600;
}

void TestTransport::playsToTheEndOnce() {
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(qint64, frames);
    Rig rig;
    QCOMPARE(rig.open(frames, rate, channels), 0);
    QCOMPARE(rig.transport.lengthMs(), frames * 1000 / rate);
    QCOMPARE(rig.transport.play(), 0);
    rig.advance(frames); // exactly the medium: the end comes with its last frame
    QCOMPARE(rig.transport.positionMs(), rig.transport.lengthMs());
    QCOMPARE(rig.transport.playedFrames(), frames);
    QCOMPARE(rig.done.count(), 1);
    QCOMPARE(rig.transport.state(), Transport::State::Stopped);
    rig.advance(rate);
    QCOMPARE(rig.done.count(), 1);
}

void TestTransport::samplesReachTheOutputInOrder() {
    Rig rig;
    const int channels = 2;
    const std::int64_t frames = 50000; // more than the read-ahead holds
    QCOMPARE(rig.open(frames, 22050, channels), 0);
    rig.clock->setCapture(true);
    rig.transport.play();
    rig.advance(frames + 3000);
    const std::vector<std::int16_t>& heard = rig.clock->captured();
    QCOMPARE(std::int64_t(heard.size()), (frames + 3000) * channels);
    for (std::int64_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            QCOMPARE(heard[std::size_t(f * channels + c)], sampleAt(f, c));
    for (std::size_t i = std::size_t(frames * channels); i < heard.size(); ++i)
        QCOMPARE(heard[i], std::int16_t(0));
}

void TestTransport::pauseAndResumeKeepThePosition() {
    Rig rig;
    rig.open(8000 * 10);
    rig.transport.play();
    rig.advance(8000);
    QCOMPARE(rig.transport.pause(), 0);
    QCOMPARE(rig.transport.state(), Transport::State::Paused);
    rig.advance(8000); // time passes; nothing is pulled
    QCOMPARE(rig.transport.positionMs(), 1000);
    rig.transport.play();
    rig.advance(4000);
    QCOMPARE(rig.transport.positionMs(), 1500);
    QCOMPARE(rig.done.count(), 0);
}

void TestTransport::stopLeavesThePosition() {
    Rig rig;
    rig.open(8000 * 10);
    rig.clock->setCapture(true);
    rig.transport.play();
    rig.advance(2000);
    QCOMPARE(rig.transport.stop(), 0);
    QCOMPARE(rig.transport.state(), Transport::State::Stopped);
    rig.advance(2000);
    QCOMPARE(rig.transport.positionMs(), 250);
    rig.transport.play();
    rig.advance(1);
    QCOMPARE(rig.clock->captured().back(), sampleAt(2000, 0)); // resumes where it stopped
}

void TestTransport::prevAndNextMoveToTheEnds() {
    Rig rig;
    rig.open(8000 * 3);
    rig.clock->setCapture(true);
    rig.transport.play();
    rig.advance(8000);
    QCOMPARE(rig.transport.prev(), 0);
    QCOMPARE(rig.transport.positionMs(), 0);
    QCOMPARE(rig.transport.state(), Transport::State::Playing);
    rig.advance(1);
    QCOMPARE(rig.clock->captured().back(), sampleAt(0, 0));
    QCOMPARE(rig.transport.stop(), 0);
    QCOMPARE(rig.transport.next(), 0);
    QCOMPARE(rig.transport.positionMs(), rig.transport.lengthMs());
    rig.transport.prev();
    QCOMPARE(rig.transport.positionMs(), 0);
    QCOMPARE(rig.done.count(), 0);
}

void TestTransport::playAtTheEndReportsTheEndAgain() {
    Rig rig;
    rig.open(4000);
    rig.transport.next();
    QCOMPARE(rig.transport.play(), 0);
    QCOMPARE(rig.transport.state(), Transport::State::Stopped);
    rig.advance(0);
    QCOMPARE(rig.done.count(), 1);
    QCOMPARE(rig.transport.play(), 0);
    rig.advance(4000);
    QCOMPARE(rig.done.count(), 2);
    QCOMPARE(rig.transport.positionMs(), 500);
    QCOMPARE(rig.clock->pulledFrames(), 0);
}

void TestTransport::doneHandlerMayGoBackToTheStart() {
    Rig rig;
    rig.open(4000);
    // The wave player's handler: at the end, back to the beginning.
    QObject::connect(&rig.transport, &Transport::done, &rig.transport, [&] {
        if (rig.transport.positionMs() == rig.transport.lengthMs())
            rig.transport.prev();
    });
    rig.transport.play();
    rig.advance(5000);
    QCOMPARE(rig.done.count(), 1);
    QCOMPARE(rig.transport.positionMs(), 0);
    rig.transport.play();
    rig.advance(5000);
    QCOMPARE(rig.done.count(), 2);
}

void TestTransport::statusUpdatesFollowPlayedTime_data() {
    QTest::addColumn<int>("interval"); // ms
    QTest::addColumn<int>("step");     // frames per advance at 8 kHz
    QTest::addColumn<int>("played");   // frames before a stop
    QTest::addColumn<int>("expected"); // updates, the one on stopping included
    QTest::newRow("250 ms in small steps") << 250 << 80 << 8000 << 5;
    QTest::newRow("250 ms in one go") << 250 << 8000 << 8000 << 5;
    QTest::newRow("just short of an interval") << 250 << 100 << 1900 << 1;
    QTest::newRow("off") << 0 << 100 << 8000 << 0;
}

void TestTransport::statusUpdatesFollowPlayedTime() {
    QFETCH(int, interval);
    QFETCH(int, step);
    QFETCH(int, played);
    QFETCH(int, expected);
    Rig rig;
    rig.transport.setUpdateInterval(interval);
    rig.open(8000 * 10);
    rig.transport.play();
    for (int at = 0; at < played; at += step)
        rig.advance(step);
    rig.transport.stop();
    rig.advance(0);
    QCOMPARE(rig.status.count(), expected);
    rig.advance(8000); // stopped: no more
    QCOMPARE(rig.status.count(), expected);
}

void TestTransport::readFailureStopsWithFailedThenDone() {
    Rig rig;
    rig.open(8000, 8000, 1, 3000);
    QStringList order;
    QObject::connect(&rig.transport, &Transport::failed, [&] { order << "failed"; });
    QObject::connect(&rig.transport, &Transport::done, [&] { order << "done"; });
    rig.transport.play();
    rig.advance(8000);
    QCOMPARE(order, QStringList({"failed", "done"}));
    QCOMPARE(rig.failed.first().first().toInt(), int(ReadFailed));
    QCOMPARE(rig.transport.playedFrames(), 3000);
    QCOMPARE(rig.transport.state(), Transport::State::Stopped);
}

void TestTransport::commandsWithNothingOpen_data() {
    QTest::addColumn<int>("command");
    for (int i = 0; i < 5; ++i)
        QTest::newRow(qPrintable(QString::number(i))) << i;
}

void TestTransport::commandsWithNothingOpen() {
    QFETCH(int, command);
    Rig rig;
    using Command = int (Transport::*)();
    const Command commands[] = {&Transport::play, &Transport::stop, &Transport::pause,
                                &Transport::prev, &Transport::next};
    QCOMPARE((rig.transport.*commands[command])(), int(NotOpen));
    QCOMPARE(rig.transport.state(), Transport::State::NotOpen);
    QCOMPARE(rig.transport.positionMs(), 0);
    rig.advance(0);
    QCOMPARE(rig.done.count() + rig.status.count(), 0);
}

void TestTransport::openFailuresLeaveNothingOpen() {
    Rig rig;
    QCOMPARE(rig.transport.open(std::make_unique<GeneratedDevice>(8000, 1, 100), "missing"),
             int(FileNotFound));
    QCOMPARE(rig.transport.state(), Transport::State::NotOpen);
    Transport silent([] { return std::unique_ptr<AudioOutput>(); });
    QCOMPARE(silent.open(std::make_unique<GeneratedDevice>(8000, 1, 100), "x"), int(NoAudioOutput));
    QCOMPARE(silent.state(), Transport::State::NotOpen);
    QCOMPARE(silent.lengthMs(), 0);
}

void TestTransport::openClosesWhatWasOpen() {
    Rig rig;
    auto first = std::make_unique<GeneratedDevice>(8000, 1, 8000);
    const auto told = first->transitions;
    rig.transport.open(std::move(first), "a");
    rig.transport.play();
    rig.advance(4000);
    QCOMPARE(rig.open(16000), 0);
    QCOMPARE(told->back(), Device::Transition::Close);
    QCOMPARE(rig.transport.state(), Transport::State::Stopped);
    QCOMPARE(rig.transport.positionMs(), 0);
    QCOMPARE(rig.transport.lengthMs(), 2000);
    rig.advance(8000);
    QCOMPARE(rig.done.count(), 0);
}

void TestTransport::releasedWhilePlaying() {
    auto rig = std::make_unique<Rig>();
    rig->open(8000 * 60, 48000, 2);
    rig->transport.play();
    rig->advance(5000);
    rig.reset();
    QCoreApplication::processEvents(); // nothing queued for it may arrive
}

void TestTransport::closeDropsWhatWasPending() {
    Rig rig;
    rig.transport.setUpdateInterval(100);
    rig.open(4000);
    rig.transport.play();
    rig.clock->advance(5000); // the end and updates are queued, not yet delivered
    rig.transport.close();
    rig.advance(0);
    QCOMPARE(rig.done.count() + rig.status.count(), 0);
}

void TestTransport::devicesAreToldOfTransitions() {
    Rig rig;
    auto device = std::make_unique<GeneratedDevice>(8000, 1, 8000);
    const auto told = device->transitions;
    rig.transport.open(std::move(device), "x");
    rig.transport.play();
    rig.transport.pause();
    rig.transport.play();
    rig.transport.prev();
    rig.transport.stop();
    rig.transport.play();
    rig.advance(9000);
    rig.transport.close();
    using T = Device::Transition;
    const std::vector<T> expected{T::Play, T::Pause, T::Play, T::Seek,
                                  T::Stop, T::Play,  T::Stop, T::Close};
    QVERIFY(*told == expected);
}

// The state each command leads to, as the transport documents it.
static Transport::State expectedAfter(int command, const Transport& t, Transport::State before,
                                      std::int64_t length) {
    using S = Transport::State;
    if (before == S::NotOpen)
        return S::NotOpen;
    switch (command) {
    case 1:
        if (before == S::Playing)
            return S::Playing; // even at the end, until the output has caught up
        return t.playedFrames() >= length ? S::Stopped : S::Playing;
    case 2:
        return before == S::Playing ? S::Paused : before;
    case 3:
        return S::Stopped;
    default:
        return before; // prev, next
    }
}

void TestTransport::randomCommandSequencesStayConsistent() {
    using S = Transport::State;
    std::mt19937 random(20261214);
    for (int sequence = 0; sequence < 300; ++sequence) {
        Rig rig;
        rig.transport.setUpdateInterval(int(random() % 3) * 100);
        int plays = 0;
        std::int64_t length = 0; // frames
        for (int step = 0; step < 30; ++step) {
            const S before = rig.transport.state();
            const int command = int(random() % 9);
            int result = 0;
            switch (command) {
            case 0: {
                length = std::int64_t(random() % 20000);
                QCOMPARE(rig.open(length, 8000, 1 + int(random() % 2)), 0);
                QCOMPARE(rig.transport.state(), S::Stopped);
                QCOMPARE(rig.transport.positionMs(), 0);
                continue;
            }
            case 1:
                plays += before != S::NotOpen;
                result = rig.transport.play();
                break;
            case 2:
                result = rig.transport.pause();
                break;
            case 3:
                result = rig.transport.stop();
                break;
            case 4:
                result = rig.transport.prev();
                break;
            case 5:
                result = rig.transport.next();
                break;
            case 6:
                rig.transport.close();
                QCOMPARE(rig.transport.state(), S::NotOpen);
                continue;
            default: {
                const std::int64_t from = rig.transport.playedFrames();
                const std::int64_t frames = std::int64_t(random() % 6000);
                rig.advance(frames);
                if (before == S::Playing) { // no underrun: every frame pulled was played
                    QCOMPARE(rig.transport.playedFrames(), std::min(length, from + frames));
                    if (from + frames >= length)
                        QCOMPARE(rig.transport.state(), S::Stopped);
                }
                continue;
            }
            }
            QCOMPARE(result, before == S::NotOpen ? int(NotOpen) : 0);
            QCOMPARE(rig.transport.state(), expectedAfter(command, rig.transport, before, length));
            if (before != S::NotOpen && command == 4)
                QCOMPARE(rig.transport.positionMs(), 0);
            if (before != S::NotOpen && command == 5)
                QCOMPARE(rig.transport.positionMs(), rig.transport.lengthMs());
            QCOMPARE(rig.transport.device() != nullptr, rig.transport.state() != S::NotOpen);
            QVERIFY(rig.transport.positionMs() <= rig.transport.lengthMs());
        }
        rig.advance(0);
        QVERIFY(rig.done.count() <= plays);
    }
}

void TestTransport::anOutputOnItsOwnThreadGetsEverySample() {
    ThreadedOutput* output = nullptr;
    Transport transport([&output] {
        auto made = std::make_unique<ThreadedOutput>();
        output = made.get();
        return made;
    });
    QSignalSpy done(&transport, &Transport::done);
    const std::int64_t frames = 8000 * 12; // the read-ahead refilled many times
    QCOMPARE(transport.open(std::make_unique<GeneratedDevice>(8000, 2, frames), "x"), 0);
    QCOMPARE(transport.play(), 0);
    QVERIFY(done.wait(60000));
    QCOMPARE(transport.positionMs(), 12000);
    const std::vector<std::int16_t> heard = output->heard();
    QCOMPARE(std::int64_t(heard.size()), frames * 2);
    for (std::int64_t f = 0; f < frames; ++f)
        for (int c = 0; c < 2; ++c)
            QCOMPARE(heard[std::size_t(f * 2 + c)], sampleAt(f, c));
}

void TestTransport::slowDevicesPlayWithoutFailing_data() {
    QTest::addColumn<int>("callMs");
    QTest::newRow("150 ms a call") << 150;
    QTest::newRow("1 s a call") << 1000;
    QTest::newRow("5 s a call") << 5000;
}

void TestTransport::slowDevicesPlayWithoutFailing() {
    QFETCH(int, callMs);
    constexpr std::int64_t kLength = 4000; // frames at 8 kHz: one read holds it all
    Rig rig;
    auto device = std::make_unique<SlowDevice>(kLength, callMs);
    const auto calls = device->calls;
    const auto told = device->transitions;
    QCOMPARE(rig.transport.open(std::move(device), "slow"), 0);
    // Every command is issued while the device's first read is under way, and takes effect at
    // once: the state and position asked for, no error.
    QVERIFY(calls->awaitStarted(1));
    QCOMPARE(rig.transport.play(), 0);
    QCOMPARE(rig.transport.state(), Transport::State::Playing);
    QCOMPARE(rig.transport.pause(), 0);
    QCOMPARE(rig.transport.state(), Transport::State::Paused);
    QCOMPARE(rig.transport.next(), 0);
    QCOMPARE(rig.transport.positionMs(), rig.transport.lengthMs());
    QCOMPARE(rig.transport.prev(), 0);
    QCOMPARE(rig.transport.positionMs(), 0);
    QCOMPARE(rig.transport.stop(), 0);
    QCOMPARE(rig.transport.state(), Transport::State::Stopped);
    QVERIFY(calls->inCall()); // still the first read
    // Play from the start once the device answers: every frame, in order, then done.
    rig.clock->setCapture(true);
    QCOMPARE(rig.transport.play(), 0);
    rig.advance(kLength + 1000);
    QCOMPARE(rig.done.count(), 1);
    QCOMPARE(rig.failed.count(), 0);
    QCOMPARE(rig.transport.positionMs(), rig.transport.lengthMs());
    const auto& heard = rig.clock->captured();
    QCOMPARE(heard.front(), sampleAt(0, 0));
    QCOMPARE(std::count_if(heard.begin(), heard.end(), [](std::int16_t s) { return s != 0; }),
             kLength);
    using T = Device::Transition;
    const std::vector<T> expected{T::Play, T::Pause, T::Seek, T::Seek, T::Stop, T::Play, T::Stop};
    QVERIFY(*told == expected);
}

void TestTransport::aDeviceThatNeverAnswersFails_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("cutsAPlay"); // done follows failed
    QTest::newRow("none") << -1 << false;
    QTest::newRow("play") << 0 << true;
    QTest::newRow("stop") << 1 << false;
    QTest::newRow("prev") << 2 << false;
    QTest::newRow("next") << 3 << false;
}

void TestTransport::aDeviceThatNeverAnswersFails() {
    QFETCH(int, command);
    QFETCH(bool, cutsAPlay);
    using Command = int (Transport::*)();
    const Command commands[] = {&Transport::play, &Transport::stop, &Transport::prev,
                                &Transport::next};
    Rig rig;
    rig.transport.setStuckLimit(kShortStuckMs);
    auto gate = std::make_shared<Gate>();
    gate->arm();
    QStringList order;
    QObject::connect(&rig.transport, &Transport::failed, [&] { order << "failed"; });
    QObject::connect(&rig.transport, &Transport::done, [&] { order << "done"; });
    QVERIFY(rig.openStuck(gate)); // stuck in its first read, at open
    if (command >= 0)
        QCOMPARE((rig.transport.*commands[command])(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(rig.failed.count(), 1, 20000);
    rig.advance(0);
    QCOMPARE(order, cutsAPlay ? QStringList({"failed", "done"}) : QStringList({"failed"}));
    QCOMPARE(rig.failed.first().first().toInt(), int(ReadFailed));
    QCOMPARE(rig.transport.state(), Transport::State::Stopped);
    // Later commands drop nothing reported, and report nothing more while nothing plays.
    QCOMPARE(rig.transport.next(), 0);
    QCOMPARE(rig.transport.prev(), 0);
    rig.advance(0);
    QCOMPARE(rig.failed.count(), 1);
    // A play while the call still hangs is cut short again.
    QCOMPARE(rig.transport.play(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(rig.done.count(), cutsAPlay ? 2 : 1, 20000);
    QCOMPARE(rig.failed.count(), 2);
    // Once the device answers again, the medium plays from where it was.
    gate->release();
    rig.transport.setStuckLimit(PlayFeed::kStuckMs); // however busy the machine
    rig.clock->setCapture(true);
    QCOMPARE(rig.transport.play(), 0);
    rig.advance(StuckDevice::kLength);
    QCOMPARE(rig.transport.positionMs(), rig.transport.lengthMs());
    QCOMPARE(rig.clock->captured().front(), sampleAt(0, 0));
    QCOMPARE(rig.clock->captured().back(), sampleAt(StuckDevice::kLength - 1, 0));
    QCOMPARE(rig.failed.count(), 2);
}

void TestTransport::aPlayStuckMidwayFailsThenDone() {
    Rig rig;
    rig.transport.setUpdateInterval(100);
    auto gate = std::make_shared<Gate>();
    QVERIFY(rig.openStuck(gate));
    QStringList order;
    QObject::connect(&rig.transport, &Transport::failed, [&] { order << "failed"; });
    QObject::connect(&rig.transport, &Transport::done, [&] { order << "done"; });
    QObject::connect(&rig.transport, &Transport::statusUpdate, [&] { order << "status"; });
    auto device = rig.transport.device();
    QCOMPARE(rig.transport.play(), 0);
    rig.advance(4000);
    gate->arm();
    rig.transport.setStuckLimit(kShortStuckMs); // from here on only the gate holds a call up
    // What was read ahead plays out; then the output waits for the producer until the call
    // counts as stuck, and renders silence.
    rig.advance(StuckDevice::kLength);
    QVERIFY(gate->awaitStuck());
    QCOMPARE(rig.transport.playedFrames(), gate->stuckAt);
    QVERIFY(rig.transport.playedFrames() < StuckDevice::kLength);
    QTRY_COMPARE_WITH_TIMEOUT(rig.done.count(), 1, 20000);
    QCOMPARE(order.mid(order.size() - 3), QStringList({"status", "failed", "done"}));
    QCOMPARE(order.count("failed") + order.count("done"), 2);
    QCOMPARE(rig.transport.state(), Transport::State::Stopped);
    QCOMPARE(rig.transport.playedFrames(), gate->stuckAt);
    // The device was told of the stop: a movie stops asking for frames.
    const auto& told = *static_cast<const GeneratedDevice*>(device)->transitions;
    QCOMPARE(told.back(), Device::Transition::Stop);
    QCOMPARE(rig.transport.pause(), 0); // nothing playing: nothing changes
    QCOMPARE(rig.transport.state(), Transport::State::Stopped);
    gate->release();
}

void TestTransport::closingLeavesAStuckDeviceToItsProducer_data() {
    QTest::addColumn<bool>("destroy"); // the transport itself goes, as with its window
    QTest::addColumn<bool>("playing");
    QTest::newRow("close while stopped") << false << false;
    QTest::newRow("close while playing") << false << true;
    QTest::newRow("destroy while stopped") << true << false;
    QTest::newRow("destroy while playing") << true << true;
}

void TestTransport::closingLeavesAStuckDeviceToItsProducer() {
    QFETCH(bool, destroy);
    QFETCH(bool, playing);
    auto rig = std::make_unique<Rig>();
    auto gate = std::make_shared<Gate>();
    gate->arm();
    QVERIFY(rig->openStuck(gate));
    if (playing)
        QCOMPARE(rig->transport.play(), 0);
    if (destroy) {
        rig.reset();
    } else {
        rig->transport.close();
        QCOMPARE(rig->transport.state(), Transport::State::NotOpen);
        QCOMPARE(rig->transport.device(), nullptr);
    }
    QCoreApplication::processEvents();
    {
        std::lock_guard lock(gate->mutex);
        QVERIFY(!gate->deviceGone); // still in the read
    }
    gate->release();
    // The producer frees the device once its read returns, and touches nothing of the
    // transport: the sanitizers would tell.
    QVERIFY(gate->await([&] { return gate->deviceGone; }));
    QCoreApplication::processEvents(); // nothing of the closed medium arrives
    if (rig)
        QCOMPARE(rig->done.count() + rig->status.count() + rig->failed.count(), 0);
}

void TestTransport::theClockIsReadOnlyWhileTheOutputLives_data() {
    QTest::addColumn<bool>("outputOpens");
    QTest::newRow("the output fails to open") << false;
    QTest::newRow("the output opens, then the medium is closed") << true;
}

void TestTransport::theClockIsReadOnlyWhileTheOutputLives() {
    QFETCH(bool, outputOpens);
    auto gate = std::make_shared<Gate>();
    gate->arm(); // the first read hangs until the end of the test
    auto device = std::make_unique<ClockReadingDevice>(gate);
    const auto reads = device->clockReads;
    const auto told = device->transitions;
    Transport transport([outputOpens]() -> std::unique_ptr<AudioOutput> {
        return std::make_unique<HeardOutput>(outputOpens);
    });
    const int opened = transport.open(std::move(device), "clocked");
    if (outputOpens) {
        QCOMPARE(opened, 0);
        QCOMPARE(transport.play(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(reads->load() > 0, 20000); // read through the output
        transport.close();
    } else {
        QCOMPARE(opened, int(NoAudioOutput));
    }
    // The device was closed, its reader stopped, before the clock's output went.
    QVERIFY(!told->empty());
    QCOMPARE(told->back(), Device::Transition::Close);
    const int readsAtClose = reads->load();
    QCOMPARE(transport.state(), Transport::State::NotOpen);
    gate->release();
    QVERIFY(gate->await([&] { return gate->deviceGone; }));
    QCOMPARE(reads->load(), readsAtClose);
}

QTEST_GUILESS_MAIN(TestTransport)
#include "tst_transport.moc"
