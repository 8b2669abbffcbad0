// The movie window with the device and the transport on the manual clock: the window appears
// on Play, shows each frame when the clock reaches it, and the sound goes on when it is closed.
#include "media/avi_device.h"
#include "media/manual_clock_output.h"
#include "media/transport.h"
#include "media/video/video_window.h"
#include "support/avi_writer.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace media;

namespace {

constexpr int kFps = 20;
constexpr int kFrames = 40; // 2 s

int frameDueAt(std::int64_t ms) {
    return int(std::min<std::int64_t>(ms * kFps / 1000, kFrames - 1));
}

// The number drawn in a picture, or -1 for none.
int numberIn(const QImage& picture) {
    if (picture.isNull())
        return -1;
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    return support::aviFrameNumber(rgb.constBits(), rgb.width(), rgb.height(),
                                   int(rgb.bytesPerLine()));
}

// What the window shows: the number drawn in the frame, or -1 before the first.
int shownNumber(const VideoWindow& window) {
    return numberIn(window.picture());
}

bool strictlyRising(const std::vector<int>& v) {
    return std::adjacent_find(v.begin(), v.end(), std::greater_equal<int>()) == v.end();
}

// A control with its movie window and a transport on the manual clock.
struct Rig {
    QWidget control;
    VideoWindow* window = new VideoWindow(&control);
    ManualClockOutput* clock = nullptr;
    Transport transport{[this] {
        auto output = std::make_unique<ManualClockOutput>();
        clock = output.get();
        return output;
    }};
    QSignalSpy done{&transport, &Transport::done};
    std::vector<int> shown; // every frame that went on show, by its number

    Rig() {
        QObject::connect(window, &VideoWindow::framePresented, window,
                         [this] { shown.push_back(shownNumber(*window)); });
    }

    int open(const QString& path) {
        return transport.open(std::make_unique<AviDevice>(window), path.toStdString());
    }

    const AviDevice& device() const { return *dynamic_cast<const AviDevice*>(transport.device()); }

    bool settle() const { return device().waitPictureSettled(10000); }

    // Plays `ms` more of the movie, then shows the frame due, as the window's timer would.
    void advance(std::int64_t ms) {
        clock->advance(msToFrames(ms, clock->format().sampleRate));
        // The frame due goes on show once decoded, before the window's own timer may show an
        // older one that a slow decode left as the latest.
        present();
        QCoreApplication::processEvents();
        present();
    }

    void present() {
        while (settle() && window->presentDueFrame()) {
        }
    }
};

// A feed whose next frame is a second away: the window should sleep until then.
struct DistantFeed : VideoFeed {
    std::shared_ptr<const VideoFrame> takeDueFrame() override {
        ++asked;
        return nullptr;
    }
    std::int64_t msUntilNextFrame() override { return 1000; }
    void detachSink() override {}
    int asked = 0;
};

} // namespace

class TestVideoWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void appearsOnPlayTitledAtNaturalSize();
    void showsEachFrameAtItsTime_data();
    void showsEachFrameAtItsTime();
    void pausePrevAndPlayAgain();
    void closingHidesWhileTheSoundGoesOn();
    void timerPresentsWhilePlaying();
    void sleepsUntilTheNextFrameIsDue();
    void goesAwayWithTheControl();
    void soundOnlyMovieShowsNoWindow();

private:
    QString path(const char* name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

void TestVideoWindow::initTestCase() {
    QVERIFY(dir_.isValid());
    support::quietFfmpegLog();
    QCOMPARE(support::writeTestMovies(dir_.path().toStdString()), std::string());
}

void TestVideoWindow::appearsOnPlayTitledAtNaturalSize() {
    Rig rig;
    rig.control.show(); // the control's own showing does not bring the movie window up
    QCOMPARE(rig.open(path("mjpeg.avi")), 0);
    QVERIFY(!rig.window->isVisible());
    QCOMPARE(rig.transport.play(), 0);
    QVERIFY(rig.window->isVisible());
    QVERIFY(rig.window->isWindow());
    QCOMPARE(rig.window->windowTitle(), QString("mjpeg.avi"));
    QCOMPARE(rig.window->size(), QSize(160, 120));
}

void TestVideoWindow::showsEachFrameAtItsTime_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("stepMs");
    QTest::addRow("MJPEG, 22050 Hz, every 10 ms") << "mjpeg.avi" << 10;
    QTest::addRow("MJPEG, every 110 ms") << "mjpeg.avi" << 110;
    QTest::addRow("MPEG-4, 44100 Hz, every 10 ms") << "mpeg4.avi" << 10;
    QTest::addRow("picture only, every 30 ms") << "silent.avi" << 30;
}

