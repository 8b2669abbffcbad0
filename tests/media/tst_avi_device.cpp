// The movie device through the Device interface, with a clock the test moves by hand and a
// sink that records what the window would be told.
#include "media/avi_device.h"
#include "media/avi_errors.h"
#include "media/errors.h"
#include "media/wave_device.h"
#include "support/avi_writer.h"
#include "support/mp3_writer.h"
#include "support/played.h"

#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

using media::AviDevice;
using support::AviMovie;
using support::AviSound;
using support::AviVideo;

namespace {

constexpr int kFps = 20;
constexpr int kFrames = 40; // 2 s
constexpr int kToneRate = 22050;

class ManualClock : public media::Clock {
public:
    std::int64_t playedFrames() const override { return frames.load(); }
    std::atomic<std::int64_t> frames{0};
};

struct RecordingSink : media::VideoSink {
    void attach(media::VideoFeed*, const std::string& t, int w, int h) override {
        title = t;
        width = w;
        height = h;
    }
    void started() override { ++starts; }
    void halted() override { ++halts; }
    void seeked() override { ++seeks; }
    void detach() override { ++detaches; }
    std::string title;
    int width = 0, height = 0, starts = 0, halts = 0, seeks = 0, detaches = 0;
};

int numberOf(const media::VideoFrame& f) {
    return support::aviFrameNumber(f.pixels.data(), f.width, f.height, f.stride);
}

// The frame whose time stamp is the latest at or before `ms`.
int frameDueAt(std::int64_t ms) {
    return int(std::min<std::int64_t>(ms * kFps / 1000, kFrames - 1));
}

// Plays `device` as the transport would: the producer reads ahead of the clock, the GUI takes
// the frame due. Records every frame number shown.
class Player {
public:
    Player(AviDevice& device, ManualClock& clock) : device_(device), clock_(clock) {
        device_.attachClock(&clock_);
    }

    // Reads sound up to `aheadMs` past the clock, as a ring buffer would hold it.
    void produce(std::int64_t aheadMs = 250) {
        const int rate = device_.format().sampleRate;
        const std::int64_t target = clock_.frames + media::msToFrames(aheadMs, rate);
        std::vector<std::int16_t> buffer(1024 * std::size_t(device_.format().channels));
        while (read_ < target) {
            const int got = device_.read(buffer.data(), 1024);
            if (got <= 0) {
                lastRead = got;
                return;
            }
            samples.insert(samples.end(), buffer.begin(),
                           buffer.begin() + got * device_.format().channels);
            read_ += got;
        }
    }

    // Moves the clock to `ms` and takes what is due once decoding has caught up; returns
    // whether the frame on show is then `expected`.
    bool showAt(std::int64_t ms, int expected) {
        clock_.frames = media::msToFrames(ms, device_.format().sampleRate);
        produce();
        while (settle()) {
            auto f = device_.takeDueFrame();
            if (!f)
                break;
            shown.push_back(numberOf(*f));
        }
        return !shown.empty() && shown.back() == expected;
    }

    bool settle() const { return device_.waitPictureSettled(10000); }

    void seek(std::int64_t frame) {
        device_.seek(frame);
        read_ = frame;
        samples.clear();
        clock_.frames = frame;
    }

    std::int64_t read() const { return read_; }

    std::vector<int> shown;
    std::vector<std::int16_t> samples;
    int lastRead = 1;

private:
    AviDevice& device_;
    ManualClock& clock_;
    std::int64_t read_ = 0;
};

// A movie device with a sink that records (or none), played by hand.
struct Rig {
    explicit Rig(bool picture = true) : device(picture ? &sink : nullptr) {}
    RecordingSink sink;
    AviDevice device;
    ManualClock clock;
    Player player{device, clock};
};

bool strictlyRising(const std::vector<int>& v) {
    return std::adjacent_find(v.begin(), v.end(), std::greater_equal<int>()) == v.end();
}

// The tone the fixtures carry, at frame `i` of `rate`.
int toneAt(std::int64_t i, int rate) {
    return int(8000 * std::sin(2 * std::numbers::pi * 440 * double(i) / rate));
}

} // namespace

