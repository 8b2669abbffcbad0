/*
 * Drives MultimediaControl against a fake engine: Engine swaps in factories that build
 * ConstantDevice media and ProbeOutput clocks, both reporting into a shared Probe, and restores
 * the previous factories when it goes out of scope. Time moves only when a test calls
 * Engine::advance, which steps the manual clock and then runs the event loop, so the control's
 * statusUpdate and done signals arrive before the next check. Each test sets failAt and creates
 * the Engine before the control. It opens a medium through command words, then compares error
 * numbers, positions in milliseconds, signal counts, strip button states and what the probe saw
 * created, opened, run and freed.
 */
#include "controls/multimedia_control.h"
#include "controls/transport_button.h"

#include "media/device.h"
#include "media/errors.h"
#include "media/manual_clock_output.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using controls::MultimediaControl;
using controls::TransportButton;
using Glyph = controls::TransportButton::Glyph;

namespace {

// The control reports 8000 frames as 1000 ms, so 8 frames make 1 ms and one 50 ms step of the
// clock is kRate / 20 = 400 frames.
constexpr int kRate = 8000;            // frames per second of the fake medium
constexpr std::int64_t kLength = 8000; // frames: one second
constexpr std::int16_t kSample = 1234; // every sample of the fake medium

// What the test sees of the engine objects the control makes and frees.
struct Probe {
    // Appended on each device-factory call, so a single Open shows up as a one-entry list.
    QStringList typesAsked; // device types the factory was asked for
    std::string pathOpened; // what the last device was asked to open
    // Raised by ConstantDevice's constructor and lowered by its destructor; zero means each device
    // the factory built has been freed.
    int devicesAlive = 0;
    bool outputRunning = false; // the output is pulling: sound would be heard
    int outputsAlive = 0;
    // Left pointing at the output even after it is freed, so users check outputsAlive before
    // calling through it.
    media::ManualClockOutput* clock = nullptr; // the newest output
};

// A medium of kLength frames of kSample, mono at kRate; it fails with ReadFailed at `failAt`.
class ConstantDevice : public media::Device {
public:
    // A negative failAt never equals m_at, which starts at 0, so reads run to kLength without
    // failing.
    ConstantDevice(Probe& probe, std::int64_t failAt) : m_probe(probe), m_failAt(failAt) {
        ++m_probe.devicesAlive;
    }
    ~ConstantDevice() override { --m_probe.devicesAlive; }

