#include "media/errors.h"
#include "media/manual_clock_output.h"
#include "media/transport.h"
#include "media/wave_device.h"
#include "support/wav_writer.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

#include <sys/stat.h>

using namespace media;
using support::Bytes;

Q_DECLARE_METATYPE(Bytes)

namespace {

const std::vector<std::int16_t> kTone = support::toneSamples(8000, 1, 800);

Bytes toneData() {
    const Bytes file = support::pcm16Wave(8000, 1, kTone);
    return support::riffChunk("data", Bytes(file.begin() + 44, file.end()));
}

// A file whose RIFF size is right but whose data chunk claims `claimed` bytes.
Bytes claimingData(std::uint32_t claimed) {
    Bytes file = support::riffWave({support::fmtChunk(1, 1, 8000, 2, 16), toneData()});
    const Bytes size = support::le32(claimed);
    std::copy(size.begin(), size.end(), file.begin() + 40);
    return file;
}

Bytes withFormat(int tag, int channels, int rate, int blockAlign, int bits) {
    return support::riffWave(
        {support::fmtChunk(tag, channels, rate, blockAlign, bits), toneData()});
}

// Every sample `device` yields from where it stands to its end, read in uneven pieces.
std::vector<std::int16_t> readAll(Device& device) {
    const int channels = device.format().channels;
    std::vector<std::int16_t> all;
    std::vector<std::int16_t> piece(std::size_t(777) * channels);
    for (int size = 1;; size = size % 777 + 97) {
        const int n = device.read(piece.data(), size);
        if (n <= 0)
            return all;
        all.insert(all.end(), piece.begin(), piece.begin() + std::ptrdiff_t(n) * channels);
    }
}

} // namespace

class TestWave : public QObject {
    Q_OBJECT
private slots:
    void malformedFilesAreRefused_data();
    void malformedFilesAreRefused();
    void pathsThatAreNoFile_data();
    void pathsThatAreNoFile();
    void codecsDecodeToTheirSamples_data();
    void codecsDecodeToTheirSamples();
    void playsThroughTheTransportToItsEnd();

private:
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    QTemporaryDir dir;
};

void TestWave::malformedFilesAreRefused_data() {
    using support::fmtChunk;
    using support::riffChunk;
    using support::riffWave;
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<int>("error");
    const Bytes good = support::pcm16Wave(8000, 1, kTone);
    const std::string text = "These are the liner notes, not a wave.\n";
    Bytes junk;
    for (int i = 0; i < 5000; ++i)
        junk.insert(junk.end(), {'j', 'u', 'n', 'k', 0, 0, 0, 0});
    Bytes riffOfAll = riffWave({junk, fmtChunk(1, 1, 8000, 2, 16), toneData()});
    Bytes huge = good;
    std::fill(huge.begin() + 4, huge.begin() + 8, 0xFF);

    QTest::newRow("text named .wav") << Bytes(text.begin(), text.end()) << int(NotWave);
    Bytes otherForm = riffWave({fmtChunk(1, 1, 8000, 2, 16), toneData()});
    std::copy_n("AVI ", 4, otherForm.begin() + 8);
    QTest::newRow("RIFF of another form") << otherForm << int(NotWave);
    QTest::newRow("four bytes") << Bytes{'R', 'I', 'F', 'F'} << int(WaveTruncated);
    QTest::newRow("cut inside the header")
        << Bytes(good.begin(), good.begin() + 30) << int(WaveTruncated);
    QTest::newRow("cut inside the data")
        << Bytes(good.begin(), good.end() - 100) << int(WaveTruncated);
    QTest::newRow("RIFF size 0xFFFFFFFF") << huge << int(WaveChunkTooBig);
    QTest::newRow("data larger than the file") << claimingData(1u << 30) << int(WaveChunkTooBig);
    QTest::newRow("data size 0xFFFFFFFF") << claimingData(0xFFFFFFFF) << int(WaveChunkTooBig);
    QTest::newRow("thousands of chunks") << riffOfAll << int(WaveTooManyChunks);
    QTest::newRow("no fmt chunk") << riffWave({toneData()}) << int(WaveNoFormat);
    QTest::newRow("no data chunk") << riffWave({fmtChunk(1, 1, 8000, 2, 16)}) << int(WaveNoData);
    QTest::newRow("short fmt chunk")
        << riffWave({riffChunk("fmt ", Bytes(8, 1)), toneData()}) << int(WaveBadFormat);
    QTest::newRow("zero channels") << withFormat(1, 0, 8000, 2, 16) << int(WaveNoChannels);
    QTest::newRow("200 channels") << withFormat(1, 200, 8000, 400, 16) << int(WaveTooManyChannels);
    QTest::newRow("65535 channels")
        << withFormat(1, 65535, 8000, 2, 16) << int(WaveTooManyChannels);
    QTest::newRow("zero sample rate") << withFormat(1, 1, 0, 2, 16) << int(WaveNoSampleRate);
    QTest::newRow("4 GHz sample rate") << withFormat(1, 1, -2, 2, 16) << int(WaveBadSampleRate);
    QTest::newRow("zero block size") << withFormat(1, 1, 8000, 0, 16) << int(WaveBadBlockAlign);
    QTest::newRow("block unlike PCM") << withFormat(1, 2, 8000, 3, 16) << int(WaveBadBlockAlign);
    QTest::newRow("empty data chunk")
        << riffWave({fmtChunk(1, 1, 8000, 2, 16), riffChunk("data", {})}) << int(WaveNoSamples);
    QTest::newRow("half a frame of data")
        << riffWave({fmtChunk(1, 2, 8000, 4, 16), riffChunk("data", Bytes(2, 1))})
        << int(WaveNoSamples);
    QTest::newRow("codec nobody knows") << withFormat(0x7E57, 1, 8000, 2, 16) << int(NoDecoder);
}