class TestAviDevice : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void opens_data();
    void opens();
    void showsEachFrameAtItsTime_data();
    void showsEachFrameAtItsTime();
    void playsEveryCodec_data();
    void playsEveryCodec();
    void seekShowsTheFrameThereOnce_data();
    void seekShowsTheFrameThereOnce();
    void soundAfterSeekIsTheToneThere();
    void lateDecodingCatchesUp();
    void pauseShowsNothingNew();
    void tellsWhenTheNextFrameIsDue();
    void transitionsReachTheSink();
    void noSinkPlaysSoundOnly();
    void mp3ChangingChannelsOrRatePlaysWhole_data();
    void mp3ChangingChannelsOrRatePlaysWhole();

private:
    QString path(const char* name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

void TestAviDevice::initTestCase() {
    QVERIFY(dir_.isValid());
    support::quietFfmpegLog();
    QCOMPARE(support::writeTestMovies(dir_.path().toStdString()), std::string());
    // Tall enough to decode on FFmpeg's frame threads, which hold frames back.
    AviMovie tall;
    tall.video = AviVideo::Mpeg4;
    tall.width = 1280;
    tall.height = 720;
    QCOMPARE(support::writeAvi(path("mpeg4-720.avi").toStdString(), tall), std::string());
}

void TestAviDevice::opens_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("width");
    QTest::addRow("MJPEG with sound") << "mjpeg.avi" << kToneRate << 160;
    QTest::addRow("MPEG-4 with sound") << "mpeg4.avi" << 44100 << 160;
    QTest::addRow("picture only") << "silent.avi" << AviDevice::kSilentRate << 160;
    QTest::addRow("sound only") << "sound.avi" << kToneRate << 0;
}

void TestAviDevice::opens() {
    QFETCH(QString, file);
    QFETCH(int, rate);
    QFETCH(int, width);
    RecordingSink sink;
    {
        AviDevice device(&sink);
        QCOMPARE(device.open(path(qPrintable(file)).toStdString()), 0);
        QCOMPARE(device.format().sampleRate, rate);
        QCOMPARE(device.format().channels, 1);
        QCOMPARE(device.lengthMs(), 2000);
        QCOMPARE(device.width(), width);
        // The window is told the file's name without its folder and the natural size.
        QCOMPARE(sink.title, width ? file.toStdString() : std::string());
        QCOMPARE(sink.width, width);
        QCOMPARE(sink.height, width ? 120 : 0);
    }
    QCOMPARE(sink.detaches, width ? 1 : 0);
}

void TestAviDevice::showsEachFrameAtItsTime_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("stepMs");
    QTest::addRow("MJPEG, every 10 ms") << "mjpeg.avi" << 10;
    QTest::addRow("MJPEG, every 120 ms: late frames dropped") << "mjpeg.avi" << 120;
    QTest::addRow("MPEG-4, every 10 ms") << "mpeg4.avi" << 10;
    QTest::addRow("MPEG-4, every 130 ms") << "mpeg4.avi" << 130;
    QTest::addRow("picture only, every 10 ms") << "silent.avi" << 10;
    QTest::addRow("MPEG-4 720 lines, every 10 ms") << "mpeg4-720.avi" << 10;
    QTest::addRow("MPEG-4 720 lines, every 130 ms") << "mpeg4-720.avi" << 130;
}

void TestAviDevice::showsEachFrameAtItsTime() {
    QFETCH(QString, file);
    QFETCH(int, stepMs);
    Rig rig;
    auto& [sink, device, clock, player] = rig;
    QCOMPARE(device.open(path(qPrintable(file)).toStdString()), 0);
    std::vector<int> due;
    for (std::int64_t ms = 0; ms <= 2000; ms += stepMs) {
        QVERIFY2(player.showAt(ms, frameDueAt(ms)), qPrintable(QString("at %1 ms").arg(ms)));
        if (due.empty() || due.back() != frameDueAt(ms))
            due.push_back(frameDueAt(ms));
    }
    // Frames come in order, each once, and a frame overtaken before it was shown never shows.
    QVERIFY(strictlyRising(player.shown));
    QCOMPARE(player.shown, due);
    // The sound ends exactly at the length.
    clock.frames = device.lengthFrames();
    player.produce();
    QCOMPARE(player.read(), device.lengthFrames());
    QCOMPARE(player.lastRead, 0);
}

void TestAviDevice::playsEveryCodec_data() {
    QTest::addColumn<AviVideo>("video");
    QTest::addColumn<AviSound>("sound");
    QTest::addColumn<int>("channels");
    QTest::addRow("H.264, MP3") << AviVideo::H264 << AviSound::Mp3 << 1;
    QTest::addRow("Cinepak, MS ADPCM stereo") << AviVideo::Cinepak << AviSound::AdpcmMs << 2;
    QTest::addRow("MS Video 1, PCM stereo") << AviVideo::MsVideo1 << AviSound::Pcm << 2;
    QTest::addRow("MPEG-4, MP3 stereo") << AviVideo::Mpeg4 << AviSound::Mp3 << 2;
}