    // Only the name missing.wav fails, with FileNotFound; any other path opens and returns 0.
    int open(const std::string& path) override {
        m_probe.pathOpened = path;
        return path == "missing.wav" ? media::FileNotFound : 0;
    }
    media::AudioFormat format() const override { return {kRate, 1}; }
    std::int64_t lengthFrames() const override { return kLength; }
    void seek(std::int64_t frame) override { m_at = frame; }
    // Fills up to `frames` samples and returns how many; at the end it returns 0, and exactly at
    // failAt it returns the negated ReadFailed instead. With failAt 4000, a read of 512 at 3900
    // gets 100 frames and the next read fails.
    int read(std::int16_t* out, int frames) override {
        if (m_at == m_failAt)
            return -media::ReadFailed;
        const auto end = m_failAt >= 0 ? std::min(m_failAt, kLength) : kLength;
        const int n = int(std::min<std::int64_t>(frames, end - m_at));
        std::fill(out, out + n, kSample);
        m_at += n;
        return n;
    }

private:
    Probe& m_probe;
    std::int64_t m_failAt;
    std::int64_t m_at = 0; // producer thread
};

// A manual clock that tells the probe whether it is pulling and whether it still exists.
class ProbeOutput : public media::ManualClockOutput {
public:
    explicit ProbeOutput(Probe& probe) : m_probe(probe) { ++m_probe.outputsAlive; }
    // Also clears outputRunning, so a control freed without pausing or closing its output still
    // reads as silent.
    ~ProbeOutput() override {
        m_probe.outputRunning = false;
        --m_probe.outputsAlive;
    }
    // Copies isRunning() rather than assuming true, so the probe follows whatever the base resume
    // leaves in place.
    void resume() override {
        ManualClockOutput::resume();
        m_probe.outputRunning = isRunning();
    }
    void pause() override {
        ManualClockOutput::pause();
        m_probe.outputRunning = false;
    }
    void close() override {
        ManualClockOutput::close();
        m_probe.outputRunning = false;
    }

private:
    Probe& m_probe;
};

// Counts the entries of /proc/self/task, one per thread of this process on Linux; the destruction
// test compares it before and after to watch the read-ahead thread come and go.
int threadCount() {
    return int(QDir(QStringLiteral("/proc/self/task"))
                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}

// Points the control's hooks at the fake device and the probe's clock for one test.
struct Engine {
    Probe probe;
    // Read when the device factory runs, so a test must set it before Open; -1 leaves the medium
    // readable to its end.
    std::int64_t failAt = -1;
    // The factories in place before this Engine, put back by the destructor so each test starts
    // from the same hooks.
    media::AudioOutputFactory previousOutputs;
    controls::DeviceFactory previousDevices;

    Engine() {
        // Both lambdas capture this, so the Engine must be declared before the control and outlive
        // it, as in every test here.
        previousOutputs = MultimediaControl::setOutputFactory([this] {
            auto output = std::make_unique<ProbeOutput>(probe);
            probe.clock = output.get();
            return output;
        });
        previousDevices = MultimediaControl::setDeviceFactory(
            [this](const QString& type) -> std::unique_ptr<media::Device> {
                probe.typesAsked.append(type);
                return std::make_unique<ConstantDevice>(probe, failAt);
            });
    }
    ~Engine() {
        MultimediaControl::setOutputFactory(previousOutputs);
        MultimediaControl::setDeviceFactory(previousDevices);
    }

    // Lets `frames` of time pass on the clock and delivers the events they caused.
    void advance(std::int64_t frames) {
        // The clock pointer can outlive its output, so the alive count guards the call; events are
        // processed either way.
        if (probe.clock && probe.outputsAlive > 0)
            probe.clock->advance(frames);
        // Runs the event loop so signals the control sends in response to the elapsed time are
        // delivered before the test checks.
        QCoreApplication::processEvents();
    }
};

// Opens tone.wav as WaveAudio; the fake device accepts any name but missing.wav, so the error
// number must be 0.
void openMedium(MultimediaControl& control) {
    control.setDeviceType(QStringLiteral("WaveAudio"));
    control.setFileName(QStringLiteral("tone.wav"));
    control.setCommand(QStringLiteral("Open"));
    QCOMPARE(control.errorNumber(), 0);
}

// Searches every TransportButton below the control and returns the first one with that glyph.
TransportButton* button(MultimediaControl& control, Glyph glyph) {
    for (auto* b : control.findChildren<TransportButton*>()) {
        if (b->glyph() == glyph)
            return b;
    }
    return nullptr;
}

// Which of the strip's buttons are enabled, left to right: "<|", ">", stop, "|>".
QString enabledButtons(MultimediaControl& control) {
    // One character per button, '1' when enabled: "0101" means only play and next can act.
    QString shown;
    for (Glyph glyph : {Glyph::Previous, Glyph::Play, Glyph::Stop, Glyph::Next})
        shown += button(control, glyph)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return shown;
}

} // namespace

class TestMultimediaControl : public QObject {
    Q_OBJECT
private slots:
    void commandsWithMediumOpen_data();
    void commandsWithMediumOpen();
    void commandsWithNothingOpen_data();
    void commandsWithNothingOpen();
    void opensDeviceOfType_data();
    void opensDeviceOfType();
    void failedOpenLeavesNothingOpen();
    void playsToTheEndWithEvents_data();
    void playsToTheEndWithEvents();
    void prevFromDoneRewinds();
    void failureWhilePlayingSetsErrorNumber();
    void stripButtonsEnableWhenTheyCanAct_data();
    void stripButtonsEnableWhenTheyCanAct();
    void stripButtonsDriveTheDevice();
    void destroyedWhilePlayingLeavesNoSoundNorThread();
};

// Words match ignoring case but not surrounding blanks, and the empty word is unknown; every row,
// accepted or rejected, must emit commandReceived once with the word exactly as written.
void TestMultimediaControl::commandsWithMediumOpen_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("error");
    QTest::newRow("Play") << "Play" << 0;
    QTest::newRow("play") << "play" << 0;
    QTest::newRow("STOP") << "STOP" << 0;
    QTest::newRow("Pause") << "Pause" << 0;
    QTest::newRow("pReV") << "pReV" << 0;
    QTest::newRow("Next") << "Next" << 0;
    QTest::newRow("Open again") << "open" << 0;
    QTest::newRow("unknown word") << "Rewind" << int(media::UnknownCommand);
    QTest::newRow("empty") << "" << int(media::UnknownCommand);
    QTest::newRow("blank around a word") << " Play" << int(media::UnknownCommand);
}

