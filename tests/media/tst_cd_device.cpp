/*
 * Tests CdDevice against a bin/cue image written once in initTestCase, whose audio tracks are
 * joined into one 7 s stereo medium at 44100 Hz with the data track left out. firstWrongFrame
 * turns each medium frame back into a track and an offset in it, then compares the sample against
 * support::cdSample, so any test can check whatever it read from any starting point. Each test
 * opens its own CdDevice on the shared image. The other images are written per row in
 * refusesWhatIsNotAnAudioDisc and imageCutShortWhilePlayingFailsTheRead.
 */
#include "media/cd_device.h"
#include "media/cd_errors.h"
#include "media/errors.h"
#include "media/manual_clock_output.h"
#include "media/transport.h"
#include "support/cue_writer.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cdio/cdio.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

using namespace media;
using support::CueTrack;

namespace {

// kDisc lengths are in sectors of 1/75 s, so 75, 300 and 150 sectors give 1, 4 and 2 s, and one
// sector holds 44100 / 75 = 588 frames.
constexpr qint64 kSecond = 44100; // frames

// Disc tracks 1 (1 s of audio), 2 (data), 3 (4 s of audio) and 4 (2 s of audio): on the
// medium, 1 at 0 s, 3 at 1 s and 4 at 5 s; 7 s in all.
const std::vector<CueTrack> kDisc{{true, 75}, {false, 30}, {true, 300}, {true, 150}};
// `start` is the frame on the joined medium where the track begins; the data track takes no frames
// there.
struct AudioTrack {
    int number;
    std::int64_t start; // frames on the medium
    std::int64_t frames;
};
const std::vector<AudioTrack> kAudio{
    {1, 0, kSecond}, {3, kSecond, 4 * kSecond}, {4, 5 * kSecond, 2 * kSecond}};

// Each frame is two samples. Reading stops at the first result of 0 or below, so an error ends the
// loop just as the end does.
std::vector<std::int16_t> readAll(Device& device, int chunk) {
    std::vector<std::int16_t> samples;
    std::vector<std::int16_t> buffer(std::size_t(chunk) * 2);
    int got = 0;
    while ((got = device.read(buffer.data(), chunk)) > 0)
        samples.insert(samples.end(), buffer.begin(), buffer.begin() + got * 2);
    return samples;
}

// The first frame of `samples` (medium frames from `from` on) that differs from the image.
std::int64_t firstWrongFrame(const std::vector<std::int16_t>& samples, std::int64_t from) {
    // The last track starting at or before the frame is the one it lies in; medium frame 44110 is
    // track 3, offset 10. Returns -1 if every frame matches.
    for (std::size_t i = 0; i < samples.size() / 2; ++i) {
        const std::int64_t frame = from + std::int64_t(i);
        const AudioTrack* track = &kAudio.front();
        for (const AudioTrack& t : kAudio)
            if (frame >= t.start)
                track = &t;
        for (int c = 0; c < 2; ++c)
            if (samples[i * 2 + std::size_t(c)] !=
                support::cdSample(track->number, frame - track->start, c))
                return frame;
    }
    return -1;
}

} // namespace

class TestCdDevice : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void audioTracksMakeTheMedium();
    void readsEverySampleOfTheAudioTracks();
    void seekLandsInsideASector();
    void prevAndNextMoveByTracks_data();
    void prevAndNextMoveByTracks();
    void refusesWhatIsNotAnAudioDisc_data();
    void refusesWhatIsNotAnAudioDisc();
    void noDriveIsReportedAtOnce();
    void imageCutShortWhilePlayingFailsTheRead();
    void transportPlaysTheDiscToItsEnd();

private:
    std::string image() const { return dir_.filePath("disc.cue").toStdString(); }
    QTemporaryDir dir_;
};

void TestCdDevice::initTestCase() {
    QVERIFY(dir_.isValid());
    QVERIFY(support::writeBinCue(dir_.filePath("disc").toStdString(), kDisc));
}

void TestCdDevice::audioTracksMakeTheMedium() {
    CdDevice device;
    QCOMPARE(device.open(image()), 0);
    QCOMPARE(device.format(), (AudioFormat{44100, 2}));
    QCOMPARE(device.lengthFrames(), 7 * kSecond);
    QCOMPARE(device.lengthMs(), 7000);
}