void TestAviDevice::playsEveryCodec() {
    QFETCH(AviVideo, video);
    QFETCH(AviSound, sound);
    QFETCH(int, channels);
    AviMovie movie;
    movie.video = video;
    movie.sound = sound;
    movie.channels = channels;
    movie.fps = kFps;
    movie.frames = kFrames;
    const QString file = path(QTest::currentDataTag()) + ".avi";
    QCOMPARE(support::writeAvi(file.toStdString(), movie), std::string());
    Rig rig;
    auto& [sink, device, clock, player] = rig;
    QCOMPARE(device.open(file.toStdString()), 0);
    QCOMPARE(device.format(), (media::AudioFormat{kToneRate, channels}));
    // Whole encoder frames of sound may run a little past the picture.
    QVERIFY2(device.lengthMs() >= 2000 && device.lengthMs() < 2150,
             qPrintable(QString::number(device.lengthMs())));
    for (std::int64_t ms = 0; ms < 2000; ms += 50)
        QVERIFY2(player.showAt(ms, frameDueAt(ms)), qPrintable(QString("at %1 ms").arg(ms)));
    QVERIFY(strictlyRising(player.shown));
    // The tone is there, at its loudness, through the middle of the movie.
    clock.frames = device.lengthFrames();
    player.produce();
    QCOMPARE(player.read(), device.lengthFrames());
    const int second = kToneRate * channels; // samples
    const auto middle = player.samples.begin() + second / 5;
    const double power = std::inner_product(middle, middle + second, middle, 0.0) / second;
    QVERIFY2(std::abs(std::sqrt(power) - 8000 / std::numbers::sqrt2) < 600,
             qPrintable(QString::number(std::sqrt(power))));
}

void TestAviDevice::seekShowsTheFrameThereOnce_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("toMs");
    QTest::addRow("MJPEG back to the start (Prev)") << "mjpeg.avi" << 0;
    QTest::addRow("MJPEG back to the middle") << "mjpeg.avi" << 525;
    QTest::addRow("MJPEG forward") << "mjpeg.avi" << 1640;
    QTest::addRow("MPEG-4 between key frames") << "mpeg4.avi" << 775;
    QTest::addRow("MPEG-4 back to the start") << "mpeg4.avi" << 0;
    QTest::addRow("MPEG-4 720 lines between key frames") << "mpeg4-720.avi" << 775;
    QTest::addRow("MPEG-4 720 lines back to the start") << "mpeg4-720.avi" << 0;
    QTest::addRow("MPEG-4 720 lines forward") << "mpeg4-720.avi" << 1640;
}

void TestAviDevice::seekShowsTheFrameThereOnce() {
    QFETCH(QString, file);
    QFETCH(int, toMs);
    Rig rig;
    auto& [sink, seen, clock, player] = rig;
    QCOMPARE(seen.open(path(qPrintable(file)).toStdString()), 0);
    for (std::int64_t ms = 0; ms <= 1000; ms += 50)
        QVERIFY(player.showAt(ms, frameDueAt(ms)));
    player.shown.clear();
    player.seek(media::msToFrames(toMs, seen.format().sampleRate));
    for (std::int64_t ms = toMs; ms <= toMs + 300; ms += 10)
        QVERIFY2(player.showAt(ms, frameDueAt(ms)), qPrintable(QString("at %1 ms").arg(ms)));
    // The first frame after the seek is the one due there, and none shows twice.
    QCOMPARE(player.shown.front(), frameDueAt(toMs));
    QVERIFY(strictlyRising(player.shown));
}

void TestAviDevice::soundAfterSeekIsTheToneThere() {
    Rig rig(false);
    auto& [sink, device, clock, player] = rig;
    QCOMPARE(device.open(path("mjpeg.avi").toStdString()), 0);
    for (int ms : {0, 1234, 480, 1990}) {
        const std::int64_t frame = media::msToFrames(ms, kToneRate);
        player.seek(frame);
        player.produce(5);
        QVERIFY(!player.samples.empty());
        for (int i = 0; i < 100 && i < int(player.samples.size()); ++i)
            QVERIFY2(std::abs(player.samples[i] - toneAt(frame + i, kToneRate)) <= 1,
                     qPrintable(QString("sample %1 after %2 ms").arg(i).arg(ms)));
    }
}