void TestMultimediaControl::commandsWithMediumOpen() {
    QFETCH(QString, word);
    QFETCH(int, error);
    Engine engine;
    MultimediaControl control;
    openMedium(control);
    // The spy starts after openMedium, so the Open written there is not counted.
    QSignalSpy received(&control, &MultimediaControl::commandReceived);
    control.setCommand(word);
    QCOMPARE(control.errorNumber(), error);
    QCOMPARE(received.count(), 1);
    QCOMPARE(received.first().first().toString(), word);
}

void TestMultimediaControl::commandsWithNothingOpen_data() {
    QTest::addColumn<QString>("word");
    for (const char* word : {"Play", "Stop", "Pause", "Prev", "Next"})
        QTest::newRow(word) << word;
}

// Every transport word sent before any Open fails with NotOpen and leaves length and position at
// 0.
void TestMultimediaControl::commandsWithNothingOpen() {
    QFETCH(QString, word);
    Engine engine;
    MultimediaControl control;
    control.setCommand(word);
    QCOMPARE(control.errorNumber(), int(media::NotOpen));
    QCOMPARE(control.length(), 0);
    QCOMPARE(control.position(), 0);
}

// The type matches ignoring case and reaches the factory in its canonical spelling (AviVideo
// becomes AVIVideo), while deviceType() returns what was written; CDAudio is given an empty path
// instead of the file name.
void TestMultimediaControl::opensDeviceOfType_data() {
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("type");   // what the device factory is asked for
    QTest::addColumn<QString>("opened"); // the path the device is given
    QTest::newRow("WaveAudio") << "WaveAudio"
                               << "WaveAudio"
                               << "/music/tone.wav";
    QTest::newRow("stored upper case") << "WAVEAUDIO"
                                       << "WaveAudio"
                                       << "/music/tone.wav";
    QTest::newRow("Sequencer") << "sequencer"
                               << "Sequencer"
                               << "/music/tone.wav";
    QTest::newRow("AVIVideo") << "AviVideo"
                              << "AVIVideo"
                              << "/music/tone.wav";
    QTest::newRow("CDAudio ignores the file") << "CDAudio"
                                              << "CDAudio"
                                              << "";
}

void TestMultimediaControl::opensDeviceOfType() {
    QFETCH(QString, written);
    QFETCH(QString, type);
    QFETCH(QString, opened);
    Engine engine;
    MultimediaControl control;
    control.setDeviceType(written);
    control.setFileName(QStringLiteral("/music/tone.wav"));
    control.setCommand(QStringLiteral("Open"));
    QCOMPARE(control.errorNumber(), 0);
    QCOMPARE(engine.probe.typesAsked, QStringList{type});
    QCOMPARE(QString::fromStdString(engine.probe.pathOpened), opened);
    QCOMPARE(control.deviceType(), written);
    QCOMPARE(control.fileName(), QStringLiteral("/music/tone.wav"));
    // 8000 frames at 8000 per second, reported in milliseconds.
    QCOMPARE(control.length(), 1000);
}

void TestMultimediaControl::failedOpenLeavesNothingOpen() {
    Engine engine;
    MultimediaControl control;
    openMedium(control);

    // A failed Open still frees both the medium opened before it and the device made for the
    // attempt, keeps the new file name and reports length 0.
    control.setFileName(QStringLiteral("missing.wav"));
    control.setCommand(QStringLiteral("Open"));
    QCOMPARE(control.errorNumber(), int(media::FileNotFound));
    QCOMPARE(control.fileName(), QStringLiteral("missing.wav"));
    QCOMPARE(control.length(), 0);
    QCOMPARE(engine.probe.devicesAlive, 0);

    // An unrecognised type fails with its own error, and afterwards nothing is open, so Play
    // reports NotOpen.
    control.setDeviceType(QStringLiteral("Video"));
    control.setCommand(QStringLiteral("Open"));
    QCOMPARE(control.errorNumber(), int(media::UnknownDeviceType));
    control.setCommand(QStringLiteral("Play"));
    QCOMPARE(control.errorNumber(), int(media::NotOpen));
}