void TestCdDevice::readsEverySampleOfTheAudioTracks() {
    CdDevice device;
    QCOMPARE(device.open(image()), 0);
    const std::vector<std::int16_t> samples = readAll(device, 1000);
    // 7 × 44100 × 2 = 617400 samples.
    QCOMPARE(std::int64_t(samples.size()), 7 * kSecond * 2);
    QCOMPARE(firstWrongFrame(samples, 0), -1);
}

void TestCdDevice::seekLandsInsideASector() {
    CdDevice device;
    QCOMPARE(device.open(image()), 0);
    std::vector<std::int16_t> samples(2 * 2000);
    // 44100 + 1007 lies 419 frames into track 3's second sector, and 100 lies inside the first
    // sector. 5 × 44100 − 3 reads 3 frames of track 3 and then 1997 of track 4.
    const std::vector<std::int64_t> places{kSecond + 1007, 100, 5 * kSecond - 3};
    for (std::int64_t place : places) {
        device.seek(place);
        QCOMPARE(device.read(samples.data(), 2000), 2000);
        QCOMPARE(firstWrongFrame(samples, place), -1);
    }
    device.seek(device.lengthFrames());
    QCOMPARE(device.read(samples.data(), 2000), 0);
}

void TestCdDevice::prevAndNextMoveByTracks_data() {
    // At 2.9 s into a track, prev goes to the previous track's start; at 3 s it goes to the
    // current track's start. next never goes past the end, 7 s.
    QTest::addColumn<qint64>("frame");
    QTest::addColumn<qint64>("prev");
    QTest::addColumn<qint64>("next");
    QTest::newRow("first track") << qint64(20000) << qint64(0) << kSecond;
    QTest::newRow("start of the second") << kSecond << qint64(0) << 5 * kSecond;
    QTest::newRow("2.9 s into the second") << kSecond + 127890 << qint64(0) << 5 * kSecond;
    QTest::newRow("3 s into the second") << 4 * kSecond << kSecond << 5 * kSecond;
    QTest::newRow("last track") << 5 * kSecond + 100 << kSecond << 7 * kSecond;
    QTest::newRow("end") << 7 * kSecond << kSecond << 7 * kSecond;
}

void TestCdDevice::prevAndNextMoveByTracks() {
    QFETCH(qint64, frame);
    QFETCH(qint64, prev);
    QFETCH(qint64, next);
    CdDevice device;
    QCOMPARE(device.open(image()), 0);
    QCOMPARE(device.prevFrame(frame), prev);
    QCOMPARE(device.nextFrame(frame), next);
}

void TestCdDevice::refusesWhatIsNotAnAudioDisc_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("error");
    QTest::newRow("data only") << "data.cue" << int(NoAudioTrack);
    QTest::newRow("bin missing") << "lonely.cue" << int(ImageDataMissing);
    QTest::newRow("bin part sector") << "ragged.cue" << int(ImageSizeNotSectors);
    QTest::newRow("not a cue") << "notes.cue" << int(BadImage);
    QTest::newRow("track past the end") << "short.cue" << int(BadTableOfContents);
    QTest::newRow("data track starting after the audio") << "behind.cue" << int(BadTableOfContents);
    QTest::newRow("two tracks at one place") << "same.cue" << int(BadTableOfContents);
    QTest::newRow("other extension") << "disc.bin" << int(BadImage);
    QTest::newRow("no cue") << "none.cue" << int(FileNotFound);
}

