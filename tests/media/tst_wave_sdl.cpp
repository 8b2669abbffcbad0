#include "media/errors.h"
#include "media/transport.h"
#include "media/wave_device.h"
#include "support/wav_writer.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace media;

// The real SDL output, with SDL's disk driver standing in for a sound card: it writes every
// sample it was handed to a file, as fast as it can.
class TestWaveSdl : public QObject {
    Q_OBJECT
private slots:
    void noDriverMeansNoAudioOutput();
    void theFileSamplesReachTheOutputExactly();

private:
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    QTemporaryDir dir;
};

void TestWaveSdl::noDriverMeansNoAudioOutput() {
    qputenv("SDL_AUDIODRIVER", "no-such-driver");
    QVERIFY(support::writeToneWav(path("short.wav"), 8000, 1, 800));
    Transport transport;
    QCOMPARE(transport.open(std::make_unique<WaveDevice>(), path("short.wav")), int(NoAudioOutput));
    QCOMPARE(transport.state(), Transport::State::NotOpen);
}

void TestWaveSdl::theFileSamplesReachTheOutputExactly() {
    const QString captured = dir.filePath("played.raw");
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", captured.toLocal8Bit());
    qputenv("SDL_DISKAUDIODELAY", "0");
    const int rate = 44100;
    const int frames = rate; // more than the read-ahead holds
    const auto tone = support::toneSamples(rate, 2, frames);
    QVERIFY(support::writeBytes(path("tone.wav"), support::pcm16Wave(rate, 2, tone)));
    {
        Transport transport;
        QSignalSpy done(&transport, &Transport::done);
        QCOMPARE(transport.open(std::make_unique<WaveDevice>(), path("tone.wav")), 0);
        QCOMPARE(transport.play(), 0);
        QVERIFY(done.wait(20000));
        QCOMPARE(transport.positionMs(), 1000);
    }
    QFile file(captured);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The driver also wrote the silence of its paused and starved moments; the tone has none.
    std::vector<std::int16_t> heard;
    const auto* samples = reinterpret_cast<const std::int16_t*>(bytes.constData());
    for (qsizetype i = 0; i + 1 < bytes.size() / 2; i += 2) {
        if (samples[i] != 0 || samples[i + 1] != 0)
            heard.insert(heard.end(), {samples[i], samples[i + 1]});
    }
    QCOMPARE(heard.size(), tone.size());
    QVERIFY(heard == tone);
}

QTEST_GUILESS_MAIN(TestWaveSdl)
#include "tst_wave_sdl.moc"