// Each row lists the position seen at every statusUpdate over 1250 ms of play. Updates due after
// the end read the clamped 1000, so interval 250 ends with two 1000s (due at 1000 and 1250),
// interval 400 with one (due at 1200), and interval 0 sends none.
void TestMultimediaControl::playsToTheEndWithEvents_data() {
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("interval");    // ms
    QTest::addColumn<QList<int>>("seen"); // the position at each statusUpdate, ms
    QTest::newRow("shown, 250 ms") << true << 250 << QList<int>{250, 500, 750, 1000, 1000};
    QTest::newRow("hidden, 250 ms") << false << 250 << QList<int>{250, 500, 750, 1000, 1000};
    QTest::newRow("hidden, 400 ms") << false << 400 << QList<int>{400, 800, 1000};
    QTest::newRow("updates off") << false << 0 << QList<int>{};
}

void TestMultimediaControl::playsToTheEndWithEvents() {
    QFETCH(bool, shown);
    QFETCH(int, interval);
    QFETCH(QList<int>, seen);
    Engine engine;
    MultimediaControl control;
    // Hidden rows expect the same updates, so updates must not depend on the widget being shown.
    control.setVisible(shown);
    control.setUpdateInterval(interval);
    openMedium(control);

    QList<int> positions;
    QList<int> atDone;
    connect(&control, &MultimediaControl::statusUpdate, this,
            [&] { positions.append(control.position()); });
    connect(&control, &MultimediaControl::done, this, [&] {
        atDone.append(control.position());
        atDone.append(control.length());
    });
    // 25 steps of 400 frames make 1250 ms, 250 past the end, so both done and the late updates
    // fall inside the loop.
    control.setCommand(QStringLiteral("Play"));
    // 50 ms at a time, on past the end: each update is seen at the position it was due.
    for (int step = 0; step < 25; ++step)
        engine.advance(kRate / 20);
    QCOMPARE(positions, seen);
    // done must arrive with the position already equal to the length.
    QCOMPARE(atDone, (QList<int>{1000, 1000}));
    QCOMPARE(control.position(), control.length());
}

void TestMultimediaControl::prevFromDoneRewinds() {
    Engine engine;
    MultimediaControl control;
    control.hide();
    openMedium(control);
    int dones = 0;
    // Prev is written from inside the done handler; it must rewind to 0 without an error and
    // without raising done again.
    connect(&control, &MultimediaControl::done, this, [&] {
        ++dones;
        if (control.position() == control.length())
            control.setCommand(QStringLiteral("Prev"));
    });

    control.setCommand(QStringLiteral("Play"));
    engine.advance(kLength);
    QCOMPARE(dones, 1);
    QCOMPARE(control.errorNumber(), 0);
    QCOMPARE(control.position(), 0);

    // The next Play starts from the beginning.
    control.setCommand(QStringLiteral("Play"));
    // 2000 frames is 250 ms counted from 0, and done stays at one.
    engine.advance(kLength / 4);
    QCOMPARE(control.position(), 250);
    QCOMPARE(dones, 1);
}

void TestMultimediaControl::failureWhilePlayingSetsErrorNumber() {
    Engine engine;
    // Frame 4000 is half way, so playback stops there with one done, ReadFailed as the error and
    // position 500 ms.
    engine.failAt = kLength / 2;
    MultimediaControl control;
    openMedium(control);
    QSignalSpy done(&control, &MultimediaControl::done);
    control.setCommand(QStringLiteral("Play"));
    engine.advance(kLength);
    QCOMPARE(done.count(), 1);
    QCOMPARE(control.errorNumber(), int(media::ReadFailed));
    QCOMPARE(control.position(), 500);
}