void TestCdDevice::refusesWhatIsNotAnAudioDisc() {
    QFETCH(QString, name);
    QFETCH(int, error);
    // Every image is written for every row, so each row's file exists, or for "none.cue" and
    // "lonely.bin" is known to be missing.
    const auto path = [this](const char* file) { return dir_.filePath(file).toStdString(); };
    QVERIFY(support::writeBinCue(path("data"), {{false, 40}}));
    QVERIFY(support::writeBinCue(path("lonely"), {{true, 10}}));
    std::filesystem::remove(path("lonely.bin"));
    QVERIFY(support::writeBinCue(path("ragged"), {{true, 10}}));
    // 10 × 2352 − 100 = 23420 bytes, which is not a whole number of 2352-byte sectors.
    std::filesystem::resize_file(path("ragged.bin"), 10 * 2352 - 100);
    QVERIFY(support::writeBinCue(path("notes"), {{true, 10}}));
    std::ofstream(path("notes.cue")) << "shopping list\n eggs\n";
    QVERIFY(support::writeBinCue(path("short"), {{true, 10}, {true, 10}}));
    // 11760 bytes, 5 sectors, while the second track starts at sector 10.
    std::filesystem::resize_file(path("short.bin"), 5 * 2352);
    // The audio track starts before the data track listed ahead of it.
    QVERIFY(support::writeCueSheet(path("behind"),
                                   "FILE \"behind.bin\" BINARY\n"
                                   "  TRACK 01 MODE1/2352\n    INDEX 01 00:00:50\n"
                                   "  TRACK 02 AUDIO\n    INDEX 01 00:00:40\n",
                                   60));
    QVERIFY(support::writeCueSheet(path("same"),
                                   "FILE \"same.bin\" BINARY\n"
                                   "  TRACK 01 AUDIO\n    INDEX 01 00:00:10\n"
                                   "  TRACK 02 AUDIO\n    INDEX 01 00:00:10\n",
                                   60));

    CdDevice device;
    QCOMPARE(device.open(dir_.filePath(name).toStdString()), error);
}

void TestCdDevice::noDriveIsReportedAtOnce() {
    // The returned string is allocated by libcdio and freed here.
    if (char* drive = cdio_get_default_device(nullptr)) {
        std::free(drive);
        QSKIP("this machine has a CD drive");
    }
    CdDevice device;
    // An empty path asks for a drive, and with none present open must fail with NoDrive.
    QCOMPARE(device.open(""), int(NoDrive));
}

void TestCdDevice::imageCutShortWhilePlayingFailsTheRead() {
    const std::string base = dir_.filePath("cut").toStdString();
    QVERIFY(support::writeBinCue(base, kDisc));
    CdDevice device;
    QCOMPARE(device.open(base + ".cue"), 0);
    std::vector<std::int16_t> samples(2 * 1000);
    QCOMPARE(device.read(samples.data(), 1000), 1000);
    // Track 3 starts at image sector 105 (75 audio plus 30 data), so medium 2 s is image sector
    // 180, past the 80 sectors left.
    std::filesystem::resize_file(base + ".bin", 2352 * 80);
    device.seek(2 * kSecond);
    QCOMPARE(device.read(samples.data(), 1000), -int(ReadFailed));
}

void TestCdDevice::transportPlaysTheDiscToItsEnd() {
    ManualClockOutput* clock = nullptr;
    // The transport makes its own output; the lambda keeps a pointer to it so the test can drive
    // the clock and read what was played.
    Transport transport([&clock] {
        auto output = std::make_unique<ManualClockOutput>();
        clock = output.get();
        return output;
    });
    QSignalSpy done(&transport, &Transport::done);
    QCOMPARE(transport.open(std::make_unique<CdDevice>(), image()), 0);
    QCOMPARE(transport.lengthMs(), 7000);
    // next from the start goes to track 3, 1000 ms on the medium, and play starts there.
    QCOMPARE(transport.next(), 0);
    QCOMPARE(transport.positionMs(), 1000);
    QCOMPARE(transport.play(), 0);
    clock->setCapture(true);
    // 7 s of frames is more than the 6 s left, so the end is surely reached.
    clock->advance(7 * kSecond);
    // done must have arrived exactly once once the pending events have been handled.
    QCoreApplication::processEvents();
    QCOMPARE(done.count(), 1);
    QCOMPARE(transport.positionMs(), 7000);
    // playedFrames reaches 7 s, the medium's end, though only 6 s were played from 1 s.
    QCOMPARE(transport.playedFrames(), 7 * kSecond);
    std::vector<std::int16_t> played = clock->captured();
    // Only the 6 s from 1 s on are compared; firstWrongFrame is told they start at medium frame
    // 44100.
    played.resize(6 * kSecond * 2);
    QCOMPARE(firstWrongFrame(played, kSecond), -1);
}

QTEST_GUILESS_MAIN(TestCdDevice)
#include "tst_cd_device.moc"
