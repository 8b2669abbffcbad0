// The clock a movie's picture follows on the real SDL output: what is heard now, trailing what
// was rendered by what the output still holds, and moving on between the output's pulls.
#include "media/sdl_audio_output.h"

#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <set>
#include <thread>

using namespace media;

namespace {

// Counts the frames rendered, as the transport's feed does. An underrunning source has only
// part of a pull, or none, every other time: the rest is silence and is not counted.
struct CountingSource : AudioSource {
    explicit CountingSource(bool underruns = false) : underruns(underruns) {}
    int render(std::int16_t* out, int frames) noexcept override {
        std::fill_n(out, frames * 2, std::int16_t(0));
        const int n = pulls.fetch_add(1);
        const int got = !underruns ? frames : n % 3 == 0 ? frames : n % 3 == 1 ? frames / 3 : 0;
        played.fetch_add(got);
        return got;
    }
    const bool underruns;
    std::atomic<std::int64_t> played{0};
    std::atomic<int> pulls{0};
};

constexpr int kRate = 44100;
constexpr int kPull = 1024; // frames SDL asks for at a time at this rate

} // namespace

class TestSdlHeardClock : public QObject {
    Q_OBJECT
private slots:
    void standsAtWhatWasRenderedWhileNotPlaying();
    void trailsWhatWasRenderedAndMovesBetweenPulls();
    void neverGoesBackNorBelowASeekWhenTheSourceUnderruns();
};

void TestSdlHeardClock::standsAtWhatWasRenderedWhileNotPlaying() {
    CountingSource source;
    SdlAudioOutput output;
    QCOMPARE(output.open({kRate, 2}, &source), 0);
    source.played = 5000; // a seek
    QCOMPARE(output.heardFrames(source.played), std::int64_t(5000));
    output.resume();
    QTRY_VERIFY(source.pulls.load() >= 3);
    output.pause();
    // Paused, the picture stops where the count of frames stopped.
    QCOMPARE(output.heardFrames(source.played), source.played.load());
}

void TestSdlHeardClock::trailsWhatWasRenderedAndMovesBetweenPulls() {
    CountingSource source;
    SdlAudioOutput output;
    QCOMPARE(output.open({kRate, 2}, &source), 0);
    output.resume();
    std::set<std::int64_t> seen;
    std::int64_t last = 0;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 400) {
        const std::int64_t before = source.played.load();
        const std::int64_t heard = output.heardFrames(source.played);
        const std::int64_t after = source.played.load();
        // Never ahead of what was rendered, never more than two pulls behind it.
        QVERIFY2(heard <= after && heard >= before - 2 * kPull,
                 qPrintable(QString("%1 of %2").arg(heard).arg(after)));
        QVERIFY2(heard >= last, "the clock went back");
        last = heard;
        seen.insert(heard);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    output.pause();
    const int pulls = source.pulls.load();
    QVERIFY(pulls >= 4);
    // Smooth: many more readings than pulls.
    QVERIFY2(int(seen.size()) > 2 * pulls,
             qPrintable(QString("%1 values, %2 pulls").arg(seen.size()).arg(pulls)));
}

void TestSdlHeardClock::neverGoesBackNorBelowASeekWhenTheSourceUnderruns() {
    CountingSource source(true);
    SdlAudioOutput output;
    QCOMPARE(output.open({kRate, 2}, &source), 0);
    for (const std::int64_t seekTo : {std::int64_t(0), std::int64_t(50000), std::int64_t(700)}) {
        // A seek: the output paused, the count moved, then playing on.
        output.pause();
        source.played = seekTo;
        const int pullsBefore = source.pulls.load();
        output.resume();
        std::int64_t last = seekTo;
        // Readings until well past the pulls where the source comes up short.
        while (source.pulls.load() < pullsBefore + 12) {
            const std::int64_t heard = output.heardFrames(source.played);
            QVERIFY2(heard >= last,
                     qPrintable(QString("went back from %1 to %2 after seeking to %3")
                                    .arg(last)
                                    .arg(heard)
                                    .arg(seekTo)));
            QVERIFY(heard <= source.played.load());
            last = heard;
            std::this_thread::yield();
        }
    }
    output.pause();
}

QTEST_GUILESS_MAIN(TestSdlHeardClock)
#include "tst_sdl_heard_clock.moc"