// Each row takes the control to a state, then reads the strip: "<|", ">", stop, "|>".
void TestMultimediaControl::stripButtonsEnableWhenTheyCanAct_data() {
    // Each Play in the list is followed by 800 frames (100 ms) and `played` adds more: the playing
    // row ends at 200 ms, the end row runs 8800 frames, past 8000.
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<int>("played"); // frames after the commands
    QTest::addColumn<QString>("enabled");
    QTest::newRow("nothing open") << QStringList{} << 0 << "0000";
    // At position 0 with nothing playing, previous and stop have nothing to act on.
    QTest::newRow("open at the start") << QStringList{"Open"} << 0 << "0101";
    QTest::newRow("playing") << QStringList{"Open", "Play"} << 800 << "1011";
    QTest::newRow("paused") << QStringList{"Open", "Play", "Pause"} << 0 << "1111";
    QTest::newRow("stopped midway") << QStringList{"Open", "Play", "Stop"} << 0 << "1101";
    // Once the end is reached, stop and next are disabled while previous and play stay enabled.
    QTest::newRow("at the end") << QStringList{"Open", "Play"} << int(kLength) << "1100";
    QTest::newRow("failed open") << QStringList{"Open", "Open missing"} << 0 << "0000";
}

void TestMultimediaControl::stripButtonsEnableWhenTheyCanAct() {
    QFETCH(QStringList, commands);
    QFETCH(int, played);
    QFETCH(QString, enabled);
    Engine engine;
    MultimediaControl control;
    control.resize(234, 31);
    control.show();
    control.setDeviceType(QStringLiteral("WaveAudio"));
    control.setFileName(QStringLiteral("tone.wav"));
    for (const QString& command : commands) {
        if (command == QLatin1String("Open missing"))
            control.setFileName(QStringLiteral("missing.wav"));
        // "Open missing" switches the file name to missing.wav first, then sends only its first
        // word, Open.
        control.setCommand(command.section(QLatin1Char(' '), 0, 0));
        engine.advance(command == QLatin1String("Play") ? 800 : 0);
    }
    engine.advance(played);
    QCOMPARE(enabledButtons(control), enabled);
}

void TestMultimediaControl::stripButtonsDriveTheDevice() {
    Engine engine;
    MultimediaControl control;
    control.resize(234, 41);
    control.show();
    openMedium(control);
    QSignalSpy received(&control, &MultimediaControl::commandReceived);

    // The four buttons share the box, left to right.
    QCOMPARE(button(control, Glyph::Previous)->geometry(), QRect(0, 0, 58, 41));
    QCOMPARE(button(control, Glyph::Next)->geometry(), QRect(174, 0, 60, 41));

    QTest::mouseClick(button(control, Glyph::Play), Qt::LeftButton);
    QVERIFY(engine.probe.outputRunning);
    engine.advance(kLength / 2);
    // Stop silences the output but keeps the position at 500 ms rather than rewinding.
    QTest::mouseClick(button(control, Glyph::Stop), Qt::LeftButton);
    QVERIFY(!engine.probe.outputRunning);
    QCOMPARE(control.position(), 500);
    // Next jumps to the end (1000 ms) and previous back to 0.
    QTest::mouseClick(button(control, Glyph::Next), Qt::LeftButton);
    QCOMPARE(control.position(), 1000);
    QTest::mouseClick(button(control, Glyph::Previous), Qt::LeftButton);
    QCOMPARE(control.position(), 0);
    QCOMPARE(received.count(), 0); // only words written by the program are reported
}

void TestMultimediaControl::destroyedWhilePlayingLeavesNoSoundNorThread() {
    Engine engine;
    // Taken after the Engine is set up and before the control exists, so any rise comes from what
    // the control starts.
    const int threadsBefore = threadCount();
    auto window = std::make_unique<QWidget>();
    // Owned by the window, so resetting the window destroys the control while it is still playing.
    auto* control = new MultimediaControl(window.get());
    openMedium(*control);
    control->setCommand(QStringLiteral("Play"));
    engine.advance(kLength / 4);
    QVERIFY(engine.probe.outputRunning);
    QVERIFY(threadCount() > threadsBefore); // the read-ahead thread

    window.reset();
    // The output must be stopped and freed during destruction itself; only the device and the
    // thread may take longer.
    QVERIFY(!engine.probe.outputRunning);
    QCOMPARE(engine.probe.outputsAlive, 0);
    // A producer caught in a read on a busy machine frees the device as the read returns; the
    // system lists a joined thread a moment longer.
    QTRY_COMPARE_WITH_TIMEOUT(engine.probe.devicesAlive, 0, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(threadCount(), threadsBefore, 20000);
}

QTEST_MAIN(TestMultimediaControl)
#include "tst_multimedia_control.moc"
