/*
 * Checks that MultimediaControl's device type names reach working devices. Fixtures are written
 * into temporary folders and opened with the Open command, and the test checks errorNumber and
 * length. Playback goes through a ManualClockOutput: the installed output factory hands it back
 * through the `clock` pointer, and the test advances it by hand and reads the captured samples.
 * Each swapped factory is restored only after the inner scope has destroyed the control. The disc
 * test also swaps the device factory for discImageDevices, so a bin/cue image stands in for the CD
 * drive.
 */
#include "controls/device_factory.h"
#include "controls/multimedia_control.h"

#include "media/errors.h"
#include "media/manual_clock_output.h"
#include "media/video/video_window.h"

#include "support/avi_writer.h"
#include "support/cue_writer.h"
#include "support/midi_writer.h"
#include "support/wav_writer.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using controls::MultimediaControl;

namespace {

// Writes the fixture named by `kind` into `dir`; returns its path ("disc" gives the .cue).
QString writeFixture(const QString& kind, const QTemporaryDir& dir) {
    // The path without an extension; each branch adds its own.
    const std::string base = dir.filePath(kind).toStdString();
    if (kind == QLatin1String("wave")) {
        // 8000 samples at 8000 Hz on one channel give the 1000 ms checked below.
        support::writeToneWav(base + ".wav", 8000, 1, 8000); // 1000 ms
        return QString::fromStdString(base + ".wav");
    }
    if (kind == QLatin1String("midi")) {
        // One beat at 120 beats a minute: 500 ms.
        const support::Bytes song = support::midiFile(0, 480,
                                                      {support::MidiTrack()
                                                           .tempo(0, 500000)
                                                           .noteOn(0, 0, 60, 110)
                                                           .noteOff(480, 0, 60)
                                                           .end()});
        support::writeBytes(base + ".mid", song);
        return QString::fromStdString(base + ".mid");
    }
    if (kind == QLatin1String("movie")) {
        support::AviMovie movie; // 40 frames at 20 a second: 2000 ms
        // An empty returned path reports a failed write, which the caller's QVERIFY catches.
        const std::string error = support::writeAvi(base + ".avi", movie);
        return error.empty() ? QString::fromStdString(base + ".avi") : QString();
    }
    // Any kind not named above falls through to the disc image. At 75 sectors a second, 75 and 150
    // sectors give 1 s and 2 s, so 3000 ms in total.
    support::writeBinCue(base, {{true, 75}, {true, 150}}); // 1 s and 2 s tracks
    return QString::fromStdString(base + ".cue");
}

bool anySound(const std::vector<std::int16_t>& samples) {
    return std::any_of(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; });
}

} // namespace

// The control's own device table, with the real devices behind each type name.
class TestDeviceTable : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { support::quietFfmpegLog(); }
    void realDevicesPlayTheirMedia_data();
    void realDevicesPlayTheirMedia();
    void fileOfAnotherKindIsRefused();
    void discImageStandsInForTheDrive();
};

void TestDeviceTable::realDevicesPlayTheirMedia_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("length"); // ms
    QTest::newRow("wave") << "WaveAudio"
                          << "wave" << 1000;
    QTest::newRow("MIDI") << "Sequencer"
                          << "midi" << 500;
    QTest::newRow("movie") << "AVIVideo"
                           << "movie" << 2000;
}

void TestDeviceTable::realDevicesPlayTheirMedia() {
    QFETCH(QString, type);
    QFETCH(QString, fixture);
    QFETCH(int, length);
    QTemporaryDir dir;
    const QString path = writeFixture(fixture, dir);
    QVERIFY(!path.isEmpty());
    // Stays null until the control asks the factory for an output; it is checked only after Open.
    media::ManualClockOutput* clock = nullptr;
    // The old factory is put back after the inner scope, once the control built with this one is
    // gone.
    const auto previous =
        MultimediaControl::setOutputFactory(media::ManualClockOutput::factory(clock));

    {
        MultimediaControl control;
        control.setDeviceType(type);
        control.setFileName(path);
        control.setCommand(QStringLiteral("Open"));
        QCOMPARE(control.errorNumber(), 0);
        QCOMPARE(control.length(), length);
        // Only a movie gets a picture window, a top-level one of the control's own.
        auto* movieWindow = control.findChild<media::VideoWindow*>();
        QCOMPARE(movieWindow != nullptr, type == QLatin1String("AVIVideo"));
        if (movieWindow)
            QVERIFY(movieWindow->isWindow());

        QVERIFY(clock);
        clock->setCapture(true);
        control.setCommand(QStringLiteral("Play"));
        // The clock is advanced by a quarter second of frames. At 44100 Hz that is 11025 frames,
        // which framesToMs turns into 250 ms.
        const int rate = clock->format().sampleRate;
        clock->advance(rate / 4);
        // Lets queued work from the advance reach the control before its position is read.
        QCoreApplication::processEvents();
        QCOMPARE(control.position(), media::framesToMs(rate / 4, rate));
        QVERIFY(anySound(clock->captured()));
    }
    MultimediaControl::setOutputFactory(previous);
}

void TestDeviceTable::fileOfAnotherKindIsRefused() {
    QTemporaryDir dir;
    const QString wave = writeFixture(QStringLiteral("wave"), dir);
    MultimediaControl control;
    // One control is reused: both types must refuse the wave file with a positive error number and
    // leave the length at 0.
    for (const char* type : {"Sequencer", "AVIVideo"}) {
        control.setDeviceType(QLatin1String(type));
        control.setFileName(wave);
        control.setCommand(QStringLiteral("Open"));
        QVERIFY2(control.errorNumber() > 0, type);
        QCOMPARE(control.length(), 0);
    }
}

void TestDeviceTable::discImageStandsInForTheDrive() {
    QTemporaryDir dir;
    const QString cue = writeFixture(QStringLiteral("disc"), dir);
    media::ManualClockOutput* clock = nullptr;
    const auto previousOutputs =
        MultimediaControl::setOutputFactory(media::ManualClockOutput::factory(clock));
    const auto previousDevices =
        MultimediaControl::setDeviceFactory(controls::discImageDevices(cue.toStdString()));

    {
        MultimediaControl control;
        control.setDeviceType(QStringLiteral("CDAudio"));
        control.setCommand(QStringLiteral("Open"));
        QCOMPARE(control.errorNumber(), 0);
        QCOMPARE(control.length(), 3000);
        // Next moves to the start of the second track, 1000 ms in.
        control.setCommand(QStringLiteral("Next"));
        QCOMPARE(control.position(), 1000); // the second track

        clock->setCapture(true);
        control.setCommand(QStringLiteral("Play"));
        // 588 stereo frames make one CD sector; with two interleaved channels that is 2 × 588
        // samples.
        clock->advance(588);
        const std::vector<std::int16_t>& played = clock->captured();
        QCOMPARE(played.size(), std::size_t(2 * 588));
        QCOMPARE(played[0], support::cdSample(2, 0, 0));
        // Sample 2·f + c holds frame f on channel c, so this is channel 1 of the last frame, 587.
        QCOMPARE(played[2 * 587 + 1], support::cdSample(2, 587, 1));
    }
    // The factories are restored in the reverse order of their installation.
    MultimediaControl::setDeviceFactory(previousDevices);
    MultimediaControl::setOutputFactory(previousOutputs);
}

QTEST_MAIN(TestDeviceTable)
#include "tst_device_table.moc"