void TestAviDevice::lateDecodingCatchesUp() {
    Rig rig;
    auto& [sink, device, clock, player] = rig;
    QCOMPARE(device.open(path("mpeg4.avi").toStdString()), 0);
    // The clock is 1.5 s on before the first packet is decoded: the picture jumps to the frame
    // due rather than play the 30 late ones on the way and lag behind.
    QVERIFY(player.showAt(1500, 30));
    QCOMPARE(player.shown, std::vector<int>{30});
    QVERIFY(player.showAt(1550, 31));
}

void TestAviDevice::pauseShowsNothingNew() {
    Rig rig;
    auto& [sink, device, clock, player] = rig;
    QCOMPARE(device.open(path("mjpeg.avi").toStdString()), 0);
    QVERIFY(player.showAt(700, 14));
    player.produce(1000); // the producer fills ahead; the clock stands still
    QVERIFY(player.settle());
    QVERIFY(!device.takeDueFrame());
    QVERIFY(player.showAt(760, 15));
}

void TestAviDevice::tellsWhenTheNextFrameIsDue() {
    Rig rig;
    auto& [sink, device, clock, player] = rig;
    QCOMPARE(device.open(path("mjpeg.avi").toStdString()), 0);
    QCOMPARE(device.msUntilNextFrame(), -1); // nothing read, nothing decoded
    QVERIFY(player.showAt(0, 0));
    QCOMPARE(device.msUntilNextFrame(), 50); // frame 1, at 20 frames a second
    clock.frames = media::msToFrames(20, kToneRate);
    QCOMPARE(device.msUntilNextFrame(), 30);
    clock.frames = media::msToFrames(75, kToneRate);
    QCOMPARE(device.msUntilNextFrame(), 0); // due, not yet taken
    QVERIFY(player.showAt(75, 1));
    QCOMPARE(device.msUntilNextFrame(), 25);
}

void TestAviDevice::transitionsReachTheSink() {
    RecordingSink sink;
    AviDevice device(&sink);
    QCOMPARE(device.open(path("mjpeg.avi").toStdString()), 0);
    using T = media::Device::Transition;
    for (T t : {T::Play, T::Pause, T::Play, T::Stop, T::Seek})
        device.transition(t, 0);
    QCOMPARE(sink.starts, 2);
    QCOMPARE(sink.halts, 2);
    QCOMPARE(sink.seeks, 1);
    device.transition(T::Close, 0);
    device.transition(T::Play, 0); // the sink is no longer told anything
    QCOMPARE(sink.detaches, 1);
    QCOMPARE(sink.starts, 2);
}

void TestAviDevice::noSinkPlaysSoundOnly() {
    Rig rig(false);
    auto& [sink, device, clock, player] = rig;
    QCOMPARE(device.open(path("mjpeg.avi").toStdString()), 0);
    clock.frames = device.lengthFrames();
    player.produce();
    QCOMPARE(player.read(), device.lengthFrames());
    QVERIFY(!device.takeDueFrame());
    QVERIFY(std::abs(player.samples[1000] - toneAt(1000, kToneRate)) <= 1);
}

void TestAviDevice::mp3ChangingChannelsOrRatePlaysWhole_data() {
    support::mp3JoinTable();
}

// MP3 files joined end to end, copied into a movie: every part plays, at its own speed,
// through the channels the movie opened with, to the end of the movie.
void TestAviDevice::mp3ChangingChannelsOrRatePlaysWhole() {
    QFETCH(std::vector<support::Mp3Part>, parts);
    support::JoinedMp3 mp3;
    QCOMPARE(mp3.encode(parts), "");
    const std::string movie = path("joined.avi").toStdString();
    const std::string wave = path("joined.wav").toStdString();
    QCOMPARE(mp3.write(movie, "avi"), "");
    QCOMPARE(mp3.write(wave, "wav"), "");
    const support::Played played = support::playToEnd(std::make_unique<AviDevice>(), movie);
    QCOMPARE(support::playedWhole(played, mp3), QString());
    QCOMPARE(played.length, played.lengthAtOpen);
    // Sample for sample what the wave player makes of the same frames.
    QVERIFY(played.heard == support::playToEnd(std::make_unique<media::WaveDevice>(), wave).heard);
}

QTEST_GUILESS_MAIN(TestAviDevice)
#include "tst_avi_device.moc"