void TestVideoWindow::showsEachFrameAtItsTime() {
    QFETCH(QString, file);
    QFETCH(int, stepMs);
    Rig rig;
    QCOMPARE(rig.open(path(qPrintable(file))), 0);
    QCOMPARE(rig.transport.play(), 0);
    QTRY_COMPARE(shownNumber(*rig.window), 0); // the clock stands at 0 until the sound moves
    std::vector<int> due{0};
    while (rig.done.isEmpty()) {
        rig.advance(stepMs);
        const std::int64_t at = rig.transport.positionMs();
        QCOMPARE(shownNumber(*rig.window), frameDueAt(at));
        if (due.back() != frameDueAt(at))
            due.push_back(frameDueAt(at));
    }
    // Every frame in order and once; the late ones never show.
    QVERIFY(strictlyRising(rig.shown));
    QCOMPARE(rig.shown, due);
    // The end: the position is the length, one done, and the last frame stays on show.
    QCOMPARE(rig.transport.positionMs(), rig.transport.lengthMs());
    QCOMPARE(rig.done.size(), 1);
    QCOMPARE(shownNumber(*rig.window), kFrames - 1);
    QVERIFY(rig.window->isVisible());
    QCOMPARE(numberIn(rig.window->grab().toImage()), kFrames - 1); // as painted
}

void TestVideoWindow::pausePrevAndPlayAgain() {
    Rig rig;
    QCOMPARE(rig.open(path("mpeg4.avi")), 0);
    rig.transport.play();
    for (int i = 0; i < 20; ++i)
        rig.advance(50);
    QCOMPARE(shownNumber(*rig.window), 20);

    QCOMPARE(rig.transport.pause(), 0);
    QCOMPARE(rig.clock->advance(4096), 0); // the clock stands still
    rig.present();
    QCOMPARE(shownNumber(*rig.window), 20);
    QVERIFY(rig.window->isVisible());

    // Prev while paused: the first frame shows, as soon as it is decoded.
    rig.shown.clear();
    QCOMPARE(rig.transport.prev(), 0);
    QCOMPARE(rig.transport.positionMs(), 0);
    QTRY_COMPARE(shownNumber(*rig.window), 0);

    // Play again: from the start, in order, none twice.
    rig.shown.clear();
    rig.transport.play();
    for (int i = 0; i < 15; ++i) {
        rig.advance(20);
        QCOMPARE(shownNumber(*rig.window), frameDueAt(rig.transport.positionMs()));
    }
    QVERIFY(strictlyRising(rig.shown));
    QCOMPARE(rig.transport.positionMs(), 300);
    QCOMPARE(rig.done.size(), 0);
}

void TestVideoWindow::closingHidesWhileTheSoundGoesOn() {
    Rig rig;
    QCOMPARE(rig.open(path("mjpeg.avi")), 0);
    rig.transport.play();
    rig.advance(500);
    QVERIFY(rig.window->close());
    QVERIFY(!rig.window->isVisible());
    QCOMPARE(rig.transport.state(), Transport::State::Playing);

    rig.clock->setCapture(true);
    rig.advance(1000);
    const auto& sound = rig.clock->captured();
    QCOMPARE(std::int64_t(sound.size()), msToFrames(1000, 22050));
    const auto loud = std::count_if(sound.begin(), sound.end(),
                                    [](std::int16_t s) { return std::abs(s) > 4000; });
    QVERIFY(loud > std::int64_t(sound.size()) / 4);
    QCOMPARE(rig.transport.positionMs(), 1500);
    rig.advance(600);
    QCOMPARE(rig.done.size(), 1);
    QCOMPARE(rig.transport.positionMs(), 2000);
    QVERIFY(!rig.window->isVisible());
}

void TestVideoWindow::timerPresentsWhilePlaying() {
    Rig rig;
    QCOMPARE(rig.open(path("mjpeg.avi")), 0);
    rig.transport.play();
    rig.clock->advance(msToFrames(725, 22050));
    QTRY_COMPARE(shownNumber(*rig.window), 14);
}

void TestVideoWindow::sleepsUntilTheNextFrameIsDue() {
    VideoWindow window;
    DistantFeed feed;
    window.attach(&feed, "distant.avi", 160, 120);
    window.started();
    QTest::qWait(400);
    // A look every few ms would have asked about 80 times; it looks only to stay on time.
    QVERIFY2(feed.asked <= 8, qPrintable(QString::number(feed.asked)));
    window.halted();
    window.detach();
}

void TestVideoWindow::goesAwayWithTheControl() {
    auto control = std::make_unique<QWidget>();
    QPointer<VideoWindow> window = new VideoWindow(control.get());
    ManualClockOutput* clock = nullptr;
    Transport transport([&] {
        auto output = std::make_unique<ManualClockOutput>();
        clock = output.get();
        return output;
    });
    QCOMPARE(transport.open(std::make_unique<AviDevice>(window), path("mjpeg.avi").toStdString()),
             0);
    transport.play();
    clock->advance(4096);
    control.reset();
    QVERIFY(window.isNull());
    // The movie plays on without its window, to the end.
    QSignalSpy done(&transport, &Transport::done);
    clock->advance(msToFrames(2000, 22050));
    QCoreApplication::processEvents();
    QCOMPARE(done.size(), 1);
    transport.close();
}

void TestVideoWindow::soundOnlyMovieShowsNoWindow() {
    Rig rig;
    QCOMPARE(rig.open(path("sound.avi")), 0);
    rig.transport.play();
    rig.advance(300);
    QVERIFY(!rig.window->isVisible());
    QCOMPARE(rig.transport.positionMs(), 300);
}

QTEST_MAIN(TestVideoWindow)
#include "tst_video_window.moc"
