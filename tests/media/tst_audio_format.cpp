// Conversions between frames and ms: exact where the result fits, bounded where it does not.
#include "media/audio_format.h"

#include <QTest>

#include <limits>

using media::framesToMs;
using media::msToFrames;

namespace {
// Bound used for saturation; the negative rows use -kMax rather than the type's minimum.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
} // namespace

class TestAudioFormat : public QObject {
    Q_OBJECT
private slots:
    void framesToMsRoundsDownAndSaturates_data();
    void framesToMsRoundsDownAndSaturates();
    void msToFramesRoundsUpAndSaturates_data();
    void msToFramesRoundsUpAndSaturates();
};

void TestAudioFormat::framesToMsRoundsDownAndSaturates_data() {
    QTest::addColumn<qint64>("frames");
    QTest::addColumn<int>("rate");
    QTest::addColumn<qint64>("ms");
    QTest::newRow("a second") << qint64(44100) << 44100 << qint64(1000);
    // 44 frames at 44100 Hz is 0.998 ms, which rounds down to 0; a zero rate also gives 0.
    QTest::newRow("a frame short of a ms") << qint64(44) << 44100 << qint64(0);
    QTest::newRow("a second back") << qint64(-44100) << 44100 << qint64(-1000);
    QTest::newRow("no rate") << qint64(44100) << 0 << qint64(0);
    // 4.41·10^18 frames fits in qint64, but multiplied by 1000 it would not, yet the result must
    // be exact, and 7 extra frames round down.
    QTest::newRow("10^14 s at 44.1 kHz")
        << qint64(4'410'000'000'000'000'000) << 44100 << qint64(100'000'000'000'000'000);
    QTest::newRow("10^14 s and 7 frames at 44.1 kHz")
        << qint64(4'410'000'000'000'000'007) << 44100 << qint64(100'000'000'000'000'000);
    QTest::newRow("the most frames at 1 Hz") << kMax << 1 << kMax;
    // kMax frames at 999 Hz is over kMax ms, so the result saturates.
    QTest::newRow("the most frames at 999 Hz") << kMax << 999 << kMax;
    QTest::newRow("the fewest frames at 1 Hz") << -kMax << 1 << -kMax;
}

void TestAudioFormat::framesToMsRoundsDownAndSaturates() {
    QFETCH(qint64, frames);
    QFETCH(int, rate);
    QFETCH(qint64, ms);
    QCOMPARE(framesToMs(frames, rate), ms);
}

void TestAudioFormat::msToFramesRoundsUpAndSaturates_data() {
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<int>("rate");
    QTest::addColumn<qint64>("frames");
    QTest::newRow("a second") << qint64(1000) << 44100 << qint64(44100);
    // 1 ms at 44100 Hz is 44.1 frames, which rounds up to 45; 10^17 + 1 ms likewise adds 45 frames
    // to an exact 4.41·10^18.
    QTest::newRow("a ms: 44.1 frames") << qint64(1) << 44100 << qint64(45);
    QTest::newRow("no rate") << qint64(1000) << 0 << qint64(0);
    QTest::newRow("10^14 s at 44.1 kHz")
        << qint64(100'000'000'000'000'000) << 44100 << qint64(4'410'000'000'000'000'000);
    QTest::newRow("10^14 s and 1 ms at 44.1 kHz")
        << qint64(100'000'000'000'000'001) << 44100 << qint64(4'410'000'000'000'000'045);
    QTest::newRow("the most ms at 384 kHz") << kMax << 384000 << kMax;
    // 10^17 ms at 384 kHz is 3.84·10^19 frames, past kMax, so the result saturates.
    QTest::newRow("10^14 s at 384 kHz") << qint64(100'000'000'000'000'000) << 384000 << kMax;
    QTest::newRow("the fewest ms at 384 kHz") << -kMax << 384000 << -kMax;
}

void TestAudioFormat::msToFramesRoundsUpAndSaturates() {
    QFETCH(qint64, ms);
    QFETCH(int, rate);
    QFETCH(qint64, frames);
    QCOMPARE(msToFrames(ms, rate), frames);
}

// Only a QCoreApplication is created, since these conversions use no widgets.
QTEST_GUILESS_MAIN(TestAudioFormat)
#include "tst_audio_format.moc"