void TestWave::malformedFilesAreRefused() {
    QFETCH(Bytes, bytes);
    QFETCH(int, error);
    QVERIFY(support::writeBytes(path("bad.wav"), bytes));
    WaveDevice device;
    QCOMPARE(device.open(path("bad.wav")), error);
    Transport transport([] { return std::make_unique<ManualClockOutput>(); });
    QCOMPARE(transport.open(std::make_unique<WaveDevice>(), path("bad.wav")), error);
    QCOMPARE(transport.state(), Transport::State::NotOpen);
}

void TestWave::pathsThatAreNoFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("error");
    QTest::newRow("missing") << "nowhere.wav" << int(FileNotFound);
    QTest::newRow("empty path") << "" << int(FileNotFound);
    QTest::newRow("a directory") << "folder.wav" << int(NotAFile);
    QTest::newRow("0 bytes") << "empty.wav" << int(EmptyFile);
    QTest::newRow("a pipe, which would block a read") << "pipe.wav" << int(NotAFile);
}

void TestWave::pathsThatAreNoFile() {
    QFETCH(QString, name);
    QFETCH(int, error);
    QDir(dir.path()).mkdir("folder.wav");
    QVERIFY(support::writeBytes(path("empty.wav"), {}));
    ::mkfifo(path("pipe.wav").c_str(), 0600);
    WaveDevice device;
    QCOMPARE(device.open(name.isEmpty() ? std::string() : path(qPrintable(name))), error);
}

void TestWave::codecsDecodeToTheirSamples_data() {
    QTest::addColumn<QString>("codec");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("tolerance"); // largest difference per sample; -1: lossy, unchecked
    QTest::newRow("16-bit PCM") << "pcm_s16le" << 2 << 0;
    QTest::newRow("6-channel PCM, extensible header") << "pcm_s16le" << 6 << 0;
    QTest::newRow("24-bit PCM") << "pcm_s24le" << 2 << 0;
    QTest::newRow("32-bit PCM") << "pcm_s32le" << 1 << 0;
    QTest::newRow("float") << "pcm_f32le" << 2 << 0;
    QTest::newRow("8-bit PCM") << "pcm_u8" << 1 << 255;
    QTest::newRow("mu-law") << "pcm_mulaw" << 1 << -1;
    QTest::newRow("A-law") << "pcm_alaw" << 2 << -1;
    QTest::newRow("MS ADPCM") << "adpcm_ms" << 2 << -1;
    QTest::newRow("IMA ADPCM") << "adpcm_ima_wav" << 1 << -1;
}

void TestWave::codecsDecodeToTheirSamples() {
    QFETCH(QString, codec);
    QFETCH(int, channels);
    QFETCH(int, tolerance);
    const std::int64_t frames = 6000;
    const auto tone = support::toneSamples(22050, channels, frames);
    QCOMPARE(support::encodeWav(path("coded.wav"), qPrintable(codec), 22050, channels, tone), "");
    WaveDevice device;
    QCOMPARE(device.open(path("coded.wav")), 0);
    QCOMPARE(device.format(), (AudioFormat{22050, channels}));
    QVERIFY(device.lengthFrames() >= frames);
    const std::vector<std::int16_t> first = readAll(device);
    QCOMPARE(std::int64_t(first.size()), device.lengthFrames() * channels);
    if (tolerance >= 0) {
        for (std::size_t i = 0; i < tone.size(); ++i)
            QVERIFY2(std::abs(first[i] - tone[i]) <= tolerance, qPrintable(QString::number(i)));
    }
    device.seek(0);
    QCOMPARE(readAll(device), first); // the same again from the start
    device.seek(device.lengthFrames() / 3);
    const std::vector<std::int16_t> rest = readAll(device);
    QVERIFY(std::equal(rest.begin(), rest.end(), first.end() - std::ptrdiff_t(rest.size())));
}

void TestWave::playsThroughTheTransportToItsEnd() {
    const int rate = 44100;
    const auto tone = support::toneSamples(rate, 2, rate * 3);
    QVERIFY(support::writeBytes(path("tone.wav"), support::pcm16Wave(rate, 2, tone)));
    ManualClockOutput* clock = nullptr;
    Transport transport(ManualClockOutput::factory(clock));
    QSignalSpy done(&transport, &Transport::done);
    QCOMPARE(transport.open(std::make_unique<WaveDevice>(), path("tone.wav")), 0);
    QCOMPARE(transport.lengthMs(), 3000);
    clock->setCapture(true);
    transport.play();
    clock->advance(rate * 3 + 100);
    QCoreApplication::processEvents();
    QCOMPARE(done.count(), 1);
    QCOMPARE(transport.positionMs(), 3000);
    const auto& heard = clock->captured();
    QVERIFY(std::equal(tone.begin(), tone.end(), heard.begin()));
}

QTEST_GUILESS_MAIN(TestWave)
#include "tst_wave.moc"
